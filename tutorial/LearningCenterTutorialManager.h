#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <functional>

// The learning centre's introduction on its level screen: six texts, one per close of the text
// panel, then the login panel. Its counter lives with the scene; the stored state ends it for
// good, so it runs to its end once on a device.
class LearningCenterTutorialManager : public engine::Component {
public:
    // The scene's introduction; set when it wakes, cleared when it is destroyed.
    static inline LearningCenterTutorialManager* instance = nullptr;

    engine::Ref<engine::GameObject> levelOneHand;
    engine::Ref<engine::GameObject> levelOneStageDescriptionHand;
    engine::Ref<engine::GameObject> loginButtonHand;
    engine::Ref<engine::GameObject> settingsButton;
    engine::Ref<engine::GameObject> settingsButtonParent;
    engine::Ref<engine::GameObject> tutorialOverlayParent;
    engine::Ref<engine::GameObject> chapterParent;
    // The login panel's opening (the level screen's login manager).
    std::function<void()> openLoginPanel;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The next step; called when the scene starts and on every close of the text panel.
    void LearningCenterTutorial();
    int GetTutorialState() const { return tutorialState; }
    void OpenChapterHand();
    void DisableAllChapterScroll();

    int tutorialState = 1;
};
