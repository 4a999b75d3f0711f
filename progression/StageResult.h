#pragma once

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "net/AccountManager.h"
#include "model/EntireTrial.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class PlayerController;
class ResultPanel;

// The score of the current attempt of a stage: crystals collected, robots on their end flag,
// time spent; fills the crystal energy bar and decides the win. Then the end of the game: the
// win animations, the record of the whole play sent to the server, and the result screen. Also
// the pause / leave panel and the in-game reset. One per game scene.
class StageResult : public Quorvane::LogableMonoBahaviour {
public:
    using Callback = std::function<void()>;

    // The scene's instance; set when it wakes, cleared when it is destroyed.
    static inline StageResult* instance = nullptr;

    static constexpr float SendEntireTrialsToleratePeriod = 0.75f;
    static inline const std::string DifficultyString_Unknown = "unknown";
    static inline const std::string DifficultyString_Easy = "easy";
    static inline const std::string DifficultyString_Normal = "normal";
    static inline const std::string DifficultyString_Hard = "hard";
    static inline const std::map<bool, std::string> sendEntireTrialsStatusDict = {
        {true, EntireTrial::StatusComplete}, {false, EntireTrial::StatusIncomplete}};
    static inline const std::string UserDisconnectedText = "A user disconnected..";

    // Timings of the end of a game, in seconds (not divided by the speed setting).
    static constexpr float kGameEndDelay = 0.5f;              // flag reached -> GameEnd
    static constexpr float kCollaborativeAnimationDelay = 0.75f;  // GameEnd -> end animation, collaborative
    static constexpr float kSinglePlayerResultDelay = 5.0f;    // end animation -> result panel
    static constexpr float kCollaborativeResultDelay = 1.0f;
    static constexpr float kFirstStarDelay = 1.25f;            // the scene's star row
    static constexpr float kNextStarDelay = 0.5f;

    int totalStars = 0;                // good crystals collected in the current attempt
    int totalStarsInMap = 0;           // good crystals the stage holds
    int totalNumberOfGoodCrystal = 0;  // good crystals in magic boxes (last value given)
    int playerReachEndPoint = 0;       // robots now standing on their end flag; never below 0
    bool isGameEnd = false;            // the stage has been won
    float timeSpent = 0;               // seconds of play since the scene (re)started
    bool isPaused = false;             // the app has lost focus
    bool continueRunningTime = true;   // the clock runs
    bool leaveRoomOpen = false;        // the pause / leave panel is open
    bool isDelayLoadingCanvas = false; // the current send shows its loading canvas only after a delay
    Callback sendEntireTrialsFinishedAction;
    Callback sendDifficultyFinishedAction;
    std::string answerJson;            // the main panel's answer last sent in collaborative play

    // Scene references (set by the scene; any may be missing).
    // The energy bar's base object, its fill and its text.
    engine::Ref<engine::GameObject> energyBarBase;
    engine::Ref<engine::Image> energyBar;
    engine::Ref<engine::Label> energyBarPercentageText;
    engine::Ref<engine::GameObject> UICanvas;  // the in-game interface
    engine::Ref<ResultPanel> resultPanel;
    engine::Ref<engine::GameObject> resultPanelParent;
    // Element 0: the single-player result panel; element 1: the collaboration result panel.
    std::vector<engine::Ref<engine::GameObject>> resultPanels;
    engine::Ref<engine::GameObject> collaborationEndButton;
    std::vector<engine::Ref<engine::GameObject>> starsInResultPanel;  // the scene's star row (three)
    engine::Ref<engine::GameObject> leaveRoomPanel;                   // the pause / leave panel
    engine::Ref<engine::Label> leaveRoomPanelText;
    engine::Ref<engine::GameObject> resumeButton;
    engine::Ref<engine::GameObject> stopButton;
    engine::Ref<engine::GameObject> rocketAnimation;
    engine::Ref<engine::Animator> cameraAnimator;
    // Element 0 for level key 1, element 1 for any other level.
    std::vector<engine::Ref<engine::Animator>> bigCrystalAnimators;
    std::vector<engine::Ref<engine::Animator>> planetEffects;
    // The scene's robots; the command manager's when the scene gives none.
    std::vector<engine::Ref<PlayerController>> playerControllers;

