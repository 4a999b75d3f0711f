// The scripts of the guided stages: start actions, close steps, release steps and the step
// operations the editor calls.

#include "tutorial/InGameTutorial.h"

#include "editor/CommandManager.h"
#include "engine/Singleton.h"
#include "engine/UISelectable.h"
#include "shell/WordKeys.h"
#include "telemetry/LogableClass.h"
#include "telemetry/MicroBehaviourManager.h"
#include "tutorial/TutorialManager.h"

#include <string>
#include <vector>

using engine::GameObject;
using engine::Ref;
using Quorvane::LogableClass;
using Step = MicroBehaviourEnum::Tutorial;
using K = WordKeys;

namespace {

// Drives the guided stages as small state machines: a counter says how far the learner is, and
// hands, arrows, texts and demonstrations follow from it. StartTutorial runs the opening actions
// from a table. When a text is closed, OnTextPanelClosed picks the step of the matching script by
// stage and level key. Block releases come through UpdateTutorialState, which judges progress by
// the number of commands in the main panel. A state that waits for the learner leaves its counter
// alone, so a release or an editor event has to move it before the script goes on.
void Record(Step step) {
    if (auto* mb = engine::Singleton<MicroBehaviourManager>::Instance()) mb->AddTutorialLog(step, true);
}

void Trace(const std::string& text) { LogableClass::QVLOG_Normal(text, LogCategory::GUI); }

// Without a command manager the count is 0, which the release steps treat like an empty panel.
int MainCount() {
    CommandManager* cm = CommandManager::instance;
    return cm ? CommandManager::CountCommands(cm->mainPanel.get()) : 0;
}

// RunButtonEnabled reads the counters, so a step that changes one writes the new state first and
// calls this afterwards.
void RefreshRunButton() {
    if (CommandManager* cm = CommandManager::instance) cm->SetStartButton();
}

// ---- start actions, as data ----

using ObjectRef = Ref<GameObject> InGameTutorial::*;

// One opening action. The kind decides which other field is read: object for Show, key for Text,
// record for Record. The remaining kinds read none of them, so the defaults do not matter there.
// Objects are held as member pointers, which lets one static table serve whichever instance runs
// it.
struct StartOp {
    enum Kind { Show, Clear, Text, Record, HideReset, SliderUp } kind;
    ObjectRef object = nullptr;
    const char* key = nullptr;
    Step record = Step::StartUpTip01;
};

StartOp ShowObj(ObjectRef o) { return {StartOp::Show, o}; }
StartOp ClearBg() { return {StartOp::Clear}; }
StartOp Say(const char* key) { return {StartOp::Text, nullptr, key}; }
// The values are positional, and the two null pointers fill object and key. Reordering the fields
// of StartOp would break these helpers.
StartOp Rec(Step step) { return {StartOp::Record, nullptr, nullptr, step}; }
StartOp HideReset() { return {StartOp::HideReset}; }
StartOp SliderUp() { return {StartOp::SliderUp}; }

struct StartAction {
    int stage;
    int levelKey;  // 0: any
    std::vector<StartOp> ops;
};

// Built once, on first use. The operations of a row run in the order written. Level key 0 marks a
// script keyed by stage id alone, so a stage such as 105 can own two rows, and RunsStageScript and
// RunsLevelScript decide which of them take part.
const std::vector<StartAction>& StartActions() {
    using T = InGameTutorial;
    static const std::vector<StartAction> table{
        {88, 0, {ShowObj(&T::tut_1_01_04_arrow), ClearBg(), Say(K::Tutorial_1_01_04_1)}},
        {1, 0, {Say(K::Tutorial_1_03_01_1)}},
        {51, 0, {ShowObj(&T::tut_1_01_04_arrow), ClearBg(), Say(K::Tutorial_1_04_01_1)}},
        {6, 0, {Say(K::Tutorial_1_05_01_1)}},
        {10, 0, {Say(K::Tutorial_1_07_02_1)}},
        {11, 0, {Say(K::TutorialLevelOneStageTwentyOneOne)}},
        {79, 0, {ShowObj(&T::tut_1_08_01_arrow), ClearBg(), Say(K::TutorialLevelTwoStageTwentyEightOne)}},
        {81, 0, {Say(K::Tutorial_1_08_03_1)}},
        {67, 0, {Say(K::Tutorial_1_08_07_1)}},
        {159, 0, {Say(K::Tutorial_1_08_07_1)}},
        {191, 0, {Say(K::Tutorial_1_08_07_1)}},
        {8, 0, {ShowObj(&T::tut_1_01_04_arrow), ClearBg(), Say(K::Tutorial_1_04_01_1)}},
        {158, 0, {ClearBg(), ShowObj(&T::swipeAnimation), SliderUp(), Say(K::TutorialLevelTwo_102_1)}},
        {69, 0, {Say(K::Tutorial_2_03_01_1)}},
        {71, 0, {ClearBg(), ShowObj(&T::firstCommandArrow), Say(K::TutorialLevelOneStageTwentySevenOne)}},
        {105, 0, {ClearBg(), ShowObj(&T::firstCommandArrow), Say(K::Tutorial_1_07_02_1)}},
        {106, 0, {ClearBg(), ShowObj(&T::tut_2_05_03_arrow), Say(K::TutorialLevelOneStageTwentyTwoOne)}},
        {21, 0, {ClearBg(), ShowObj(&T::tut_2_07_02_arrow), Say(K::TutorialLevelOneStageThirtyFiveOne)}},
        {182, 0, {ClearBg(), ShowObj(&T::tut_1_08_01_arrow), Say(K::Tutorial_3_04_01_1)}},
        {184, 0, {ClearBg(), ShowObj(&T::levelTwoStageNineHandObject), Say(K::Tutorial_3_04_03_1)}},
        {206, 0, {ClearBg(), ShowObj(&T::tut_3_06_02_arrow), Say(K::TutorialLevelTwoStageFiftyTwoOne)}},
        {50, 1, {Rec(Step::InGame_10101_Tip01), Say(K::TutorialLevelOneStageOne)}},
        {86, 1, {Rec(Step::InGame_10102_Tip01), Say(K::TutorialLevelOneStageTwo)}},
        {87, 1, {Rec(Step::InGame_10103_Tip01), HideReset(), Say(K::TutorialLevelOneStageThree)}},
        // The camera part speaks first; the reorder text follows once the camera part is done.
        {97, 1, {Say(K::TutorialLevelOne_205_1)}},
        {102, 1, {Say(K::TutorialLevelOneStageEighteenOne)}},
        {105, 1, {Say(K::TutorialLevelOneStageTwentyOneOne)}},
        {42, 1, {Say(K::TutorialLevelOneStageTwentyTwoOne)}},
        {98, 1, {ClearBg(), ShowObj(&T::firstCommandArrow), Say(K::TutorialLevelOneStageTwentySevenOne)}},
        {119, 1, {Say(K::TutorialLevelOneStageThirtyFiveOne)}},
        {155, 2, {Say(K::TutorialLevelTwoStageOne)}},
        {156, 2, {Say(K::TutorialLevelOneStageTwo)}},
        {157, 2, {HideReset(), Say(K::TutorialLevelOneStageThree)}},
        {161, 2, {ClearBg(), ShowObj(&T::swipeAnimation), SliderUp(), Say(K::TutorialLevelTwo_102_1)}},
        {163, 2, {Say(K::TutorialLevelTwoStageNineOne)}},
        {164, 2, {Say(K::TutorialLevelTwoStageTenOne)}},
        {107, 2, {Say(K::TutorialLevelOneStageTwentySevenOne)}},
        {181, 2, {Say(K::TutorialLevelOneStageThirtyFiveOne)}},
        {182, 2, {Say(K::TutorialLevelTwoStageTwentyEightOne)}},
        {206, 2, {Say(K::TutorialLevelTwoStageFiftyTwoOne)}},
    };
    return table;
}

// The stages whose reset button is hidden while their tutorial runs.
bool HidesResetButton(int stage, int level) {
    // Listed apart because the stage id alone does not settle it: 182 hides the button at level
    // key 2 but not at level key 1.
    static constexpr int kLevelOne[] = {50, 86, 87, 97, 102, 105, 98, 119};
    static constexpr int kLevelTwo[] = {155, 156, 157, 161, 163, 164, 181, 182, 206};
    if (level == 1)
        for (int s : kLevelOne)
            if (s == stage) return true;
    if (level == 2)
        for (int s : kLevelTwo)
            if (s == stage) return true;
    return false;
}

}  // namespace

