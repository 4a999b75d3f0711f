/*
 * Follows one play of a question from reset to departure: it counts crystals and arrivals at the
 * end point and decides when the game is won. A win runs through timed steps, from GameEnd over
 * the closing animation to the result panel, whose coroutine handles lie in endSequence_ so that a
 * reset can stop them. Sending the play or the difficulty keeps its finish callback in a member,
 * where a retry from the network popup finds it again. isGameEnd links the parts: it blocks late
 * input, and the star count, the trial's status and the difficulty text depend on it.
 */
#include "progression/StageResult.h"

#include "collab/GameSocket.h"
#include "collab/MultiplayerManager.h"
#include "config/GameConfig.h"
#include "core/AnimationType.h"
#include "model/GameDataCtx.h"
#include "core/PlayerController.h"
#include "core/StageMapManager.h"
#include "core/StarConditionManager.h"
#include "core/StarGoals.h"
#include "editor/CommandManager.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "net/APICallHandler.h"
#include "progression/LCStageInfo.h"
#include "progression/ResultPanel.h"
#include "progression/TeacherQuestionResult.h"
#include "shell/AlertPopupFactory.h"
#include "shell/AudioManager.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "storage/GameUtil.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"
#include "tutorial/InGameTutorial.h"

using engine::NextFrame;
using engine::Ref;
using engine::Singleton;
using engine::Task;
using engine::WaitForSeconds;
using ErrorType = AccountManager::ErrorType;

namespace {

AccountManager* Account() { return Singleton<AccountManager>::Instance(); }

bool IsLearningCentre() { return GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter; }

void Track(const std::string& tracker) {
    if (auto* log = Singleton<PLLogManager>::Instance()) log->LogEvent(tracker);
}

MicroBehaviourManager* MicroBehaviour() { return Singleton<MicroBehaviourManager>::Instance(); }

void StartEndEvent(MicroBehaviourEnum::StartEndStatus status) {
    MicroBehaviourManager* mb = MicroBehaviour();
    CommandManager* cm = CommandManager::instance;
    if (!mb || !cm) return;
    // The answers live in this function's frame, so the pointers passed on are good only during
    // the call.
    CommandManager::PanelAnswers answers = cm->GetAllAnswers();
    mb->AddStartEndGameLog(status, &answers.main, &answers.functionOne, &answers.functionTwo);
}

void PlayAnimation(const Ref<engine::Animator>& animator, const std::string& state) {
    if (animator) animator->Play(state);
}

template <class T>
const Ref<T>* At(const std::vector<Ref<T>>& list, size_t index) {
    // A non-null result says that the slot exists, not that the Ref in it is set.
    return index < list.size() ? &list[index] : nullptr;
}

}  // namespace

void StageResult::Awake() { instance = this; }

void StageResult::OnDestroy() {
    // If another StageResult has already registered itself in Awake, its pointer must survive the
    // end of this one.
    if (instance == this) instance = nullptr;
}

void StageResult::Update() {
    if (!isPaused && continueRunningTime) timeSpent += engine::Time::deltaTime();
}

// ---------------------------------------------------------------------------------------------
// The attempt

void StageResult::InitStageResult() {
    // A restart in the same scene: nothing of the last play's end may still be on its way.
    for (engine::TaskHandle& task : endSequence_) task.Stop();
    endSequence_.clear();
    // This has to come before the bar is set to 0 below, because a fill still running would write
    // its own value over the zero on a later frame.
    StopEnergyFill();

    isGameEnd = false;
    timeSpent = 0;
    continueRunningTime = true;
    totalStars = 0;
    playerReachEndPoint = 0;
    leaveRoomOpen = false;
    SetEnergyBarFill(0);
    // The map's total is kept through a reset; only the collected count returns to zero.
    SetEnergyBarText("0/" + std::to_string(totalStarsInMap));
    if (resultPanel) {
        // The panel itself is prepared by its own start and by InitGame (each reset records one
        // difficulty change).
        if (resultPanel->areaValue) {
            auto* language = Singleton<LanguageManager>::Instance();
            AccountManager* account = Account();
            resultPanel->areaValue->text = (language ? language->GetWord(WordKeys::Mission) : std::string(WordKeys::Mission)) + " " +
                                           std::to_string(account ? account->ChosenStageNum() : 0);
        }
    }
    SetCorrectEndPanel();
}