    void Awake() override;
    // The scene starts with a fresh attempt.
    void Start() override { InitStageResult(); }
    void OnDestroy() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override { isPaused = !hasFocus; }

    // Resets the attempt: not won, clock from 0 and running, no crystals, nobody on the flag,
    // the result panel prepared again, the end panel that fits the mode.
    void InitStageResult();
    void SetCorrectEndPanel();
    // Adds the good crystals of the magic boxes to those lying on the map.
    void SetTotalNumberOfGoodCrystal(int goodCrystalCount);
    // One more good crystal collected; the energy bar fills up to the new share.
    void AddStarCollect();
    // A robot entered / left its end flag. In single-player play the first arrival wins: the
    // attempt is recorded at once and the game ends 0.5 seconds later. In a room the game ends
    // when every player's robot stands on its flag.
    void EndPointReached();
    void EndPointLeave();
    // Stops the bar animation and a loading canvas that waits to be shown.
    void StopEnergyFill();
    // Back to no crystals and nobody on the flag, the bar empty.
    void RestartStarCollect();

    // The stars of the attempt: 0 unless the stage is won.
    int GetResultStarCount() const;
    // Play time in whole milliseconds.
    int GetTimeSpent() const { return static_cast<int>(timeSpent * 1000.0f); }
    int GetTotalStars() const { return totalStars; }
    bool GetIsGameEnd() const { return isGameEnd; }

    // The end of a won game: the clock stops, the run stops where it is, the robots celebrate,
    // the play is sent and the end animation leads to the result panel.
    void GameEnd();
    // Learning centre: the question after this one; then the end animation.
    void GetNextStageInfo();
    void StartEndGameAnimation();
    void HideUICanvas();
    void ShowResultPanel(bool isSendSimulationSuccess);
    void SetSinglePlayerPanel();
    // The scene's star row: one star, a second for any crystal, a third for all of them.
    void ShowStarInPanel();

    // Collaborative run: hands the main panel's program to the room.
    void SendCommandsToServer();
    // A collaborator left the room.
    void UserDisconnected();

    // The record of the whole play as it stands now.
    EntireTrial BuildEntireTrial() const;
    std::string GetSelectedDifficultyString(bool isGameCompleted) const;
    void SendEntireTrialsToServer(bool isDelayLoadingCanvas, Callback onFinished);
    void SendDifficultyToServer(Callback onFinished);
    // The connection-failed popup whose only button retries.
    void ShowNetworkErrorPopup(Callback retry);

    // Controls of the game scene.
    void OpenLeaveRoomPanel();
    void CloseLeaveRoomPanel();
    void RestartButton();  // the in-game reset
    void LeaveGameButton();
    void GetTeacherAssignedQuestions();
    // Teacher's list: plays the first question not yet over, or ends on the collaboration end button.
    void OnTeacherAssignedQuestions(const std::string& responseText);
    void BackToMainMenu();

    // The screen-covering overlay that blocks input while the server is asked.
    void ShowLoadingCanvas();
    void HideLoadingCanvas();

private:
    engine::Task addEnergyBarValue();
    engine::Task GameEndAfterDelay();
    engine::Task StartEndGameAnimationAfter(float seconds);
    engine::Task ShowResultPanelAfter(float seconds);
    engine::Task ShowLoadingCanvasAfter(float seconds);
    engine::Task ShowStarInPanelSequence();
    void SendEntireTrialsToServerRecursive();
    void SendDifficultyToServerRecursive();
    // Goes on after a send that this entry does not offer (no game server).
    void FinishWithoutServer(Callback finished);
    void SetEnergyBarText(const std::string& text);
    float EnergyBarFill() const;
    void SetEnergyBarFill(float value);
    const std::vector<engine::Ref<PlayerController>>& Robots() const;

    float barFill_ = 0;  // the running fill when the scene has no bar
    std::vector<engine::TaskHandle> energyFills_;
    engine::TaskHandle delayedLoadingCanvas_;
    std::vector<engine::TaskHandle> endSequence_;  // game end, end animation, result panel, star row
};