// ---- helpers ----

void InGameTutorial::PlayHand(const char* clip) {
    // One hand object serves the clips of several stages, so the step that ends a gesture has to
    // hide it, or it stays on screen into the next text.
    SetActive(levelOneTutorialHand, true);
    if (levelOneTutorialHandAnimator) levelOneTutorialHandAnimator->Play(clip);
}

void InGameTutorial::PlayDemonstration(const char* clip) {
    // Shared by the demonstrations of several stages, so the step that ends a demonstration must
    // hide this object.
    SetActive(levelTwentyOneObject, true);
    if (levelTwentyOneAnimator) levelTwentyOneAnimator->Play(clip);
}

void InGameTutorial::SetRunButtonInteractable(bool interactable) {
    // Writes the button itself and leaves the counters untouched. A script that turns the button
    // off therefore has to turn it on again in a later state.
    if (!runButton) return;
    if (auto* button = runButton->GetComponent<engine::Button>()) button->interactable = interactable;
}

void InGameTutorial::SetResetButtonInteractable(bool interactable) {
    // Separate from visibility: the button can be shown and still not respond, which stage three
    // relies on during its first state.
    if (!resetButton) return;
    if (auto* button = resetButton->GetComponent<engine::Button>()) button->interactable = interactable;
}

void InGameTutorial::MoveCameraSliderIntoOverlay() {
    if (!cameraSlider || !tutorialOverlay) return;
    cameraSlider->transform.SetParent(&tutorialOverlay->transform, true);
    // The size is read after the move and so includes the slider. With 4 children before the move
    // it is now 5, which gives index 4, the last place.
    cameraSlider->transform.SetSiblingIndex(static_cast<int>(tutorialOverlay->children().size()) - 1);
}

void InGameTutorial::MoveCameraSliderBack() {
    if (!cameraSlider || !inGameScreenLayer) return;
    cameraSlider->transform.SetParent(&inGameScreenLayer->transform, true);
    // A fixed place counted from zero, so it has to be changed along with the order of the layer's
    // children in the scene.
    cameraSlider->transform.SetSiblingIndex(7);
}

// ---- scene start ----

void InGameTutorial::HideResetButtonForTutorial() {
    // Tests the stage and level key, not which script runs. Stage 206 at level key 2 hides the
    // button even where the stage script is the chosen one.
    if (IsTutorialOn() && HidesResetButton(StageId(), LevelKey())) SetActive(resetButton, false);
}

void InGameTutorial::StartTutorial() {
    if (!IsTutorialOn()) return;
    // Covers the listed stages whose row has no HideReset operation, such as stage 50 at level key
    // 1.
    HideResetButtonForTutorial();
    const int stage = StageId();
    const int level = LevelKey();
    for (const StartAction& action : StartActions()) {
        if (action.stage != stage || (action.levelKey != 0 && action.levelKey != level)) continue;
        // Where both kinds of script run at a stage with two rows, both openings are carried out
        // in table order, and the later row's text is asked for last.
        if (action.levelKey == 0 ? !RunsStageScript() : !RunsLevelScript()) continue;
        for (const StartOp& op : action.ops) {
            switch (op.kind) {
                case StartOp::Show: SetActive(this->*op.object, true); break;
                case StartOp::Clear: RemoveTutorialBackgroundDim(); break;
                case StartOp::Text: ShowTutorialText(op.key); break;
                case StartOp::Record: Record(op.record); break;
                case StartOp::HideReset:
                    SetActive(resetButton, false);
                    // Hiding it is not enough. StageThreeClose shows the button again at state 1,
                    // and it must not respond until the close at state 2 turns it on.
                    SetResetButtonInteractable(false);
                    break;
                case StartOp::SliderUp: MoveCameraSliderIntoOverlay(); break;
            }
        }
    }
}