void StageResult::SetCorrectEndPanel() {
    if (GameDataCtx::isSinglePlayer) {
        if (auto* panel = At(resultPanels, 1)) SetActive(*panel, false);
    } else {
        if (auto* panel = At(resultPanels, 0)) SetActive(*panel, false);
        if (auto* panel = At(resultPanels, 1)) SetActive(*panel, true);
    }
}

// totalStarsInMap adds up over calls, while totalNumberOfGoodCrystal holds just the last count. A
// sum of zero hides the bar, as there is nothing to fill it with.
void StageResult::SetTotalNumberOfGoodCrystal(int goodCrystalCount) {
    totalNumberOfGoodCrystal = goodCrystalCount;
    totalStarsInMap += goodCrystalCount;
    if (totalStarsInMap == 0) {
        SetActive(energyBarBase, false);
    } else {
        SetActive(energyBarBase, true);
        SetEnergyBarText("0/" + std::to_string(totalStarsInMap));
    }
}

void StageResult::AddStarCollect() {
    ++totalStars;
    // Finished fills are dropped here so the list does not grow with each crystal; those still
    // running stay reachable for StopEnergyFill.
    std::erase_if(energyFills_, [](const engine::TaskHandle& h) { return h.done(); });
    energyFills_.push_back(StartCoroutine(addEnergyBarValue()));
}

Task StageResult::addEnergyBarValue() {
    float running = EnergyBarFill();
    // Two of five crystals give a target of 0.4. A map without crystals takes 1, which also avoids
    // a division by zero.
    float target = totalStarsInMap > 0 ? static_cast<float>(totalStars) / static_cast<float>(totalStarsInMap) : 1.0f;
    QVLOG_Normal("totalStars :: " + std::to_string(totalStars) + "   totalStarsInMap :: " +
                     std::to_string(totalStarsInMap),
                 Log::Category::General);
    // The bar rises by 0.05 a frame and may end just past the target: from 0 towards one of three
    // (0.333) it takes seven steps and stops at about 0.35. The text changes only after the loop,
    // with the counts as they are by then.
    while (running < target) {
        running += 0.05f;
        co_await NextFrame();
        SetEnergyBarFill(running);
    }
    SetEnergyBarText(std::to_string(totalStars) + "/" + std::to_string(totalStarsInMap));
}

// In single-player play the first arrival wins. In collaboration each arrival is counted and the
// game ends when the count equals the number of users in the room: with three users, the first two
// arrivals return early and the third ends it. Arrivals after the end are ignored, so the end
// sequence is not started twice.
void StageResult::EndPointReached() {
    if (isGameEnd) return;
    ++playerReachEndPoint;
    QVLOG_Normal("reach end point::" + std::to_string(playerReachEndPoint), Log::Category::General);
    if (GameDataCtx::isSinglePlayer) {
        // This must be set before the trial is saved below, because GetResultStarCount returns 0
        // as long as the game has not ended.
        isGameEnd = true;
        if (auto* audio = Singleton<AudioManager>::Instance()) audio->PlayWinningAnimation();
        if (CommandManager* commands = CommandManager::instance)
            commands->SaveCommandToList(TrialScore{GetResultStarCount(), totalStars, GetTimeSpent()});
    } else {
        auto* socket = Singleton<GameSocket>::Instance();
        if (!socket || playerReachEndPoint != socket->GetUserInRoomCount()) return;
        if (auto* audio = Singleton<AudioManager>::Instance()) audio->PlayWinningAnimation();
        isGameEnd = true;
    }
    endSequence_.push_back(StartCoroutine(GameEndAfterDelay()));
}

Task StageResult::GameEndAfterDelay() {
    co_await WaitForSeconds(kGameEndDelay);
    GameEnd();
}

