#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include "model/CommandTypes.h"
#include "engine/UIScrollRect.h"
#include "tutorial/TutorialRules.h"

#include <cstdint>
#include <string>

// What a script's step made of an editor event.
struct TutorialEventOutcome {
    bool refused = false;             // the editor does not do what the event asked
    int moveTo = -1;                  // BlockPlaced: the position the block goes to (-1: where it is)
    bool opensFunctionPanel = false;  // FunctionPressed: open the function's panel, take no block
};

// A Loop block's own tutorial locks, for the rows that read or set them.
struct TutorialLoopLocks {
    bool* levelOneStageEighteenLock = nullptr;
    bool* levelTwoStageNineLock = nullptr;
};

// The scripted guidance of the first stages: its state counters and the steps the run and speed
// buttons take. Tutorials run only in single-player games whose stage has the tutorial flag set.
class InGameTutorial : public engine::Component {
public:
    // The scene's tutorial; set when it wakes, cleared when it is destroyed.
    static inline InGameTutorial* instance = nullptr;

    static constexpr float kDimAlpha = 0.823f;
    static constexpr float kClearAlpha = 0.003f;
    static constexpr float kStageTwoStartDelay = 1.25f;

    // Scene content (set in the scene; any may be missing).
    engine::Ref<engine::GameObject> threeArrows;
    engine::Ref<engine::GameObject> swipeAnimation;
    engine::Ref<engine::GameObject> cameraSlider;
    engine::Ref<engine::GameObject> tutorialOverlay;   // the overlay's container
    engine::Ref<engine::GameObject> inGameScreenLayer;  // the camera slider's usual parent
    engine::Ref<engine::GameObject> goodHandObject;     // an approval sign
    engine::Ref<engine::GameObject> level2Stage003TurnLeft;
    engine::Ref<engine::GameObject> tut_1_01_04_arrow;
    engine::Ref<engine::GameObject> speedButtonHand;
    engine::Ref<engine::GameObject> levelOneTutorialHand;
    engine::Ref<engine::Animator> levelOneTutorialHandAnimator;
    engine::Ref<engine::GameObject> levelOneStartHand;
    engine::Ref<engine::GameObject> levelOneArrow;
    engine::Ref<engine::GameObject> runButtonAttentionAnimation;
    engine::Ref<engine::GameObject> resetButtonHand;
    engine::Ref<engine::GameObject> levelEighteenLoopHand;
    engine::Ref<engine::GameObject> levelEighteenLoopHand2;
    engine::Ref<engine::ScrollRect> mainPanelScrollbar;
    engine::Ref<engine::GameObject> levelTwoStageNineHandObject;
    engine::Ref<engine::GameObject> levelTwoStageNineHandObject2;
    engine::Ref<engine::GameObject> levelTwoStageTenLoopHand;
    engine::Ref<engine::GameObject> levelTwoStageTenLoopHand2;
    engine::Ref<engine::GameObject> levelTwoStageFiftyTwoHand;
    engine::Ref<engine::GameObject> levelTwoStageFiftyTwoHand2;
    engine::Ref<engine::GameObject> resetButton;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> runButton;
    engine::Ref<engine::GameObject> firstCommandArrow;
    engine::Ref<engine::GameObject> tut_1_08_01_arrow;
    engine::Ref<engine::GameObject> tut_2_05_03_arrow;
    engine::Ref<engine::GameObject> tut_2_07_02_arrow;
    engine::Ref<engine::GameObject> tut_3_06_02_arrow;
    engine::Ref<engine::GameObject> tutorialPictureContainer;
    engine::Ref<engine::GameObject> tutorialAnimationParent;
    engine::Ref<engine::GameObject> tutorialAnimation2Parent;
    engine::Ref<engine::Image> overlayImage;  // the text panel's full-screen overlay
    engine::Ref<engine::GameObject> levelTwentyOneObject;  // the demonstration animation's object
    engine::Ref<engine::Animator> levelTwentyOneAnimator;
    // The Loop block the learner has just placed (hidden while a demonstration plays over it),
    // and the block the stage-13 reorder step watches.
    engine::Ref<engine::GameObject> TempLoopForTutorial;
    engine::Ref<engine::GameObject> TempGameObjectToCheck;