// ---- the close event ----

void InGameTutorial::OnTextPanelClosed() {
    if (!IsTutorialOn()) return;
    const int stage = StageId();
    // A zero rules a kind of script out: level 0 matches neither branch below, and stage 0 has no
    // case in the first switch.
    const int level = RunsLevelScript() ? LevelKey() : 0;
    switch (RunsStageScript() ? stage : 0) {
        case 88: Tut_1_01_04(); break;
        case 1: Tut_1_03_01(); break;
        case 51: Tut_1_04_01(); break;
        case 6: Tut_1_05_01(); break;
        case 98: Tut_1_05_04(); break;
        case 10: Tut_1_07_02(); break;
        case 11: Tut_1_07_03(); break;
        case 79: Tut_1_08_01(); break;
        case 81: Tut_1_08_03(); break;
        case 8: Tut_2_01_04(); break;
        case 158: Tut_2_01_05(); break;
        case 71: Tut_2_03_03(); break;
        case 105: Tut_2_05_02(); break;
        case 106: Tut_2_05_03(); break;
        case 21: Tut_2_07_02(); break;
        case 182: Tut_3_04_01(); break;
        case 184: Tut_3_04_03(); break;
        case 206: Tut_3_06_02(); break;
        default: break;
    }
    if (level == 1) {
        switch (stage) {
            case 50: StageOneClose(); break;
            case 86: StageTwoClose(); break;
            case 87: StageThreeClose(); break;
            case 97:
                // The camera part goes first. The close that moves its counter from 4 to 5 then
                // lets the reorder part start its hand in the same call.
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
            case 155: StageOneClose(); break;
            case 156: StageTwoClose(); break;
            case 157: StageThreeClose(); break;
            case 161: Level2Stage102(); break;
            case 163: LevelTwoStageNineTutorial(); break;
            case 164: LevelTwoStageTenTutorial(); break;
            // Shares both the step and the counter of stage 119 at level key 1, so a change to
            // either affects the two stages.
            case 181: LevelOneStageThirtyFiveTutorial(); break;
            case 182: LevelTwoStageTwentyEight(); break;
            case 206: LevelTwoStageFiftyTwo(); break;
            default: break;
        }
    }
}

// ---- the release step ----

void InGameTutorial::UpdateTutorialState() {
    // Scripts keyed by stage id take no release steps. Their counters move on through text closes
    // and editor events instead.
    if (!IsTutorialOn() || !RunsLevelScript()) return;
    const int stage = StageId();
    const int level = LevelKey();
    const int count = MainCount();
    if ((level == 1 && stage == 50) || (level == 2 && stage == 155)) StageOneRelease(count);
    if ((level == 1 && stage == 86) || (level == 2 && stage == 156)) StageTwoRelease(count);
    if ((level == 1 && stage == 87) || (level == 2 && stage == 157)) StageThreeRelease(count);
    if (level == 1 && stage == 97) {
        if (levelOneStageThirteenTutorialState == 1) {
            // Until the camera part reaches 5 a release does nothing, which keeps the drag hand
            // from appearing during the camera texts.
            if (level1Stage205TutorialState >= 5) PlayHand("Tutorial_DragLock_L1S13");
        } else if (levelOneStageThirteenTutorialState == 2) {
            // State 2 is set from outside this method, and this release answers it. Moving on to 3
            // keeps later releases from opening the text again.
            SetActive(levelOneTutorialHand, false);
            ShowTutorialText(K::TutorialLevelOneStageThirteenTwo);
            levelOneStageThirteenTutorialState = 3;
        }
    }
    if (level == 1 && stage == 105 && levelOneStageTwentyOneTutorialState == 1) {
        if (count == 0) {
            PlayDemonstration("Tutorial_CommandReaderMain_Hand2a");
        } else if (count == 1) {
            // The placed block is hidden so that it does not show together with the clip. MayTake
            // makes it visible again when an applying rule asks for it.
            SetActive(TempLoopForTutorial, false);
            PlayDemonstration("Tutorial_CommandReaderMain_Hand2b_1");
        } else {
            // Two or more commands finish this step, whereas stage 119 below accepts exactly two.
            SetActive(levelTwentyOneObject, false);
            ShowTutorialText(K::TutorialLevelOneStageTwentyOneTwo);
            levelOneStageTwentyOneTutorialState = 2;
        }
    }
    if (((level == 1 && stage == 119) || (level == 2 && stage == 181)) && levelOneStageThirtyFiveTutorialState == 1) {
        if (count == 0) {
            PlayDemonstration("Tutorial_CommandReaderMain_Hand2a");
        } else if (count == 1) {
            SetActive(TempLoopForTutorial, false);
            PlayDemonstration("Tutorial_LevelOneStageThirtyFive");
        } else if (count == 2) {
            SetActive(levelTwentyOneObject, false);
            // Drops the reference to the block, so that later steps no longer hide it or show it
            // through this field.
            TempLoopForTutorial.reset();
            levelOneStageThirtyFiveTutorialState = 2;
            // The counter is already 2 at this point. Refreshed earlier, the button would still be
            // judged by state 1.
            RefreshRunButton();
            ShowTutorialText(K::TutorialLevelOneStageThirtyFiveTwo);
        }
    }
    // Needs two placements after the first. A count of 2 moves the counter from 1 to 2 and opens a
    // text, whose close replaces the demonstration with a hand. A count of 3 then moves it from 2
    // to 3, and from there releases are ignored. Falling back to 0 or 1 commands before that
    // replays the matching demonstration without lowering the counter.
    if (level == 2 && stage == 164 && levelTwoStageTenTutorialState <= 2) {
        if (count == 0) {
            PlayDemonstration("Tutorial_CommandReaderMain_Hand2a");
        } else if (count == 1) {
            SetActive(TempLoopForTutorial, false);
            PlayDemonstration("Tutorial_LevelTwoStageTen2");
        } else if (count == 2 && levelTwoStageTenTutorialState == 1) {
            levelTwoStageTenTutorialState = 2;
            ShowTutorialText(K::TutorialLevelTwoStageTenTwo);
        } else if (count == 3 && levelTwoStageTenTutorialState == 2) {
            levelTwoStageTenTutorialState = 3;
            RefreshRunButton();
            SetActive(levelOneTutorialHand, false);
            ShowTutorialText(K::TutorialLevelTwoStageTenThree);
        }
    }
    // The if step waits for its demonstration's block; once it is done, releases change nothing.
    if (level == 2 && stage == 182 && levelTwoStageTwentyEightTutorialState == 3) {
        // With three commands the demonstrated block is not in the panel yet, so the clip starts
        // again. The fourth command ends the step.
        if (count == 3) {
            PlayDemonstration("Tutorial_LevelTwoStageTwentyEight");
        } else if (count == 4) {
            SetActive(levelTwentyOneObject, false);
            levelTwoStageTwentyEightTutorialState = 4;
            ShowTutorialText(K::TutorialLevelTwoStageTwentyEightFour);
        }
    }
    if (level == 2 && stage == 206 && levelTwoStageFiftyTwoTutorialState == 8) {
        Trace("levelTwoStageFiftyTwoTutorialState :: " + std::to_string(levelTwoStageFiftyTwoTutorialState));
        // Exactly one command counts as done. An empty panel, or one with more commands, plays the
        // demonstration again.
        if (count == 1) {
            SetActive(levelTwentyOneObject, false);
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoSix);
            levelTwoStageFiftyTwoTutorialState = 9;
        } else {
            PlayDemonstration("Tutorial_CommandReaderMain_Hand2c_function");
        }
    }
}