void StageResult::EndPointLeave() {
    --playerReachEndPoint;
    QVLOG_Normal("leave end point::" + std::to_string(playerReachEndPoint), Log::Category::General);
    // A leave can arrive after the count was reset, for instance by RestartStarCollect; without
    // this clamp the count would stand at -1 and the next arrival would bring it only to 0.
    if (playerReachEndPoint < 0) playerReachEndPoint = 0;
}

void StageResult::StopEnergyFill() {
    for (engine::TaskHandle& fill : energyFills_) fill.Stop();
    energyFills_.clear();
    // The delayed loading canvas is stopped along with the fills, so a reset cannot be followed by
    // a canvas from an earlier send.
    delayedLoadingCanvas_.Stop();
}

// Clears just the counts and the bar. Unlike InitStageResult it leaves timeSpent, isGameEnd and
// the scheduled end steps as they are.
void StageResult::RestartStarCollect() {
    totalStars = 0;
    playerReachEndPoint = 0;
    SetEnergyBarFill(0);
    SetEnergyBarText("0/" + std::to_string(totalStarsInMap));
}

// Yields 0 before the end of the game or when either manager is missing, so a play that is left
// early is saved with no stars. Otherwise the star conditions judge the number of commands, the
// crystals, the loops and ifs used and the two function counts.
int StageResult::GetResultStarCount() const {
    if (!isGameEnd) return 0;
    CommandManager* commands = CommandManager::instance;
    StarConditionManager* stars = StarConditionManager::instance;
    if (!commands || !stars) return 0;
    return stars->CheckResultStarCondition(commands->entireListCommandCount, totalStars,
                                           commands->GetLoopConditionList(), commands->GetIfConditionList(),
                                           commands->GetFunctionOneCount(), commands->GetFunctionTwoCount());
}

// ---------------------------------------------------------------------------------------------
// The end of the game

const std::vector<Ref<PlayerController>>& StageResult::Robots() const {
    if (!playerControllers.empty() || !CommandManager::instance) return playerControllers;
    return CommandManager::instance->playerControllers;
}

// Stops the clock, which has kept running through the end delay, then continues in one of three
// ways. Collaboration starts the animation after a pause, the learning centre goes straight to
// GetNextStageInfo, and other single-player modes send the play first and reach GetNextStageInfo
// through the finish callback.
void StageResult::GameEnd() {
    StartEndEvent(MicroBehaviourEnum::StartEndStatus::WinGame);
    continueRunningTime = false;
    if (CommandManager* commands = CommandManager::instance) {
        if (GameDataCtx::isSinglePlayer) commands->WinAndStopSimulation();
        else commands->StopRunningSimulation(false);
    }
    for (const Ref<PlayerController>& robot : Robots())
        if (robot) robot->PlayAnimationByIdx(static_cast<int>(AnimationType::Win));

    if (!GameDataCtx::isSinglePlayer) {
        endSequence_.push_back(StartCoroutine(StartEndGameAnimationAfter(kCollaborativeAnimationDelay)));
        return;
    }
    if (IsLearningCentre()) {
        // The play is sent when the child leaves the result panel, with the difficulty.
        GetNextStageInfo();
        return;
    }
    // The answer may arrive after this component is gone, so the callback holds a Ref and tests it
    // instead of using a bare this.
    Ref<StageResult> self(this);
    SendEntireTrialsToServer(true, [self] {
        if (self) self->GetNextStageInfo();
    });
}

Task StageResult::StartEndGameAnimationAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    StartEndGameAnimation();
}

// Only the learning centre looks up a following question here. When there is none, the result
// panel's stage details are not touched, and the closing animation starts in either case.
void StageResult::GetNextStageInfo() {
    if (IsLearningCentre()) {
        if (AccountManager* account = Account()) {
            auto stage = LCStageCatalogue::GetStageDetails(account->ChosenLevelId(), account->ChosenChapterId());
            auto next = stage ? stage->GetNextQuestionByCurrentId(account->ChosenStageId()) : std::nullopt;
            if (stage && next && resultPanel) resultPanel->SetStageMapDetailPanel(*next);
        }
    }
    HideLoadingCanvas();
    QVLOG_Normal("finish getting next stage info", Log::Category::General);
    StartEndGameAnimation();
}

