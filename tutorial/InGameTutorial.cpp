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
void Record(Step step) {
    if (auto* mb = engine::Singleton<MicroBehaviourManager>::Instance()) mb->AddTutorialLog(step, true);
}
}  // namespace

void InGameTutorial::Awake() { instance = this; }

void InGameTutorial::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool InGameTutorial::IsTutorialOn() { return GameDataCtx::isShowTutorial && GameDataCtx::isSinglePlayer; }

void InGameTutorial::HideChildren(const Ref<GameObject>& container) {
    if (!container) return;
    for (const auto& child : container->children()) child->SetActive(false);
}

void InGameTutorial::SetOverlayAlpha(float alpha) {
    if (overlayImage) overlayImage->color.a = alpha;
}

void InGameTutorial::AddTutorialBackgroundDim() { SetOverlayAlpha(kDimAlpha); }
void InGameTutorial::RemoveTutorialBackgroundDim() { SetOverlayAlpha(kClearAlpha); }

void InGameTutorial::ShowTutorialText(const std::string& key) {
    lastShownTextKey = key;
    LogableClass::QVLOG_Normal("show " + key, LogCategory::GUI);
    TutorialManager* panel = TutorialManager::instance;
    if (!panel) return;
    if (auto* language = engine::Singleton<LanguageManager>::Instance()) panel->SetTutorialTexts(language->GetWord(key));
    panel->OpenTutorialPanel();
}

void InGameTutorial::OnTextPanelClosed() {
    if (!IsTutorialOn()) return;
    auto* account = engine::Singleton<AccountManager>::Instance();
    if (!account) return;
    const int stage = account->ChosenStageId();
    const int level = account->ChosenLevelKey();
    using K = GameDataConstant;
    switch (stage) {
        case K::Tut_1_01_04: Tut_1_01_04(); break;
        case K::Tut_1_03_01: Tut_1_03_01(); break;
        case K::Tut_1_04_01: Tut_1_04_01(); break;
        case K::Tut_1_05_01: Tut_1_05_01(); break;
        case K::Tut_1_05_04: Tut_1_05_04(); break;
        case K::Tut_1_07_02: Tut_1_07_02(); break;
        case K::Tut_1_07_03: Tut_1_07_03(); break;
        case K::Tut_1_08_01: Tut_1_08_01(); break;
        case K::Tut_1_08_03: Tut_1_08_03(); break;
        case K::Tut_2_01_04: Tut_2_01_04(); break;
        case K::Tut_2_01_05: Tut_2_01_05(); break;
        case K::Tut_2_03_03: Tut_2_03_03(); break;
        case K::Tut_2_05_02: Tut_2_05_02(); break;
        case K::Tut_2_05_03: Tut_2_05_03(); break;
        case K::Tut_2_07_02: Tut_2_07_02(); break;
        case K::Tut_3_04_01: Tut_3_04_01(); break;
        case K::Tut_3_04_03: Tut_3_04_03(); break;
        case K::Tut_3_06_02: Tut_3_06_02(); break;
        default: break;
    }
    // The stage-one, -two and -three scripts (50, 86, 87 and 155, 156, 157) take their close
    // steps with those scripts.
    if (level == 1) {
        switch (stage) {
            case 97:
                Level1Stage205();
                LevelOneStageThirteenTutorial();
                break;
            case 102: LevelEighteenTutorial(); break;
            case 105: LevelTwentyOneTutorial(); break;
            case 119: LevelOneStageThirtyFiveTutorial(); break;
            default: break;
        }
    } else if (level == 2) {
        switch (stage) {
            case 161: Level2Stage102(); break;
            case 163: LevelTwoStageNineTutorial(); break;
            case 164: LevelTwoStageTenTutorial(); break;
            case 181: LevelOneStageThirtyFiveTutorial(); break;
            case 182: LevelTwoStageTwentyEight(); break;
            case 206: LevelTwoStageFiftyTwo(); break;
            default: break;
        }
    }
}

void InGameTutorial::SetAgainButtonInteractable(bool interactable) {
    CommandManager* cm = CommandManager::instance;
    if (!cm || !cm->againButton) return;
    if (auto* button = cm->againButton->GetComponent<engine::Button>()) button->interactable = interactable;
}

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

bool InGameTutorial::RunButtonEnabled(bool enabled, int mainPanelCommands) const {
    auto* account = engine::Singleton<AccountManager>::Instance();
    if (!account) return enabled;
    const int stage = account->ChosenStageId();
    const int level = account->ChosenLevelKey();
    if (stage == 105 && tutorialState <= 8) enabled = false;
    if (level == 1) {
        switch (stage) {
            case 50: return mainPanelCommands < 2 ? false : enabled;
            case 86: return levelOneStageTwoTutorialState == 3 ? false : enabled;
            case 87: return levelOneStageThreeTutorialState >= 3;
            case 97: return levelOneStageThirteenTutorialState != 1;
            case 102: return levelOneStageEighteenTutorialState < 4 ? false : enabled;
            case 105: return levelOneStageTwentyOneTutorialState < 2 ? false : enabled;
            default: return enabled;
        }
    }
    if (level == 2) {
        switch (stage) {
            case 155: return mainPanelCommands <= 1 ? false : enabled;
            case 156: return levelOneStageTwoTutorialState == 3 ? false : enabled;
            case 157: return levelOneStageThreeTutorialState >= 3;
            case 163: return levelTwoStageNineTutorialState >= 5;
            case 164: return levelTwoStageTenTutorialState >= 3;
            case 181: return levelOneStageThirtyFiveTutorialState >= 2;
            case 182: return levelTwoStageTwentyEightTutorialState < 4 ? false : enabled;
            default: return enabled;
        }
    }
    return enabled;
}

void InGameTutorial::LevelOneStageOneTutorialStartButtonClick() {
    if (!IsTutorialOn()) return;
    SetActive(runButtonAttentionAnimation, false);
    SetActive(levelOneStartHand, false);
    Record(Step::InGame_10101_Tip02_Run);
}

void InGameTutorial::LevelOneStageTwoTutorialStartButtonClick() {
    if (!IsTutorialOn()) return;
    switch (levelOneStageTwoTutorialState) {
        case 1:
            Record(Step::InGame_10102_Tip01_Run);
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
    levelOneStageTwoTutorialState = 2;
    Record(Step::InGame_10102_Tip02);
    ShowTutorialText(WordKeys::TutorialLevelOneStageTwoTwo);
    SetAgainButtonInteractable(true);
}

void InGameTutorial::Tut_1_01_04() { SpeedButtonTutorialStep("Tut_1_01_04"); }
void InGameTutorial::Tut_2_01_04() { SpeedButtonTutorialStep("Tut_2_01_04"); }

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