// ---- stage one (L1/50, L2/155) ----

void InGameTutorial::SetTutorialHand() {
    // StageOneRelease also comes here with an empty panel, so a learner who takes the only block
    // out again gets the first hand back.
    if (LevelKey() == 1) {
        Trace("first animation");
        PlayHand("Tutorial_CommandReaderMain_Hand1");
    } else {
        PlayHand("Tutorial_MainHand_L1S1");
    }
}

void InGameTutorial::StageOneClose() {
    // At state 2 the panel has to be counted again, because a text close brings no count with it.
    if (levelOneStageOneTutorialState == 1) SetTutorialHand();
    else if (levelOneStageOneTutorialState == 2) StageOneRelease(MainCount());
}

// Goes by the count first, and by the counter once there are two commands. The first time two are
// present, a text opens and the counter becomes 2. The close of that text calls this again, and
// with two commands still there the last branch points to the run button. Taking a block out at
// state 2 brings back the earlier hand but does not lower the counter.
void InGameTutorial::StageOneRelease(int count) {
    const bool levelOne = LevelKey() == 1;
    if (count == 0) {
        SetTutorialHand();
    } else if (count == 1) {
        if (levelOne) {
            Record(Step::InGame_10101_1N_Put);
            Trace("second animation");
            PlayHand("Tutorial_CommandReaderMain_Hand2");
        } else {
            PlayHand("Tutorial_MainHand2_L1S1");
        }
    } else if (levelOneStageOneTutorialState == 1) {
        if (levelOne) {
            Record(Step::InGame_10101_2N_Put);
            SetActive(goodHandObject, true);
        }
        RemoveTutorialBackgroundDim();
        ShowTutorialText(K::TutorialLevelOneStageOneTwo);
        SetActive(levelOneArrow, true);
        // Without this write the next call would open the same text again and the last branch
        // would not be reached.
        levelOneStageOneTutorialState = 2;
    } else {
        SetActive(levelOneArrow, false);
        SetActive(levelOneTutorialHand, false);
        SetActive(runButtonAttentionAnimation, true);
        if (levelOne) {
            Record(Step::InGame_10101_Tip02);
            // Level key 1 turns this button off, while the other version of the stage shows a hand
            // for the reset button.
            SetAgainButtonInteractable(false);
        } else {
            SetActive(resetButtonHand, true);
        }
    }
}

// ---- stage two (L1/86, L2/156) ----

void InGameTutorial::StageTwoClose() {
    if (levelOneStageTwoTutorialState == 1 || levelOneStageTwoTutorialState == 2) {
        // States 1 and 2 point to the run button and wait. Neither this method nor the release
        // step sets 3, so that move has to come from elsewhere.
        SetActive(runButtonAttentionAnimation, true);
    } else if (levelOneStageTwoTutorialState == 3) {
        // At state 3 the task changes from running to throwing the block away, so the signs for
        // the run button go before the new hand appears.
        SetActive(levelOneStartHand, false);
        SetActive(runButtonAttentionAnimation, false);
        PlayHand(LevelKey() == 1 ? "Tutorial_ThrowAway" : "Tutorial_ThrowAway2");
    }
}

void InGameTutorial::StageTwoRelease(int count) {
    // State 4 ends the stage's release steps. Without this return another release with an empty
    // panel would open the text and record the events a second time.
    if (levelOneStageTwoTutorialState > 3) return;
    const bool levelOne = LevelKey() == 1;
    // An empty panel finishes the step from state 1, 2 or 3 alike.
    if (count == 0) {
        SetActive(levelOneTutorialHand, false);
        SetActive(goodHandObject, true);
        levelOneStageTwoTutorialState = 4;
        if (levelOne) {
            Record(Step::InGame_10102_1S_Throw);
            Record(Step::InGame_10102_Tip04);
        }
        ShowTutorialText(K::TutorialLevelOneStageTwoFour);
    } else if (count == 1) {
        // With one command the throw-away hand is shown again and the counter stays. Larger counts
        // match no branch and change nothing.
        if (levelOne) Record(Step::InGame_10102_1S_Put);
        PlayHand(levelOne ? "Tutorial_ThrowAway" : "Tutorial_ThrowAway2");
    }
}