    // The last text a step asked the text panel to show (a localization key).
    std::string lastShownTextKey;

    void Awake() override;
    void OnDestroy() override;

    // Whether the tutorial scripts run in this game.
    static bool IsTutorialOn();

    // Every counter back to 1, dimmed, the tutorial pictures and the reset-button hand hidden.
    void ResetTutorialObjects();

    // Whether the single run button stays enabled under the tutorial's rules, given whether the
    // editor enabled it and how many commands the main panel holds.
    bool RunButtonEnabled(bool enabled, int mainPanelCommands) const;

    // The run button at stage one (level key 1 stage 50, level key 2 stage 155).
    void LevelOneStageOneTutorialStartButtonClick();
    // The run button at stage two (1/86, 2/156).
    void LevelOneStageTwoTutorialStartButtonClick();
    engine::Task StageTwoStartButtonClickDelay();
    // The script of stage 88 and of stage 8: text panel closes at states 1 and 2, speed button at 3.
    void Tut_1_01_04();
    void Tut_2_01_04();

    // The start action of every script that matches the stage (tutorials on).
    void StartTutorial();
    // Hides the reset button on the stages whose scripts keep it out of the way.
    void HideResetButtonForTutorial();
    // The release step: called after every release of a block and by the restart button.
    void UpdateTutorialState();
    // The first hand of stage one again (its release step with an empty panel).
    void SetTutorialHand();
    // Step operations of the scripts, called by the text panel and by the editor.
    void Tut_1_03_01();
    void Tut_1_04_01();
    void Tut_1_05_01();
    void Tut_1_05_04();
    void Tut_1_07_02();
    void Tut_1_07_03();
    void Tut_1_08_01();
    void Tut_1_08_03();
    void Tut_2_01_05();
    void Tut_2_03_03();
    void Tut_2_05_02();
    void Tut_2_05_03();
    void Tut_2_07_02();
    void Tut_3_04_01();
    void Tut_3_04_03();
    void Tut_3_06_02();
    void LevelOneStageThirteenTutorial();
    void LevelEighteenTutorial();
    void LevelTwentyOneTutorial();
    void LevelOneStageThirtyFiveTutorial();
    void LevelTwoStageNineTutorial();
    void LevelTwoStageTenTutorial();
    void LevelTwoStageTwentyEight();
    void LevelTwoStageFiftyTwo();
    void Level1Stage205();
    void Level2Stage102();
    // The close steps of the stage-one, -two and -three scripts.
    void StageOneClose();
    void StageTwoClose();
    void StageThreeClose();

    // The gates, read from the scripts' rule tables (tutorial/TutorialRules).
    // May a palette block of this kind be taken; taking it may show TempLoopForTutorial again.
    bool MayTake(CommandActions command, int mainPanelCommands);
    // May a placed block of this kind, at this position of its panel, be moved.
    bool MayMove(CommandActions command, int position) const;
    // Whether a moved block let go outside every panel goes back instead of being thrown away.
    bool MovedBlockStaysInPanel() const;
    // Where a new block must land, with this many commands in the main panel.
    TutorialDropTarget RequiredDrop(int mainPanelCommands) const;
    // Whether a new block released into an empty main panel becomes TempLoopForTutorial.
    bool WatchesFirstBlock() const;
    // An editor event: the scripts that apply take their steps (TutorialRules::Steps).
    TutorialEventOutcome OnEditorEvent(TutorialEvent event, int value = kAnyValue, TutorialLoopLocks locks = {});

    // The text panel closed: the current stage's scripts take their close step, first the one
    // keyed by stage id alone, then those keyed by level and stage.
    void OnTextPanelClosed();

    void AddTutorialState() { ++tutorialState; }
    void AddTutorialBackgroundDim();
    void RemoveTutorialBackgroundDim();

