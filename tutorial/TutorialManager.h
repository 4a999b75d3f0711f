#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "telemetry/LogableClass.h"

#include <functional>
#include <string>

// The tutorial text panel: a frame whose label types its text out, over a screen-covering overlay
// that blocks the screen while it is up, and a close button. It serves the guided stages of the
// game scene and the introductions of the menu screens.
class TutorialManager : public engine::Component, public Quorvane::LogableClass {
public:
    // The scene's text panel; set when it wakes, cleared when it is destroyed.
    static inline TutorialManager* instance = nullptr;

    static constexpr float firstTimeShowDelay = 0.4f;
    static constexpr float kShorterFrameWidth = 2100.0f;
    static constexpr float kFrameWidth = 2350.0f;

    engine::Ref<engine::Label> tutorialText;
    engine::Ref<engine::GameObject> overlay;       // full screen, behind the text
    engine::Ref<engine::GameObject> entireFrame;   // the text frame
    engine::Ref<engine::GameObject> pauseButton;   // the game scene's pause button, hidden while the text is up

    // What the introductions of the menu screens do when the text closes: in "StageMap" the
    // stage-map introduction shows its arrow, in "LearningCenterLevel" the learning-centre
    // introduction takes its next step. learningCenterTutorialStep reads that introduction's counter.
    std::function<void()> onClosedInStageMap;
    std::function<void()> onClosedInLearningCenterLevel;
    std::function<int()> learningCenterTutorialStep;

    void Awake() override;
    void OnDestroy() override;

    // Types text into the label (after firstTimeShowDelay, one UTF-16 unit per typing delay).
    void SetTutorialTexts(const std::string& text);
    void OpenTutorialPanel();
    // The close button.
    void CloseTutorialPanel();
    void AdjustFrameSize(bool goShorter);

    bool IsOpen() const { return overlay && overlay->activeSelf(); }

private:
    engine::Task TypeText(std::string text);
    bool KeepsOverlayOnClose() const;
};