// ---- stage three (L1/87, L2/157) ----

void InGameTutorial::StageThreeClose() {
    // StageThreeRelease hides the button before both of its texts, and this brings it back once
    // the text is closed.
    SetActive(resetButton, true);
    if (levelOneStageThreeTutorialState == 2) {
        SetActive(resetButtonHand, true);
        // The button may be pressed from here on. StartTutorial turned it off, and at state 1 it
        // is visible without responding.
        SetResetButtonInteractable(true);
    } else if (levelOneStageThreeTutorialState == 1) {
        PlayHand(LevelKey() == 1 ? "Tutorial_MainHand2_L1S3" : "Tutorial_MainHand_L1S3");
    }
}

void InGameTutorial::StageThreeRelease(int count) {
    Trace("levelOneStageThreeTutorialState :: " + std::to_string(levelOneStageThreeTutorialState));
    const bool levelOne = LevelKey() == 1;
    const int c = levelOneStageThreeTutorialState;
    // At c 2 nothing can be taken or moved: the release that comes is the reset button's, which
    // has emptied the panel. It ends the step rather than sending the learner back to the start.
    if (c == 2 && (count > 1 || count == 0)) {
        SetActive(resetButtonHand, false);
        SetActive(resetButton, false);
        ShowTutorialText(K::TutorialLevelOneStageThreeThree);
        // No branch accepts state 3, so later releases have no effect.
        levelOneStageThreeTutorialState = 3;
        if (levelOne) {
            Record(Step::InGame_10103_Tip02_RS);
            Record(Step::InGame_10103_Tip03);
        }
        RefreshRunButton();
    } else if (count == 0 && c <= 2) {
        // An empty panel at state 2 was already taken by the branch above, so this is the opening
        // hand for state 1.
        PlayHand(levelOne ? "Tutorial_CommandReaderMain_Hand1" : "Tutorial_MainHand_L1S3");
    } else if (count == 1 && c < 3) {
        if (levelOne) {
            Record(Step::InGame_10103_1N_Put);
            PlayHand("Tutorial_CommandReaderMain_Hand2");
        } else {
            SetActive(level2Stage003TurnLeft, false);
            PlayHand("Tutorial_MainHand2_L1S1");
        }
    } else if (count > 1 && c == 1) {
        // Hidden while the text is open. The close at state 2 shows it again, makes it respond and
        // adds the hand.
        SetActive(resetButton, false);
        ShowTutorialText(K::TutorialLevelOneStageThreeTwo);
        levelOneStageThreeTutorialState = 2;
        if (levelOne) {
            Record(Step::InGame_10103_2N_Put);
            Record(Step::InGame_10103_Tip02);
        }
    }
}

// ---- scripts keyed by stage id ----

void InGameTutorial::Tut_1_03_01() {
    // Cases 1 to 3 each open the next text, and closing that text leads to the next case. The
    // counter runs from 1 to 4, where no case is left, so closing the last text changes nothing.
    switch (tutorialState) {
        case 1:
            SetActive(threeArrows, true);
            tutorialState = 2;
            RemoveTutorialBackgroundDim();
            ShowTutorialText(K::Tutorial_1_03_01_2);
            break;
        case 2:
            SetActive(threeArrows, false);
            SetActive(swipeAnimation, true);
            tutorialState = 3;
            ShowTutorialText(K::Tutorial_1_03_01_3);
            break;
        case 3:
            SetActive(swipeAnimation, false);
            tutorialState = 4;
            ShowTutorialText(K::Tutorial_1_03_01_4);
            break;
        default: break;
    }
}

void InGameTutorial::Tut_1_04_01() {
    // Works once: a later close at this stage finds state 2 and leaves everything as it is.
    if (tutorialState != 1) return;
    SetActive(tut_1_01_04_arrow, false);
    tutorialState = 2;
}

void InGameTutorial::Tut_1_05_01() {
    // State 1 shows the hand and keeps the counter, so the second branch waits until it is moved
    // to 2 from outside. That branch opens a text and goes to 3, so the close of its own text does
    // not run it again.
    if (tutorialState == 1) {
        SetActive(levelOneTutorialHand, true);
        if (levelOneTutorialHandAnimator) levelOneTutorialHandAnimator->Play("Tutorial_DragLock_1_05_01");
    } else if (tutorialState == 2) {
        SetActive(levelOneTutorialHand, false);
        ShowTutorialText(K::Tutorial_1_05_01_2);
        tutorialState = 3;
    }
}

// Needs no counter, because hiding the arrow a second time makes no difference.
void InGameTutorial::Tut_1_05_04() { SetActive(firstCommandArrow, false); }

void InGameTutorial::Tut_1_07_02() {
    // Alternates between texts, which advance the counter, and hands, which do not. States 2 and 4
    // show a hand and wait, and the moves to 3 and 5 come from outside. The run button is off from
    // state 2 until state 5, so it cannot be pressed between the two hands.
    switch (tutorialState) {
        case 1:
            ShowTutorialText(K::TutorialLevelOneStageEighteenOne);
            tutorialState = 2;
            break;
        case 2:
            SetRunButtonInteractable(false);
            SetActive(levelTwoStageTenLoopHand, true);
            break;
        case 3:
            SetActive(levelTwoStageTenLoopHand, false);
            ShowTutorialText(K::TutorialLevelOneStageEighteenTwo);
            tutorialState = 4;
            break;
        case 4: SetActive(levelTwoStageNineHandObject2, true); break;
        case 5:
            SetActive(levelTwoStageNineHandObject2, false);
            SetRunButtonInteractable(true);
            ShowTutorialText(K::TutorialLevelOneStageEighteenThree);
            tutorialState = 6;
            break;
        default: break;
    }
}

