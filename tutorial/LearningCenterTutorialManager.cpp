/*
 * Steps through the learning centre's texts by handing each one to the shared text panel and
 * waiting for the panel to report its close. Start hooks two callbacks into TutorialManager and
 * shows the first text; later steps come from the close callback. While a text is showing,
 * tutorialState already holds the number of the next step, and the panel reads it to decide
 * whether its overlay stays up between texts.
 */
#include "tutorial/LearningCenterTutorialManager.h"

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "engine/UIScrollRect.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "telemetry/MicroBehaviourManager.h"
#include "tutorial/TutorialManager.h"

#include <array>

namespace {

using Tip = MicroBehaviourEnum::Tutorial;

struct Step {
    Tip record;
    const char* key;
};

// Entry tutorialState - 1 is shown, so the order here is the order on screen. Tip and text numbers
// part after the fourth: state 5 takes index 4, which pairs StartUpTip05 with
// LearningCenterTutorial7.
constexpr std::array kSteps{
    Step{Tip::StartUpTip01, WordKeys::LearningCenterTutorial1}, Step{Tip::StartUpTip02, WordKeys::LearningCenterTutorial2},
    Step{Tip::StartUpTip03, WordKeys::LearningCenterTutorial3}, Step{Tip::StartUpTip04, WordKeys::LearningCenterTutorial4},
    Step{Tip::StartUpTip05, WordKeys::LearningCenterTutorial7}, Step{Tip::StartUpTip06, WordKeys::LearningCenterTutorial8},
};

// Moves g under parent, keeping its place on the screen.
void MoveKeepingPlace(engine::GameObject* g, engine::GameObject* parent) {
    if (g && parent) g->transform.SetParent(&parent->transform, true);
}

}  // namespace

void LearningCenterTutorialManager::Awake() { instance = this; }

void LearningCenterTutorialManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LearningCenterTutorialManager::Start() {
    if (TutorialManager* panel = TutorialManager::instance) {
        // The panel keeps these callbacks, so they hold a Ref and test it before use; a bare this
        // could dangle once the component is gone.
        engine::Ref<LearningCenterTutorialManager> self(this);
        panel->onClosedInLearningCenterLevel = [self] {
            if (self) self->LearningCenterTutorial();
        };
        panel->learningCenterTutorialStep = [self] { return self ? self->GetTutorialState() : 0; };
    }
    LearningCenterTutorial();
}

void LearningCenterTutorialManager::LearningCenterTutorial() {
    if (engine::Preferences::GetInt(GameDataConstant::LearningCenterTutorialStateKey, 0) != 0) return;
    if (tutorialState >= 1 && tutorialState <= static_cast<int>(kSteps.size())) {
        const Step& step = kSteps[static_cast<size_t>(tutorialState - 1)];
        if (auto* mb = engine::Singleton<MicroBehaviourManager>::Instance()) mb->AddTutorialLog(step.record, false);
        TutorialManager* panel = TutorialManager::instance;
        if (tutorialState == 5) {
            if (panel) panel->AdjustFrameSize(true);
            MoveKeepingPlace(settingsButton.get(), tutorialOverlayParent.get());
        } else if (tutorialState == 6) {
            MoveKeepingPlace(settingsButton.get(), settingsButtonParent.get());
            // The new parent alone does not settle the order among siblings, so the slot is set
            // explicitly.
            if (settingsButton) settingsButton->transform.SetSiblingIndex(3);
        }
        if (panel) {
            if (auto* language = engine::Singleton<LanguageManager>::Instance())
                panel->SetTutorialTexts(language->GetWord(step.key));
            panel->OpenTutorialPanel();
        }
    } else if (tutorialState > static_cast<int>(kSteps.size())) {
        if (openLoginPanel) openLoginPanel();
        // Reached on the sixth close, with the counter at 7. From then on the check at the top
        // returns before anything is shown or counted.
        engine::Preferences::SetInt(GameDataConstant::LearningCenterTutorialStateKey, 1);
    }
    // With text 6 on screen the counter is 7, so the panel's test for a step below 7 fails and
    // that close hides the overlay.
    ++tutorialState;
}

void LearningCenterTutorialManager::OpenChapterHand() { SetActive(levelOneHand, true); }

void LearningCenterTutorialManager::DisableAllChapterScroll() {
    if (!chapterParent) return;
    for (const auto& card : chapterParent->children())
        for (auto* scroll : card->GetComponentsInChildren<engine::ScrollRect>(true)) scroll->vertical = scroll->horizontal = false;
}