void StageResult::StartEndGameAnimation() {
    HideUICanvas();
    if (GameDataCtx::isSinglePlayer) {
        if (cameraAnimator) {
            cameraAnimator->SetEnabled(true);
            cameraAnimator->Play("Win_Camera_1");
        }
        AccountManager* account = Account();
        // Level key 1 uses the first planet and crystal; other levels, and a missing account, use
        // the second.
        bool levelOne = account && account->ChosenLevelKey() == 1;
        size_t which = levelOne ? 0 : 1;
        if (auto* planet = At(planetEffects, which)) PlayAnimation(*planet, "ClearPlanet_1");
        if (auto* crystal = At(bigCrystalAnimators, which))
            PlayAnimation(*crystal, levelOne ? "BigCrystal_WInGame" : "BigCrystal_WInGame2");
    }
    SetActive(rocketAnimation, true);
    // The absence of a room is the text "null", not an empty string. With a room the panel's
    // buttons are hidden, and OnTeacherAssignedQuestions brings them back once no question is
    // left.
    if (AccountManager* account = Account(); account && account->RoomId() != "null" && resultPanel)
        resultPanel->SetButtonsActive(false);
    float delay = GameDataCtx::isSinglePlayer ? kSinglePlayerResultDelay : kCollaborativeResultDelay;
    endSequence_.push_back(StartCoroutine(ShowResultPanelAfter(delay)));
}

Task StageResult::ShowResultPanelAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    ShowResultPanel(true);
}

void StageResult::HideUICanvas() { SetActive(UICanvas, false); }

// The flag matters in collaboration only, where it decides whether the socket is told of the
// completed simulation; single-player play returns before it is looked at.
void StageResult::ShowResultPanel(bool isSendSimulationSuccess) {
    AccountManager* account = Account();
    QVLOG_Normal("room id : " + (account ? account->RoomId() : std::string("null")), Log::Category::General);
    if (GameDataCtx::isSinglePlayer) {
        SetSinglePlayerPanel();
        if (resultPanel) resultPanel->OpenResultPanel();
        return;
    }
    SetActive(resultPanelParent, true);
    ShowStarInPanel();
    if (isSendSimulationSuccess)
        if (auto* socket = Singleton<GameSocket>::Instance()) socket->CompleteSimulationSuccess();
}

void StageResult::SetSinglePlayerPanel() {
    if (!resultPanel) return;
    CommandManager* commands = CommandManager::instance;
    resultPanel->SetCrystalsAndSteps(std::to_string(totalStars) + "/" + std::to_string(totalStarsInMap),
                                     std::to_string(commands ? commands->entireListCommandCount : 0));
    const int stars = GetResultStarCount();
    resultPanel->SetStarsCount(stars);
    resultPanel->ShowCrystals(totalStarsInMap > 0);
    if (StarGoals* goals = StarGoals::instance; goals && commands) {
        StarConditionCounts counts;
        counts.numberOfCommands = commands->entireListCommandCount;
        counts.numberOfCrystals = totalStars;
        // Only the entries are handed over; the keys of both condition lists are dropped.
        for (const auto& [key, entry] : commands->GetLoopConditionList()) counts.loopConditions.push_back(entry);
        for (const auto& [key, entry] : commands->GetIfConditionList()) counts.ifConditions.push_back(entry);
        counts.function1Count = commands->GetFunctionOneCount();
        counts.function2Count = commands->GetFunctionTwoCount();
        goals->ShowResult(stars, counts);
    }
}

void StageResult::ShowStarInPanel() { endSequence_.push_back(StartCoroutine(ShowStarInPanelSequence())); }

// Reveals stars one after another by crystals alone, without the star conditions that the
// single-player panel uses. With three crystals in the map, none collected shows one star, one or
// two show two, and three show all three; a map without crystals shows all three.
Task StageResult::ShowStarInPanelSequence() {
    co_await WaitForSeconds(kFirstStarDelay);
    if (auto* star = At(starsInResultPanel, 0)) SetActive(*star, true);
    bool second = totalStarsInMap == 0 || totalStars >= 1;
    bool third = totalStarsInMap == 0 || (totalStars >= 1 && totalStars >= totalStarsInMap);
    if (!second) co_return;
    co_await WaitForSeconds(kNextStarDelay);
    if (auto* star = At(starsInResultPanel, 1)) SetActive(*star, true);
    if (!third) co_return;
    co_await WaitForSeconds(kNextStarDelay);
    if (auto* star = At(starsInResultPanel, 2)) SetActive(*star, true);
}

