/*
 * Moves the guided stages forward one step at a time: each step shows or hides hands and arrows,
 * sets the overlay's dimming and opens the next text. Progress is held in integer counters that
 * ResetTutorialObjects sets to 1 before a script begins. Button handlers and step methods switch
 * on a counter, act and advance it, so the same call does something different each time and
 * nothing once the script is past its last state. Texts go by key through ShowTutorialText to the
 * TutorialManager panel, and some steps are also logged through Record.
 */
#include "tutorial/InGameTutorial.h"

#include "model/GameDataCtx.h"
#include "editor/CommandManager.h"
#include "engine/Singleton.h"
#include "engine/UISelectable.h"
#include "config/GameDataConstant.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"
#include "tutorial/TutorialManager.h"
#include "shell/WordKeys.h"
#include "telemetry/LogableClass.h"
#include "telemetry/MicroBehaviourManager.h"

using engine::GameObject;
using engine::Ref;
using Quorvane::LogableClass;
using Step = MicroBehaviourEnum::Tutorial;

namespace {
// Logging is optional: with no manager the step is dropped and the tutorial goes on.
void Record(Step step) {
    if (auto* mb = engine::Singleton<MicroBehaviourManager>::Instance()) mb->AddTutorialLog(step, true);
}
}  // namespace

void InGameTutorial::Awake() { instance = this; }

void InGameTutorial::OnDestroy() {
    // Clears the pointer only if it is still this object's. If a newer tutorial has already
    // awoken, destroying the old one must not wipe the new instance.
    if (instance == this) instance = nullptr;
}

// Both flags are needed. When either is off, the start button handlers return before touching any
// object or counter.
bool InGameTutorial::IsTutorialOn() { return GameDataCtx::isShowTutorial && GameDataCtx::isSinglePlayer; }

// Switches off the direct children and leaves the container active, so a single hint can be shown
// later by activating just that child.
void InGameTutorial::HideChildren(const Ref<GameObject>& container) {
    if (!container) return;
    for (const auto& child : container->children()) child->SetActive(false);
}

void InGameTutorial::SetOverlayAlpha(float alpha) {
    if (overlayImage) overlayImage->color.a = alpha;
}

void InGameTutorial::AddTutorialBackgroundDim() { SetOverlayAlpha(kDimAlpha); }
void InGameTutorial::RemoveTutorialBackgroundDim() { SetOverlayAlpha(kClearAlpha); }

int InGameTutorial::StageId() {
    auto* account = engine::Singleton<AccountManager>::Instance();
    return account ? account->ChosenStageId() : 0;
}

int InGameTutorial::LevelKey() {
    auto* account = engine::Singleton<AccountManager>::Instance();
    // Without an account the level is -1, which cannot be mistaken for level 1 or 2.
    return account ? account->ChosenLevelKey() : -1;
}

void InGameTutorial::ShowTutorialText(const std::string& key) {
    // Stored before the panel is looked up, so the key is recorded even when there is no panel to
    // show it.
    lastShownTextKey = key;
    LogableClass::QVLOG_Normal("show " + key, LogCategory::GUI);
    TutorialManager* panel = TutorialManager::instance;
    if (!panel) return;
    if (auto* language = engine::Singleton<LanguageManager>::Instance()) panel->SetTutorialTexts(language->GetWord(key));
    panel->OpenTutorialPanel();
}

void InGameTutorial::SetAgainButtonInteractable(bool interactable) {
    CommandManager* cm = CommandManager::instance;
    if (!cm || !cm->againButton) return;
    if (auto* button = cm->againButton->GetComponent<engine::Button>()) button->interactable = interactable;
}

// Counters start at 1 because the switches begin at case 1; a counter left at 0 would fall into
// default and its script would never move. The overlay ends up dimmed, so a stage that opens with
// a clear background has to remove the dimming after this call.
void InGameTutorial::ResetTutorialObjects() {
    tutorialState = 1;
    levelOneStageOneTutorialState = 1;
    levelOneStageTwoTutorialState = 1;
    levelOneStageThreeTutorialState = 1;
    levelOneStageThirteenTutorialState = 1;
    level1Stage205TutorialState = 1;
    levelOneStageEighteenTutorialState = 1;
    levelOneStageTwentyOneTutorialState = 1;
    levelOneStageThirtyFiveTutorialState = 1;
    level2Stage102TutorialState = 1;
    levelTwoStageNineTutorialState = 1;
    levelTwoStageTenTutorialState = 1;
    levelTwoStageTwentyEightTutorialState = 1;
    levelTwoStageFiftyTwoTutorialState = 1;
    AddTutorialBackgroundDim();
    HideChildren(tutorialPictureContainer);
    HideChildren(tutorialAnimationParent);
    HideChildren(tutorialAnimation2Parent);
    SetActive(resetButtonHand, false);
}