void InGameTutorial::Tut_1_07_03() {
    // States 1 and 2 play a demonstration and wait for the counter to be moved from outside. State
    // 3 ends the demonstration and goes to 4 itself, so closing its text does not repeat it.
    switch (tutorialState) {
        case 1: PlayDemonstration("Tutorial_CommandReaderMain_Hand2a"); break;
        case 2:
            SetActive(TempLoopForTutorial, false);
            PlayDemonstration("Tutorial_LevelTwoStageTen2");
            break;
        case 3:
            SetActive(levelTwentyOneObject, false);
            ShowTutorialText(K::TutorialLevelOneStageTwentyOneTwo);
            tutorialState = 4;
            break;
        default: break;
    }
}

void InGameTutorial::Tut_1_08_01() {
    // State 3 is the one that waits: it plays the demonstration until the counter is moved to 4
    // from outside. The run button goes off at state 2 and comes back at state 5, when the last
    // text has been closed.
    switch (tutorialState) {
        case 1:
            tutorialState = 2;
            ShowTutorialText(K::TutorialLevelTwoStageTwentyEightTwo);
            break;
        case 2:
            tutorialState = 3;
            SetActive(tut_1_08_01_arrow, false);
            AddTutorialBackgroundDim();
            SetRunButtonInteractable(false);
            ShowTutorialText(K::TutorialLevelTwoStageTwentyEightThree);
            break;
        case 3: PlayDemonstration("Tutorial_LevelTwoStageTwentyEight"); break;
        case 4:
            tutorialState = 5;
            SetActive(levelTwentyOneObject, false);
            ShowTutorialText(K::TutorialLevelTwoStageTwentyEightFour);
            break;
        case 5:
            SetRunButtonInteractable(true);
            tutorialState = 6;
            break;
        default: break;
    }
}

void InGameTutorial::Tut_1_08_03() {
    // Another call at state 1 just repeats the same settings. The move to 2, which gives the run
    // button back, comes from outside.
    if (tutorialState == 1) {
        SetRunButtonInteractable(false);
        SetActive(levelTwoStageNineHandObject, true);
    } else if (tutorialState == 2) {
        SetRunButtonInteractable(true);
        SetActive(levelTwoStageNineHandObject, false);
        tutorialState = 3;
    }
}

void InGameTutorial::Tut_2_01_05() {
    if (tutorialState != 1) return;
    tutorialState = 2;
    SetActive(swipeAnimation, false);
    // StartTutorial put the slider into the overlay for stage 158, so the step that ends the swipe
    // lesson has to put it back.
    MoveCameraSliderBack();
    AddTutorialBackgroundDim();
    ShowTutorialText(K::TutorialLevelTwo_102_2);
}

void InGameTutorial::Tut_2_03_03() {
    // Undoes the opening of stage 71, which showed this arrow and cleared the dim. The counter
    // makes it happen once.
    if (tutorialState != 1) return;
    tutorialState = 2;
    SetActive(firstCommandArrow, false);
    AddTutorialBackgroundDim();
}

void InGameTutorial::Tut_2_05_03() {
    // The same undoing as in Tut_2_03_03, for the arrow that the opening of stage 106 shows.
    if (tutorialState != 1) return;
    tutorialState = 2;
    SetActive(tut_2_05_03_arrow, false);
    AddTutorialBackgroundDim();
}

void InGameTutorial::Tut_2_05_02() {
    // OnTextPanelClosed has already checked this, but an editor rule can call a step directly, and
    // stage 105 has a level script as well.
    if (!RunsStageScript()) return;
    // Two lessons in a row: states 2 to 4 use demonstrations, states 5 to 8 use hands. States 2,
    // 3, 5 and 7 wait, so the moves to 3, 4, 6 and 8 come from outside. The run button is off from
    // state 2 until state 8.
    switch (tutorialState) {
        case 1:
            tutorialState = 2;
            SetActive(firstCommandArrow, false);
            AddTutorialBackgroundDim();
            ShowTutorialText(K::TutorialLevelTwoStageTenOne);
            break;
        case 2:
            SetRunButtonInteractable(false);
            PlayDemonstration("Tutorial_CommandReaderMain_Hand2a");
            break;
        case 3:
            SetActive(TempLoopForTutorial, false);
            PlayDemonstration("Tutorial_CommandReaderMain_Hand2b_1");
            break;
        case 4:
            tutorialState = 5;
            SetActive(levelTwentyOneObject, false);
            ShowTutorialText(K::TutorialLevelOneStageEighteenOne);
            break;
        case 5: SetActive(levelTwoStageTenLoopHand, true); break;
        case 6:
            tutorialState = 7;
            SetActive(levelTwoStageTenLoopHand, false);
            ShowTutorialText(K::TutorialLevelOneStageEighteenTwo);
            break;
        case 7: SetActive(levelTwoStageTenLoopHand2, true); break;
        case 8:
            tutorialState = 9;
            SetActive(levelTwoStageTenLoopHand2, false);
            SetRunButtonInteractable(true);
            ShowTutorialText(K::TutorialLevelOneStageTwentyOneTwo);
            break;
        default: break;
    }
}

void InGameTutorial::Tut_2_07_02() {
    // Undoes the opening of stage 21 and adds a text. Closing that text finds state 2, and the
    // script ends there.
    if (tutorialState != 1) return;
    tutorialState = 2;
    SetActive(tut_2_07_02_arrow, false);
    AddTutorialBackgroundDim();
    ShowTutorialText(K::TutorialLevelOneStageThirtyFiveTwo);
}