// ---------------------------------------------------------------------------------------------
// Collaboration

void StageResult::SendCommandsToServer() {
    CommandManager* commands = CommandManager::instance;
    if (!commands) return;
    // Only the main panel's answer is sent, and without an account the stage id goes out as 0.
    answerJson = commands->GetAnswerJSON(Panel::MainPanel);
    AccountManager* account = Account();
    if (auto* socket = Singleton<GameSocket>::Instance())
        socket->SendCommandToServer(account ? account->ChosenStageId() : 0, GetTimeSpent(), answerJson);
}

// Reuses the leave panel for a lost partner. With the resume button hidden, the panel no longer
// offers a way back into the game. After the end, or in single-player play, a disconnection
// changes nothing.
void StageResult::UserDisconnected() {
    if (GameDataCtx::isSinglePlayer || isGameEnd) return;
    leaveRoomOpen = true;
    if (CommandManager* commands = CommandManager::instance) {
        if (commands->tryAgainButton) commands->tryAgainButton->SetActive(false);
    }
    if (MultiplayerManager* collab = MultiplayerManager::instance)
        if (collab->waitingForOthersPanel) collab->waitingForOthersPanel->SetActive(false);
    SetActive(leaveRoomPanel, true);
    if (leaveRoomPanelText) leaveRoomPanelText->text = UserDisconnectedText;
    SetActive(resumeButton, false);
}

// ---------------------------------------------------------------------------------------------
// Sending the play and the difficulty

std::string StageResult::GetSelectedDifficultyString(bool isGameCompleted) const {
    return resultPanel ? resultPanel->GetSelectedDifficultyString(isGameCompleted) : DifficultyString_Unknown;
}

// Takes a snapshot of the play as it stands now. isGameEnd goes into both the trial and the choice
// of the difficulty text, and a missing account or command manager is replaced by zero ids or an
// empty set of trials.
EntireTrial StageResult::BuildEntireTrial() const {
    AccountManager* account = Account();
    CommandManager* commands = CommandManager::instance;
    std::string trialsJson = commands ? commands->resultTrials.ToJsonText() : ResultTrialsJSON{}.ToJsonText();
    return EntireTrial::Make(account ? account->UserId() : 0, account ? account->ChosenStageId() : 0, isGameEnd,
                             std::move(trialsJson), GetSelectedDifficultyString(isGameEnd));
}

void StageResult::SendEntireTrialsToServer(bool isDelay, Callback onFinished) {
    isDelayLoadingCanvas = isDelay;
    // The callback is stored rather than passed along, so that each retry can reach it.
    sendEntireTrialsFinishedAction = std::move(onFinished);
    // The learning centre's question status is updated here and not in the recursive part, so
    // retries do not repeat it.
    if (isGameEnd && IsLearningCentre()) {
        AccountManager* account = Account();
        CommandManager* commands = CommandManager::instance;
        if (account)
            LCStageCatalogue::UpdateQuestionStatusAfterCompletedQuestion(
                account->ChosenLevelId(), account->ChosenChapterId(), account->ChosenStageId(),
                commands ? commands->resultTrials.GetMaxStarCollected() : 0);
    }
    SendEntireTrialsToServerRecursive();
}