void InGameTutorial::LevelOneStageOneTutorialStartButtonClick() {
    if (!IsTutorialOn()) return;
    SetActive(runButtonAttentionAnimation, false);
    SetActive(levelOneStartHand, false);
    Record(Step::InGame_10101_Tip02_Run);
}

// Run and stop both lead here, and the counter tells them apart: 1 is the first run, 2 the stop,
// and 3 the hint to throw the block away.
void InGameTutorial::LevelOneStageTwoTutorialStartButtonClick() {
    if (!IsTutorialOn()) return;
    switch (levelOneStageTwoTutorialState) {
        case 1:
            Record(Step::InGame_10102_Tip01_Run);
            // The counter stays at 1 until the delay is over, so another press in that time would
            // enter this case again and start a second coroutine. The again button is therefore
            // locked until the coroutine enables it.
            SetAgainButtonInteractable(false);
            SetActive(runButtonAttentionAnimation, false);
            SetActive(levelOneStartHand, false);
            StartCoroutine(StageTwoStartButtonClickDelay());
            break;
        case 2:
            Record(Step::InGame_10102_Tip02_Stop);
            SetActive(runButtonAttentionAnimation, false);
            SetActive(levelOneStartHand, false);
            ShowTutorialText(WordKeys::TutorialLevelOneStageTwoThree);
            Record(Step::InGame_10102_Tip03);
            levelOneStageTwoTutorialState = 3;
            break;
        case 3: {
            // The throw-away hint.
            SetActive(levelOneStartHand, false);
            SetActive(runButtonAttentionAnimation, false);
            SetActive(levelOneTutorialHand, true);
            auto* account = engine::Singleton<AccountManager>::Instance();
            // With no account this is false, so the second clip is played, as for any level other
            // than 1.
            const bool levelOne = account && account->ChosenLevelKey() == 1;
            if (levelOneTutorialHandAnimator)
                levelOneTutorialHandAnimator->Play(levelOne ? "Tutorial_ThrowAway" : "Tutorial_ThrowAway2");
            break;
        }
        default: break;
    }
}

engine::Task InGameTutorial::StageTwoStartButtonClickDelay() {
    co_await engine::WaitForSeconds(kStageTwoStartDelay);
    // Set before the again button is enabled, so the first press that gets through finds state 2
    // and is handled as the stop.
    levelOneStageTwoTutorialState = 2;
    Record(Step::InGame_10102_Tip02);
    ShowTutorialText(WordKeys::TutorialLevelOneStageTwoTwo);
    SetAgainButtonInteractable(true);
}

void InGameTutorial::Tut_1_01_04() { SpeedButtonTutorialStep("Tut_1_01_04"); }
void InGameTutorial::Tut_2_01_04() { SpeedButtonTutorialStep("Tut_2_01_04"); }

// Both public steps share this sequence and the counter; the name passed in is used only for the
// trace line.
void InGameTutorial::SpeedButtonTutorialStep(const char* stepName) {
    LogableClass::QVLOG_Trace(std::string(stepName) + " state " + std::to_string(tutorialState), LogCategory::GUI);
    switch (tutorialState) {
        case 1:
            SetActive(tut_1_01_04_arrow, false);
            tutorialState = 2;
            AddTutorialBackgroundDim();
            ShowTutorialText(WordKeys::Tutorial_1_01_04_2);
            break;
        case 2:
            // No text opens here. The script rests in state 3 until the speed button is pressed,
            // and that call hides the hand and opens the last text.
            SetActive(speedButtonHand, true);
            tutorialState = 3;
            break;
        case 3:
            SetActive(speedButtonHand, false);
            ShowTutorialText(WordKeys::Tutorial_1_01_04_3);
            tutorialState = 4;
            break;
        default: break;
    }
}