void InGameTutorial::Tut_3_04_01() {
    // Stage 182 has a level script too, LevelTwoStageTwentyEight, so this one must stay out where
    // that one was chosen.
    if (!RunsStageScript()) return;
    switch (tutorialState) {
        case 1:
            tutorialState = 2;
            ShowTutorialText(K::Tutorial_3_04_01_2);
            break;
        case 2:
            tutorialState = 3;
            SetActive(tut_1_08_01_arrow, false);
            AddTutorialBackgroundDim();
            ShowTutorialText(K::Tutorial_3_04_01_3);
            break;
        case 3:
            // This state repeats until the counter is moved to 4 from outside. The button stays
            // off until state 5 turns it on.
            SetRunButtonInteractable(false);
            PlayDemonstration("Tutorial_LevelTwoStageTwentyEight");
            break;
        case 4:
            tutorialState = 5;
            SetActive(levelTwentyOneObject, false);
            ShowTutorialText(K::Tutorial_3_04_01_4);
            break;
        case 5:
            tutorialState = 6;
            SetRunButtonInteractable(true);
            ShowTutorialText(K::Tutorial_3_04_01_5);
            break;
        default: break;
    }
}

void InGameTutorial::Tut_3_04_03() {
    if (tutorialState == 1) {
        // The first call just counts and leaves the hand that StartTutorial showed. The call at
        // state 2 removes it.
        tutorialState = 2;
    } else if (tutorialState == 2) {
        SetActive(levelTwoStageNineHandObject, false);
        tutorialState = 3;
    }
}

void InGameTutorial::Tut_3_06_02() {
    if (!RunsStageScript()) return;
    // States 5 and 7 show something and keep the counter, so the moves to 6 and 8 come from
    // outside. State 2 goes on to 3 without opening a text, so the call that takes the script
    // further has to come from something other than the close of a new text.
    switch (tutorialState) {
        case 1:
            tutorialState = 2;
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoTwo);
            break;
        case 2:
            tutorialState = 3;
            SetActive(tut_3_06_02_arrow, false);
            SetActive(levelTwoStageFiftyTwoHand, true);
            break;
        case 3:
            tutorialState = 4;
            AddTutorialBackgroundDim();
            SetActive(levelTwoStageFiftyTwoHand, false);
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoThree);
            break;
        case 4:
            tutorialState = 5;
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoFour);
            break;
        case 5: SetActive(levelTwoStageFiftyTwoHand2, true); break;
        case 6:
            SetActive(levelTwoStageFiftyTwoHand2, false);
            tutorialState = 7;
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoFive);
            break;
        case 7: PlayDemonstration("Tutorial_CommandReaderMain_Hand2c_function"); break;
        case 8:
            tutorialState = 9;
            SetActive(levelTwentyOneObject, false);
            // The arrow is shown with the dim removed. State 9 hides it and dims again, so the two
            // changes belong together.
            SetActive(levelOneArrow, true);
            RemoveTutorialBackgroundDim();
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoSix);
            break;
        case 9:
            tutorialState = 10;
            SetActive(levelOneArrow, false);
            AddTutorialBackgroundDim();
            break;
        default: break;
    }
}

// ---- scripts keyed by level key and stage id ----

void InGameTutorial::Level1Stage205() {
    // Four closes carry the counter from 1 to 5, the value that LevelOneStageThirteenTutorial and
    // UpdateTutorialState wait for before they show the drag hand.
    switch (level1Stage205TutorialState) {
        case 1:
            // An alpha of 0.003 is practically clear, so the game view stays visible during the
            // camera steps. State 3 brings the dim back.
            SetOverlayAlpha(kClearAlpha);
            ShowTutorialText(K::TutorialLevelOne_205_2);
            SetActive(threeArrows, true);
            level1Stage205TutorialState = 2;
            break;
        case 2:
            SetActive(swipeAnimation, true);
            MoveCameraSliderIntoOverlay();
            ShowTutorialText(K::TutorialLevelOne_205_3);
            SetActive(threeArrows, false);
            level1Stage205TutorialState = 3;
            break;
        case 3:
            SetActive(swipeAnimation, false);
            // Pairs with the move into the overlay at state 2. Without it the slider would stay a
            // child of the overlay.
            MoveCameraSliderBack();
            AddTutorialBackgroundDim();
            ShowTutorialText(K::TutorialLevelOne_205_4);
            level1Stage205TutorialState = 4;
            break;
        case 4:
            // The camera part is done: the reorder part's text follows.
            ShowTutorialText(K::TutorialLevelOneStageThirteen);
            level1Stage205TutorialState = 5;
            break;
        default: break;
    }
}

void InGameTutorial::LevelOneStageThirteenTutorial() {
    // Runs on the closes of the camera texts too, hence the test for 5 on the camera counter.
    if (levelOneStageThirteenTutorialState == 1 && level1Stage205TutorialState >= 5) PlayHand("Tutorial_DragLock_L1S13");
}

void InGameTutorial::LevelEighteenTutorial() {
    // State 1 waits for the counter to be moved to 2 from outside. State 3 differs: it shows the
    // second hand and goes to 4 at once, so the next call, whatever brings it, hides that hand and
    // ends the lesson.
    switch (levelOneStageEighteenTutorialState) {
        case 1:
            // The main panel stops scrolling while the hands point at a block, so the block keeps
            // its place under them. State 4 turns scrolling on again.
            if (mainPanelScrollbar) mainPanelScrollbar->SetEnabled(false);
            SetActive(levelEighteenLoopHand, true);
            break;
        case 2:
            SetActive(levelEighteenLoopHand, false);
            ShowTutorialText(K::TutorialLevelOneStageEighteenTwo);
            levelOneStageEighteenTutorialState = 3;
            break;
        case 3:
            SetActive(levelEighteenLoopHand2, true);
            levelOneStageEighteenTutorialState = 4;
            break;
        case 4:
            SetActive(levelEighteenLoopHand2, false);
            SetActive(goodHandObject, true);
            if (mainPanelScrollbar) mainPanelScrollbar->SetEnabled(true);
            levelOneStageEighteenTutorialState = 5;
            ShowTutorialText(K::TutorialLevelOneStageEighteenThree);
            break;
        default: break;
    }
}