// Performs one attempt and is called again by the popup's retry. With a delay asked for, the
// loading canvas appears only if the answer takes longer than the tolerated period, so a quick
// answer shows none.
void StageResult::SendEntireTrialsToServerRecursive() {
    delayedLoadingCanvas_.Stop();
    if (isDelayLoadingCanvas) delayedLoadingCanvas_ = StartCoroutine(ShowLoadingCanvasAfter(SendEntireTrialsToleratePeriod));
    else ShowLoadingCanvas();

    // Built anew on each attempt, so a retry carries the difficulty selected by then.
    EntireTrial entireTrial = BuildEntireTrial();
    AccountManager* account = Account();
    Ref<StageResult> self(this);
    if (account && !account->HasGameServer()) {
        QVLOG_Normal("SendEntireTrialsToServer : not sent and not kept, this entry has no game server (question " +
                         std::to_string(entireTrial.question_id) + " , " + entireTrial.status + " , " +
                         entireTrial.difficulty + ")",
                     Log::Category::Network);
        FinishWithoutServer(sendEntireTrialsFinishedAction);
        return;
    }
    auto onSuccess = [self] {
        if (!self) return;
        self->delayedLoadingCanvas_.Stop();
        self->HideLoadingCanvas();
        if (self->sendEntireTrialsFinishedAction) {
            // The call runs on a copy because the callback may start another send, which would
            // replace the stored function while it is still running.
            Callback finished = self->sendEntireTrialsFinishedAction;
            finished();
        }
    };
    auto onFailure = [self, entireTrial](ErrorType type) {
        if (!self) return;
        self->delayedLoadingCanvas_.Stop();
        self->HideLoadingCanvas();
        // For these two types the sequence ends here: no popup appears and the finish callback is
        // not run.
        if (type == ErrorType::None || type == ErrorType::OtherDeviceLoggedIn) return;
        // A retry follows a visible error, so from now on the canvas is shown at once instead of
        // after the tolerated period.
        self->isDelayLoadingCanvas = false;
        // The learning centre goes on once the play is queued for a later synchronisation; a play
        // that could not be queued is offered for sending again, as anywhere else.
        auto* api = IsLearningCentre() ? Singleton<APICallHandler>::Instance() : nullptr;
        if (api && api->AddEntireTrialLog(entireTrial)) {
            if (self->sendEntireTrialsFinishedAction) {
                Callback finished = self->sendEntireTrialsFinishedAction;
                finished();
            }
            return;
        }
        self->ShowNetworkErrorPopup([self] {
            if (self) self->SendEntireTrialsToServerRecursive();
        });
    };
    // A missing account takes the same path as a network failure, so the play is still queued or
    // offered for sending again.
    if (!account) {
        onFailure(ErrorType::NetworkError);
        return;
    }
    account->SendResultToServer(entireTrial, onSuccess, onFailure);
}

Task StageResult::ShowLoadingCanvasAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    ShowLoadingCanvas();
}

void StageResult::SendDifficultyToServer(Callback onFinished) {
    sendDifficultyFinishedAction = std::move(onFinished);
    SendDifficultyToServerRecursive();
}

// Follows the same pattern as sending the play, but the canvas appears at once and a failure is
// not queued, only offered for another try.
void StageResult::SendDifficultyToServerRecursive() {
    AccountManager* account = Account();
    if (account && !account->HasGameServer()) {
        QVLOG_Normal("SendDifficultyToServer : not sent, this entry has no game server (" +
                         GetSelectedDifficultyString(isGameEnd) + ")",
                     Log::Category::Network);
        FinishWithoutServer(sendDifficultyFinishedAction);
        return;
    }
    ShowLoadingCanvas();
    Ref<StageResult> self(this);
    auto onSuccess = [self] {
        if (!self) return;
        self->HideLoadingCanvas();
        if (self->sendDifficultyFinishedAction) {
            Callback finished = self->sendDifficultyFinishedAction;
            finished();
        }
    };
    auto onFailure = [self](ErrorType type) {
        if (!self) return;
        self->HideLoadingCanvas();
        if (type == ErrorType::None || type == ErrorType::OtherDeviceLoggedIn) return;
        self->ShowNetworkErrorPopup([self] {
            if (self) self->SendDifficultyToServerRecursive();
        });
    };
    if (!account) {
        onFailure(ErrorType::NetworkError);
        return;
    }
    account->SendDifficultyToServer(account->ResultId(), GetSelectedDifficultyString(isGameEnd), onSuccess, onFailure);
}

// Lets the flow continue as after a successful send. The callback arrives by value, so the member
// it came from may be replaced while it runs.
void StageResult::FinishWithoutServer(Callback finished) {
    delayedLoadingCanvas_.Stop();
    HideLoadingCanvas();
    if (finished) finished();
}