    int32_t GetTutorialState() const { return tutorialState; }
    int32_t GetLevel1Stage205State() const { return level1Stage205TutorialState; }
    int32_t GetLevelOneStageOneState() const { return levelOneStageOneTutorialState; }
    int32_t GetLevelOneStageTwoState() const { return levelOneStageTwoTutorialState; }
    void SetLevelOneStageTwoState(int32_t stateNum) { levelOneStageTwoTutorialState = stateNum; }
    int32_t GetLevelOneStageThreeState() const { return levelOneStageThreeTutorialState; }
    int32_t GetLevelOneStageThirteenState() const { return levelOneStageThirteenTutorialState; }
    void SetLevelOneStageThirteenState(int32_t stateNum) { levelOneStageThirteenTutorialState = stateNum; }
    int32_t GetLevelOneStageEighteenState() const { return levelOneStageEighteenTutorialState; }
    void SetLevelOneStageEighteenState(int32_t stateNum) { levelOneStageEighteenTutorialState = stateNum; }
    int32_t GetLevelOneStageTwentyOneState() const { return levelOneStageTwentyOneTutorialState; }
    int32_t GetLevelOneStageThirtyFiveState() const { return levelOneStageThirtyFiveTutorialState; }
    int32_t GetLevelTwoStageNineState() const { return levelTwoStageNineTutorialState; }
    void SetLevelTwoStageNineState(int32_t stateNum) { levelTwoStageNineTutorialState = stateNum; }
    int32_t GetLevelTwoStageTenState() const { return levelTwoStageTenTutorialState; }
    void SetLevelTwoStageTenState(int32_t stateNum) { levelTwoStageTenTutorialState = stateNum; }
    int32_t GetLevelTwoStageTwentyEightState() const { return levelTwoStageTwentyEightTutorialState; }
    int32_t GetLevelTwoStageFiftyTwoState() const { return levelTwoStageFiftyTwoTutorialState; }
    void SetLevelTwoStageFiftyTwoState(int32_t stateNum) { levelTwoStageFiftyTwoTutorialState = stateNum; }

    // State counters, all 1 at creation and after a reset.
    int32_t tutorialState = 1;
    int32_t levelOneStageOneTutorialState = 1;
    int32_t levelOneStageTwoTutorialState = 1;
    int32_t levelOneStageThreeTutorialState = 1;
    int32_t levelOneStageThirteenTutorialState = 1;
    int32_t level1Stage205TutorialState = 1;
    int32_t levelOneStageEighteenTutorialState = 1;
    int32_t levelOneStageTwentyOneTutorialState = 1;
    int32_t levelOneStageThirtyFiveTutorialState = 1;
    int32_t level2Stage102TutorialState = 1;
    int32_t levelTwoStageNineTutorialState = 1;
    int32_t levelTwoStageTenTutorialState = 1;
    int32_t levelTwoStageTwentyEightTutorialState = 1;
    int32_t levelTwoStageFiftyTwoTutorialState = 1;

    // The counter a rule names.
    int32_t Counter(TutorialCounter which) const;
    int32_t& CounterRef(TutorialCounter which);

    // Whether the script keyed by stage id alone, or the one keyed by level and stage, runs at
    // the current stage (both, unless the stage has one chosen in TutorialRules::Choices).
    static bool RunsStageScript();
    static bool RunsLevelScript();

    // The current stage and level key of the account.
    static int StageId();
    static int LevelKey();

private:
    // A hand: levelOneTutorialHand shown, playing the clip. A demonstration: levelTwentyOneObject.
    void PlayHand(const char* clip);
    void PlayDemonstration(const char* clip);
    void SetRunButtonInteractable(bool interactable);
    void SetResetButtonInteractable(bool interactable);
    void MoveCameraSliderIntoOverlay();
    void MoveCameraSliderBack();
    void StageOneRelease(int count);
    void StageTwoRelease(int count);
    void StageThreeRelease(int count);
    void SpeedButtonTutorialStep(const char* stepName);
    // Types the word of key into the tutorial text panel and opens it.
    void ShowTutorialText(const std::string& key);
    void SetOverlayAlpha(float alpha);
    void SetAgainButtonInteractable(bool interactable);
    static void HideChildren(const engine::Ref<engine::GameObject>& container);
};