void InGameTutorial::LevelTwentyOneTutorial() {
    // Stage 105 has a stage script as well, Tut_2_05_02. Where that one was chosen, this one must
    // not empty the panel.
    if (!RunsLevelScript()) return;
    if (levelOneStageTwentyOneTutorialState == 1) {
        PlayDemonstration("Tutorial_CommandReaderMain_Hand2a");
    } else if (CommandManager* cm = CommandManager::instance) {
        // Past state 1 the close belongs to the text that ended the demonstration, and the blocks
        // placed during it are taken out. The counter is not moved, so a further close does the
        // same again.
        cm->RemoveAllCommandsFromMain();
    }
}

void InGameTutorial::LevelOneStageThirtyFiveTutorial() {
    // A close past state 1 has nothing to do, as the release step has already moved the counter
    // and refreshed the run button.
    if (levelOneStageThirtyFiveTutorialState == 1) PlayDemonstration("Tutorial_CommandReaderMain_Hand2a");
}

void InGameTutorial::Level2Stage102() {
    // Ends the swipe lesson as Tut_2_01_05 does, but on a counter of its own.
    if (level2Stage102TutorialState != 1) return;
    SetActive(swipeAnimation, false);
    MoveCameraSliderBack();
    AddTutorialBackgroundDim();
    ShowTutorialText(K::TutorialLevelTwo_102_2);
    level2Stage102TutorialState = 2;
}

void InGameTutorial::LevelTwoStageNineTutorial() {
    // State 1 waits for the counter to be moved to 2. State 3 has no case: the second hand stays
    // on screen until something outside moves the counter to 4, so an ordinary text close in
    // between changes nothing.
    switch (levelTwoStageNineTutorialState) {
        case 1: SetActive(levelTwoStageNineHandObject, true); break;
        case 2:
            ShowTutorialText(K::TutorialLevelTwoStageNineTwo);
            levelTwoStageNineTutorialState = 3;
            SetActive(levelTwoStageNineHandObject, false);
            // Shown together with the text and not on its close, because state 3 has no step that
            // could show it.
            SetActive(levelTwoStageNineHandObject2, true);
            break;
        case 4:
            SetActive(levelTwoStageNineHandObject2, false);
            ShowTutorialText(K::TutorialLevelTwoStageNineThree);
            levelTwoStageNineTutorialState = 5;
            RefreshRunButton();
            break;
        default: break;
    }
}

void InGameTutorial::LevelTwoStageTenTutorial() {
    if (levelTwoStageTenTutorialState == 1) {
        PlayDemonstration("Tutorial_CommandReaderMain_Hand2a");
    } else if (levelTwoStageTenTutorialState == 2) {
        // The demonstration is still showing, because the release step that reached state 2 just
        // opened a text. It has to go before the hand takes over.
        SetActive(levelTwentyOneObject, false);
        PlayHand("Tutorial_LevelTwoStageTen3");
    }
}

void InGameTutorial::LevelTwoStageTwentyEight() {
    if (!RunsLevelScript()) return;
    switch (levelTwoStageTwentyEightTutorialState) {
        case 1:
            ShowTutorialText(K::TutorialLevelTwoStageTwentyEightTwo);
            levelTwoStageTwentyEightTutorialState = 2;
            break;
        case 2:
            ShowTutorialText(K::TutorialLevelTwoStageTwentyEightThree);
            levelTwoStageTwentyEightTutorialState = 3;
            break;
        // The counter stays at 3 here. UpdateTutorialState moves it to 4 once the panel holds four
        // commands.
        case 3: PlayDemonstration("Tutorial_LevelTwoStageTwentyEight"); break;
        // UpdateTutorialState moves the counter to 4 without refreshing the run button, so the
        // close of its text does that.
        default: RefreshRunButton(); break;
    }
}

void InGameTutorial::LevelTwoStageFiftyTwo() {
    // Stage 206 has a stage script as well, Tut_3_06_02, and the two use different counters, so
    // the one not chosen must stay still.
    if (!RunsLevelScript()) return;
    Trace("state num::" + std::to_string(levelTwoStageFiftyTwoTutorialState));
    // States 3 and 8 wait. The move from 3 to 4 comes from outside, and UpdateTutorialState moves
    // 8 to 9. State 6 shows the second hand and goes to 7 at once, so the next call takes the hand
    // away.
    switch (levelTwoStageFiftyTwoTutorialState) {
        case 1:
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoTwo);
            levelTwoStageFiftyTwoTutorialState = 2;
            break;
        case 2:
            // Written before the panel is closed. If that close comes straight back through
            // OnTextPanelClosed, it must find 3 and show the hand, not find 2 and close the panel
            // again.
            levelTwoStageFiftyTwoTutorialState = 3;
            if (TutorialManager::instance) TutorialManager::instance->CloseTutorialPanel();
            break;
        case 3: SetActive(levelTwoStageFiftyTwoHand, true); break;
        case 4:
            SetActive(levelTwoStageFiftyTwoHand, false);
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoThree);
            levelTwoStageFiftyTwoTutorialState = 5;
            break;
        case 5:
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoFour);
            levelTwoStageFiftyTwoTutorialState = 6;
            break;
        case 6:
            SetActive(levelTwoStageFiftyTwoHand2, true);
            levelTwoStageFiftyTwoTutorialState = 7;
            break;
        case 7:
            SetActive(levelTwoStageFiftyTwoHand2, false);
            ShowTutorialText(K::TutorialLevelTwoStageFiftyTwoFive);
            levelTwoStageFiftyTwoTutorialState = 8;
            break;
        // Repeats on a further close until UpdateTutorialState finds exactly one command in the
        // main panel and ends the demonstration.
        case 8: PlayDemonstration("Tutorial_CommandReaderMain_Hand2c_function"); break;
        default: break;
    }
}