void StageResult::ShowNetworkErrorPopup(Callback retry) { AlertPopupFactory::ShowNetworkError(std::move(retry)); }

void StageResult::ShowLoadingCanvas() { GameUtil::ShowLoadingCanvas(); }

void StageResult::HideLoadingCanvas() { GameUtil::HideLoadingCanvas(); }

// ---------------------------------------------------------------------------------------------
// Pause / leave panel, in-game reset, leaving

void StageResult::OpenLeaveRoomPanel() {
    // Once the game is won the end sequence is under way, and pausing would lay this panel over
    // it.
    if (isGameEnd) return;
    Track("tap_game_pause");
    if (CommandManager* commands = CommandManager::instance) commands->StopCommandPauseButton();
    leaveRoomOpen = true;
    SetActive(leaveRoomPanel, true);
    if (MicroBehaviourManager* mb = MicroBehaviour()) mb->AddGeneralActionLog(MicroBehaviourEnum::InGameActionType::Pause);
}

void StageResult::CloseLeaveRoomPanel() {
    Track("tap_game_resume");
    leaveRoomOpen = false;
    SetActive(leaveRoomPanel, false);
    if (MicroBehaviourManager* mb = MicroBehaviour()) mb->AddGeneralActionLog(MicroBehaviourEnum::InGameActionType::Resume);
}

void StageResult::LeaveGameButton() {
    StartEndEvent(MicroBehaviourEnum::StartEndStatus::LeaveGame);
    Track("tap_game_quit");
    // The trial is saved before the send, since BuildEntireTrial turns the command manager's
    // trials into text as soon as sending starts. The return to the menu waits for the finish
    // callback, so a failed send with its popup keeps the player here until a retry gets through.
    if (CommandManager* commands = CommandManager::instance)
        commands->SaveCommandToList(TrialScore{GetResultStarCount(), totalStars, GetTimeSpent()});
    Ref<StageResult> self(this);
    SendEntireTrialsToServer(false, [self] {
        if (self) self->BackToMainMenu();
    });
}

// Empties the program and puts the scene back for another try within the same attempt; timeSpent
// is not touched. After a win it does nothing.
void StageResult::RestartButton() {
    if (isGameEnd) return;
    CommandManager* commands = CommandManager::instance;
    if (commands) {
        commands->StopRunningSimulation(true);
        commands->RemoveAllCommandsFromMain();
        commands->ShowMainPanel();
    }
    SetActive(resultPanelParent, false);
    SetActive(UICanvas, true);
    SetActive(rocketAnimation, false);
    StageMapManager* map = StageMapManager::instance;
    if (map) {
        SetActive(map->tilesParent, true);
        // The preset commands must be added after the main panel was emptied above, or they would
        // be removed with the rest.
        map->ShowAndAddPresetCommands();
    }
    SetActive(stopButton, false);

    const auto& robots = Robots();
    for (size_t i = 0; i < robots.size(); ++i) {
        // In single-player play only the first robot is brought back; the others keep their state.
        if (GameDataCtx::isSinglePlayer && i > 0) break;
        if (!robots[i]) continue;
        robots[i]->gameObject()->SetActive(true);
        robots[i]->PlayAnimationByIdx(static_cast<int>(AnimationType::Idle));
    }
    for (const auto& star : starsInResultPanel) SetActive(star, false);

    if (GameDataCtx::isShowTutorial) {
        AccountManager* account = Account();
        // Without an account the key is -1, which matches neither pair below, so the tutorial is
        // not advanced.
        int levelKey = account ? account->ChosenLevelKey() : -1;
        int question = account ? account->ChosenStageId() : 0;
        bool handOver = (levelKey == 1 && question == 87) || (levelKey == 2 && question == 157);
        InGameTutorial* tutorial = InGameTutorial::instance;
        if (handOver && tutorial && tutorial->levelOneStageThreeTutorialState == 2) tutorial->UpdateTutorialState();
    }

    Track("tap_game_reset");
    if (MicroBehaviourManager* mb = MicroBehaviour(); mb && commands) {
        // Read after the clearing and the presets, so the log records the panels as the reset left
        // them.
        CommandManager::PanelAnswers answers = commands->GetAllAnswers();
        mb->AddResetPanelLog(&answers.main, &answers.functionOne, &answers.functionTwo);
    }
}

