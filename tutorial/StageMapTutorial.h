#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

// The chapter pages' introduction for a new player: a hint on the stage map, then a circle and
// an arrow on the first mission until the first game starts. It runs while the stored tutorial
// state is 1 (the welcome was closed on the level list) and ends for good at 2.
class StageMapTutorial : public engine::Component {
public:
    // The scene's introduction; set when it wakes, cleared when it is destroyed.
    static inline StageMapTutorial* instance = nullptr;

    engine::Ref<engine::GameObject> tutorialCircle;
    engine::Ref<engine::GameObject> tutorialArrow;          // on the first mission
    engine::Ref<engine::GameObject> stageDescriptionArrow;  // on the description

    void Awake() override;
    void OnDestroy() override;

    // The chapter pages were built for the first time in the scene.
    void StartTutorial();
    // The circle and the arrow together.
    void SetTutorialArrowActive(bool show);
};