// Clears the result view and the saved game, then picks the scene by mode: any mode but ZUDA goes
// to the learning centre's levels, whatever the number of players. In ZUDA, single-player play
// returns to the chapter map, and collaboration leaves the room before loading the level map.
void StageResult::BackToMainMenu() {
    SetActive(resultPanelParent, false);
    SetActive(rocketAnimation, false);
    AccountManager* account = Account();
    if (account) account->SetDisconnectedStatus(0);
    if (StageMapManager* map = StageMapManager::instance) map->ActiveBase(false);
    if (GeneralLoadingScreen* loading = GeneralLoadingScreen::instance) loading->ShowLoadingScreen();
    auto* socket = Singleton<GameSocket>::Instance();
    if (socket) socket->ResetSavedGameJson();
    if (GameConfig::GameMode() != GameConfigEnum::GameMode::ZUDA) {
        engine::SceneManager::LoadScene("LearningCenterLevel");
    } else if (GameDataCtx::isSinglePlayer) {
        engine::SceneManager::LoadScene("StageMap");
    } else {
        if (socket) socket->LeaveRoom();
        engine::SceneManager::LoadScene("LevelMap");
    }
}

// ---------------------------------------------------------------------------------------------
// Teacher's next question

void StageResult::GetTeacherAssignedQuestions() {
    AccountManager* account = Account();
    if (!account) return;
    Ref<StageResult> self(this);
    account->GetTeacherAssignedQuestions(
        account->RoomId(),
        [self](const std::string& text) {
            if (self) self->OnTeacherAssignedQuestions(text);
        },
        [](ErrorType) {});
}

// Walks the teacher's list to the first question that is not over; with is_overed values of 1, 1
// and 0 the third is taken. It loads the game at once if marked for auto start, otherwise the
// players stay here. Text that cannot be read counts as an empty list.
void StageResult::OnTeacherAssignedQuestions(const std::string& responseText) {
    TeacherQuestionResult list = TeacherQuestionResult::FromJsonText(responseText).value_or(TeacherQuestionResult{});
    AccountManager* account = Account();
    auto* socket = Singleton<GameSocket>::Instance();
    std::string groupUniqueId;
    for (const TeacherQuestionsJSON& entry : list.result) {
        QVLOG_Normal("group_unique_id : " + entry.group_unique_id + " , filename_ref : " + entry.filename_ref +
                         " , is_overed : " + std::to_string(entry.is_overed),
                     Log::Category::General);
        // Set for finished questions too, so when all are over the account is left with the last
        // one in the list.
        if (account) account->SetChosenStageId(entry.question_id);
        groupUniqueId = entry.group_unique_id;
        if (entry.is_overed == 1) continue;
        if (socket) socket->UpdateWebPortalQuestion(groupUniqueId);
        if (entry.is_auto_start == 1) engine::SceneManager::LoadScene("GameScene");
        else QVLOG_Normal("wait for teacher to start, pop new panel", Log::Category::General);
        return;
    }
    // Reached only when no open question was found. The portal then gets the group id of the last
    // entry, or an empty one for an empty list.
    if (socket) socket->UpdateWebPortalQuestion(groupUniqueId);
    SetActive(collaborationEndButton, true);
    if (resultPanel) resultPanel->SetButtonsActive(true);
}

// ---------------------------------------------------------------------------------------------
// Energy bar

void StageResult::SetEnergyBarText(const std::string& text) {
    if (energyBarPercentageText) energyBarPercentageText->text = text;
}

// barFill_ mirrors the last value set, so the fill coroutine still advances and ends when there is
// no bar image to read from.
float StageResult::EnergyBarFill() const { return energyBar ? energyBar->fillAmount() : barFill_; }

void StageResult::SetEnergyBarFill(float value) {
    barFill_ = value;
    if (energyBar) energyBar->SetFillAmount(value);
}
