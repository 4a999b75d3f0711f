/*
 * Drives the stage result through whole plays in simulated time and checks what the player sees,
 * what is recorded and what is sent. A typical test sets the global mode and the scripted replies
 * first, builds the scene, lays out a program, wins or leaves, and then runs the engine until the
 * expected moment. The win records the attempt, GameEnd follows half a second later and sends the
 * play, and the answer to that send releases the end animation and the result panel. Mode flags,
 * account and socket are shared state, so tests that loop over several cases set or clear them
 * again before each round.
 */
#include "ResultFixture.h"

#include "collab/GameSocket.h"
#include "engine/Time.h"
#include "net/APICallHandler.h"
#include "shell/AlertPopupViewControllerBase.h"
#include "shell/AudioManager.h"

namespace result_test {
namespace {

// Adds nothing to the fixture; it gives the suite its own name and serves as the base for the
// variants below that swap the account or add parameters.
class StageResultTest : public ResultTest {};

// ---- clock and energy bar ----

TEST_F(StageResultTest, ClockRunsUntilTheGameEndsAndStandsStillWithoutFocus) {
    BuildScene(2);
    Run(1.0f);
    // timeSpent counts seconds while GetTimeSpent() returns milliseconds, so 1.0 s plus 0.5 s with
    // the focus back reads as 1500. The unfocused second in between must add nothing.
    EXPECT_NEAR(result->timeSpent, 1.0f, 0.02f);
    result->OnApplicationFocus(false);
    Run(1.0f);
    EXPECT_NEAR(result->timeSpent, 1.0f, 0.02f);
    result->OnApplicationFocus(true);
    Run(0.5f);
    EXPECT_NEAR(result->GetTimeSpent(), 1500, 20);

    SetProgram("F");
    Win();
    // The two runs bracket the half second between flag and GameEnd: at 0.45 s the clock must
    // still run, at 0.55 s it must have stopped.
    Run(0.45f);
    EXPECT_TRUE(result->continueRunningTime);
    Run(0.1f);  // GameEnd 0.5 s after the flag
    EXPECT_FALSE(result->continueRunningTime);
    int stopped = result->GetTimeSpent();
    Run(2.0f);
    EXPECT_EQ(result->GetTimeSpent(), stopped);
}

// The same through the application: the window losing the focus stops the clock.
TEST_F(StageResultTest, ApplicationLosingTheFocusStopsTheStageClock) {
    BuildScene(2);
    Run(1.0f);
    // Goes through the application instead of calling the handler, so the forwarding of focus
    // changes is covered too. Two unfocused seconds leave the clock at 1000 ms.
    engine::Application::SetFocus(false);
    Run(2.0f);
    EXPECT_TRUE(result->isPaused);
    EXPECT_NEAR(result->GetTimeSpent(), 1000, 20);
    engine::Application::SetFocus(true);
    Run(0.5f);
    EXPECT_FALSE(result->isPaused);
    EXPECT_NEAR(result->GetTimeSpent(), 1500, 20);
}

TEST_F(StageResultTest, EnergyBarFillsStepByStepToTheShareCollected) {
    BuildScene(4);
    auto* fill = result->energyBar.get();
    EXPECT_EQ(result->energyBarPercentageText->text, "0/4");
    result->AddStarCollect();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);  // it moves a frame later
    engine::Engine::Frame();
    // The fill moves by 0.05 per step. One star of four is a share of 0.25, so the bar needs five
    // steps to get there.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.05f);
    Run(0.5f);
    // The range is one step wide: the bar must reach 0.25 but may not go a full further step to
    // 0.30.
    EXPECT_GE(fill->fillAmount(), 0.25f);
    EXPECT_LT(fill->fillAmount(), 0.30f);
    EXPECT_EQ(result->energyBarPercentageText->text, "1/4");

    // The second star moves the target to 0.5, and a single frame leaves the fill on its way
    // there. Only then does stopping it show something: without the stop the next half second
    // would move the bar.
    result->AddStarCollect();
    engine::Engine::Frame();
    result->StopEnergyFill();  // a reset stops the bar where it is
    float stopped = fill->fillAmount();
    Run(0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), stopped);
    result->RestartStarCollect();
    EXPECT_EQ(result->totalStars, 0);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    EXPECT_EQ(result->energyBarPercentageText->text, "0/4");
}

TEST_F(StageResultTest, MagicBoxCrystalsAddToTheMapsAndNoCrystalsHideTheBar) {
    BuildScene(2);
    // The setter adds to the count already taken from the map instead of replacing it: 2 in the
    // map plus 3 from the boxes gives 5.
    result->SetTotalNumberOfGoodCrystal(3);
    EXPECT_EQ(result->totalStarsInMap, 5);
    EXPECT_EQ(result->totalNumberOfGoodCrystal, 3);
    EXPECT_EQ(result->energyBarPercentageText->text, "0/5");
    EXPECT_TRUE(scene.energyBar->activeSelf());

    // The total is cleared by hand because the setter only adds; 0 + 0 leaves nothing to collect,
    // and that hides the bar.
    result->totalStarsInMap = 0;
    result->SetTotalNumberOfGoodCrystal(0);
    EXPECT_FALSE(scene.energyBar->activeSelf());
}

// ---- winning, single player ----

TEST_F(StageResultTest, SinglePlayerWinRecordsTheAttemptAtOnceAndEndsHalfASecondLater) {
    BuildScene(2, R"({"star_2":"no_of_cst>=1","star_3":"no_of_cst>=2"})");
    SetProgram("F,C,F");
    Run(2.0f);
    // One crystal meets star_2 (at least 1) but not star_3 (at least 2). With the star for
    // finishing, the attempt is recorded with two.
    Win(1);
    EXPECT_TRUE(result->isGameEnd);
    // The attempt is in the list before another frame has run, so its time is that of the arrival,
    // about 2000 ms, and leaves out the half second before GameEnd.
    ASSERT_EQ(cm->resultTrials.trialsList.size(), 1u);
    const ResultTrialJSON& trial = cm->resultTrials.trialsList[0];
    EXPECT_EQ(trial.starCollected, 2);
    EXPECT_EQ(trial.collectablesCollected, 1);
    EXPECT_NEAR(trial.timeSpend, 2000, 40);
    EXPECT_EQ(trial.order, 1);
    EXPECT_EQ(trial.answer.size(), 3u);
    auto* audio = engine::Singleton<AudioManager>::Instance();
    // The whole request list is compared, so a second request for the winning sound would fail
    // here as well.
    EXPECT_EQ(audio->requests(), std::vector<SFXTypes>{SFXTypes::WinningAnimation});

    // A second arrival is ignored: no second attempt, no second end.
    result->EndPointReached();
    EXPECT_EQ(cm->resultTrials.trialsList.size(), 1u);
    EXPECT_EQ(result->playerReachEndPoint, 1);
    // Recording and sending are separate steps: the attempt exists already, but nothing goes to
    // the account until GameEnd, which the next 0.55 s run takes in.
    EXPECT_TRUE(account->sentResults.empty());
    Run(0.55f);
    ASSERT_EQ(account->sentResults.size(), 1u);  // sent by GameEnd, once
    const EntireTrial& sent = account->sentResults[0].trial;
    EXPECT_EQ(sent.status, "complete");
    EXPECT_EQ(sent.user_id, 42);
    EXPECT_EQ(sent.question_id, 301);
    EXPECT_EQ(sent.difficulty, "unknown");  // not given yet
    // The trials inside the sent record are read back and must equal the list the command manager
    // holds, so nothing is lost or added in the conversion.
    EXPECT_EQ(SentTrials(0), cm->resultTrials);
}

TEST_F(StageResultTest, EndSequenceLeadsToTheFilledResultPanel) {
    BuildScene(3, R"({"star_2":"no_of_cmds<=4","star_3":"no_of_cst>=3"})");
    // The loop and the block inside it both count, so F, C, the loop and its inner F make 4
    // commands. That just meets star_2, while two crystals miss the three of star_3.
    SetProgram("F,C,LP_L2(F)");
    Win(2);
    // Stopping at the frame of the send gives a start point for measuring the end sequence, free
    // of the half second before GameEnd.
    EXPECT_TRUE(RunUntil([&] { return !account->sentResults.empty(); }, 1.0f));
    float sentAt = engine::Time::time();
    Run(0.1f);  // the answer, then the end animation
    EXPECT_FALSE(result->UICanvas->activeSelf());
    EXPECT_TRUE(scene.rocket->activeSelf());
    // The chosen level picks one animator out of each array. Here it is index 0, and the animator
    // at index 1 must not have been touched.
    EXPECT_EQ(result->bigCrystalAnimators[0]->currentState(), "BigCrystal_WInGame");
    EXPECT_EQ(result->planetEffects[0]->currentState(), "ClearPlanet_1");
    EXPECT_EQ(result->bigCrystalAnimators[1]->currentState(), "");
    EXPECT_FALSE(scene.resultPanelParent->activeSelf());

    EXPECT_TRUE(RunUntil([&] { return scene.resultPanelParent->activeSelf(); }, 6.0f));
    // From the send to the visible panel takes five seconds plus one frame of a sixtieth of a
    // second; the tolerance is about three such frames.
    EXPECT_NEAR(engine::Time::time() - sentAt, 5.0f + 1.0f / 60, 0.05f);
    EXPECT_TRUE(scene.singlePlayerPanel->activeInHierarchy());
    EXPECT_FALSE(scene.collaborationPanel->activeInHierarchy());
    EXPECT_EQ(panel->crystalsText->text, "2/3");
    EXPECT_EQ(panel->stepsText->text, "4");
    EXPECT_EQ(panel->areaValue->text, "Mission 7");
    // The stars and the difficulty group come after the panel itself, so they are checked only
    // once this extra time has passed.
    Run(2.5f);
    std::vector<bool> shown;
    for (auto& star : panel->stars) shown.push_back(star->activeInHierarchy());
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));  // 4 blocks, but only 2 of 3 crystals
    EXPECT_TRUE(panel->difficultyGroup->activeInHierarchy());
    EXPECT_TRUE(scene.nextButton->activeInHierarchy());
}

TEST_F(StageResultTest, LevelTwoPlaysTheOtherPlanetAndCrystal) {
    account->SetChosenLevelKey(2);
    BuildScene(0);
    SetProgram("F");
    Win();
    Run(1.0f);
    // Level key 2 selects index 1 in both arrays. The planet state keeps its name, but the crystal
    // state differs from that of the first level.
    EXPECT_EQ(result->planetEffects[1]->currentState(), "ClearPlanet_1");
    EXPECT_EQ(result->bigCrystalAnimators[1]->currentState(), "BigCrystal_WInGame2");
    EXPECT_EQ(result->planetEffects[0]->currentState(), "");
}

// One row of the star table: the condition JSON, the program to lay out, the crystals collected,
// the crystals in the map and the number of stars expected.
struct StarCase {
    const char* condition;
    const char* program;
    int crystals;
    int crystalsInMap;
    int stars;
};

// Joins the scene helpers of the fixture with the parameter interface, so a TEST_P body can build
// a scene and call GetParam().
class StarShapeTest : public StageResultTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarShapeTest, ResultPanelShowsTheStarsOfTheConditions) {
    const StarCase& c = GetParam();
    BuildScene(c.crystalsInMap, c.condition);
    SetProgram(c.program);
    Win(c.crystals);
    // The limit of 8 s leaves room for the half second before GameEnd and the roughly five seconds
    // of end sequence that precede the stars.
    ASSERT_TRUE(RunUntil([&] { return panel->starParent->activeInHierarchy(); }, 8.0f));
    int shown = 0;
    for (auto& star : panel->stars) shown += star->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(shown, c.stars);
    // The number shown and the number recorded must agree, otherwise the player would see a
    // different result from the one that is sent.
    EXPECT_EQ(cm->resultTrials.trialsList.back().starCollected, c.stars);
    EXPECT_EQ(panel->crystalsText->text, std::to_string(c.crystals) + "/" + std::to_string(c.crystalsInMap));
}

// Stars are earned in order. F,F,F has 3 commands, over the limit of 2, so star_2 fails and the
// met crystal condition earns nothing: one star. The last row fails the same way, since one F1 is
// less than 2. The loop rows show that loop(2) accepts LP_L2 while loop(k) does not, and that
// LP_Linf satisfies both loop(n) and loop(k). Conditions joined by && must all hold.
INSTANTIATE_TEST_SUITE_P(
    Conditions, StarShapeTest,
    ::testing::Values(
        StarCase{R"({"star_2":"","star_3":""})", "F", 0, 0, 3},
        StarCase{R"({"star_2":"no_of_cmds<=1","star_3":""})", "F,F", 0, 0, 3},  // empty star_3: three
        StarCase{R"({"star_2":"","star_3":"no_of_cst>=2"})", "F", 1, 2, 2},
        StarCase{R"({"star_2":"no_of_cmds<=2","star_3":"no_of_cst=2"})", "F,F,F", 2, 2, 1},
        StarCase{R"({"star_2":"no_of_cmds<=3","star_3":"no_of_cst=2"})", "F,C,F", 2, 2, 3},
        StarCase{R"({"star_2":"loop(2)>=1","star_3":"loop(k)>=1"})", "LP_L2(F)", 0, 0, 2},
        StarCase{R"({"star_2":"loop(n)>=1","star_3":"loop(k)>=1"})", "LP_Linf(F)", 0, 0, 3},
        StarCase{R"({"star_2":"if(1)>=1&&fcn1>=1","star_3":"fcn2=0"})", "IF_Cs(C),F1", 0, 0, 3},
        StarCase{R"({"star_2":"fcn1>=2","star_3":""})", "F1", 0, 0, 3},
        StarCase{R"({"star_2":"fcn1>=2","star_3":"no_of_cmds<=9"})", "F1", 0, 0, 1}));

// ---- winning, collaboration ----

TEST_F(StageResultTest, TwoRobotRoomEndsWhenBothStandOnTheirFlags) {
    // Has to be set before the scene is built, because the choice between the single player and
    // the collaboration panel is checked straight afterwards.
    GameDataCtx::isSinglePlayer = false;
    account->SetRoomId("room-7");
    auto* socket = engine::Singleton<GameSocket>::Instance();
    RoomDetailsJson room;
    // The list has three entries, yet two arrivals end the game below: the observer is not waited
    // for.
    room.playerList = {{1, "A", "M", "true", "player"}, {2, "B", "F", "true", "player"},
                       {3, "T", "M", "true", "observer"}};
    socket->savedStartGameJson = room;
    BuildScene(1);
    EXPECT_FALSE(scene.singlePlayerPanel->activeSelf());
    EXPECT_TRUE(scene.collaborationPanel->activeSelf());

    // The arrival counter goes 1, 0, 0, 1, 2. Were it to drop to -1 on the second leave, the two
    // later arrivals would only bring it to 1 and the game would not end.
    result->EndPointReached();
    EXPECT_FALSE(result->isGameEnd);
    result->EndPointLeave();
    result->EndPointLeave();  // never below 0
    EXPECT_EQ(result->playerReachEndPoint, 0);
    result->EndPointReached();
    Run(1.0f);
    EXPECT_FALSE(result->isGameEnd);
    // Collects the only crystal of the map before the last arrival; the row of three stars at the
    // end of the test depends on it.
    result->AddStarCollect();
    result->EndPointReached();
    EXPECT_TRUE(result->isGameEnd);
    EXPECT_TRUE(cm->resultTrials.trialsList.empty());  // a shared run records no attempt here

    Run(0.55f);  // GameEnd
    EXPECT_FALSE(result->continueRunningTime);
    EXPECT_TRUE(result->UICanvas->activeSelf());
    Run(0.75f);  // the end animation, without the single player's camera
    EXPECT_FALSE(result->UICanvas->activeSelf());
    EXPECT_EQ(result->planetEffects[0]->currentState(), "");
    EXPECT_FALSE(panel->panelButtons->activeSelf());  // in a room
    EXPECT_FALSE(scene.resultPanelParent->activeSelf());
    Run(1.0f);
    EXPECT_TRUE(scene.resultPanelParent->activeSelf());
    // A room reports its win through a socket event, and the account gets no result to send.
    ASSERT_FALSE(socket->sentEvents.empty());
    EXPECT_EQ(socket->sentEvents.back().name, "mission_complete");
    EXPECT_TRUE(account->sentResults.empty());

    // The scene's star row: all (one) crystals collected, so three stars one after the other.
    auto shownStars = [&] {
        int n = 0;
        for (auto& star : result->starsInResultPanel) n += star->activeSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownStars(), 0);
    // The first star needs the longest wait, up to 1.25 s after the panel, and the others follow
    // half a second apart. The checks in between make sure they do not all appear together.
    Run(1.25f);
    EXPECT_EQ(shownStars(), 1);
    Run(0.5f);
    EXPECT_EQ(shownStars(), 2);
    Run(0.5f);
    EXPECT_EQ(shownStars(), 3);
}

TEST_F(StageResultTest, SceneStarRowDependsOnTheCrystals) {
    GameDataCtx::isSinglePlayer = false;
    struct Case {
        // A map without crystals gives three stars. Otherwise none collected gives one, some give
        // two and all give three.
        int inMap, collected, stars;
    } cases[] = {{0, 0, 3}, {3, 0, 1}, {3, 1, 2}, {3, 3, 3}};
    for (const Case& c : cases) {
        BuildScene(c.inMap);
        // Sets the count directly and calls the star row on its own, so neither a win nor the end
        // sequence is needed.
        result->totalStars = c.collected;
        result->ShowStarInPanel();
        Run(3.0f);
        int shown = 0;
        for (auto& star : result->starsInResultPanel) shown += star->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, c.stars) << c.inMap << " " << c.collected;
        // Each round builds its own scene, so the old canvas and result object are removed and one
        // frame is run before the next one starts.
        GameObject::Destroy(scene.resultCanvas);
        GameObject::Destroy(result->gameObject());
        engine::Engine::Frame();
    }
}

TEST_F(StageResultTest, UserDisconnectedShowsTheLeavePanelWithoutResume) {
    GameDataCtx::isSinglePlayer = false;
    BuildScene(0);
    result->UserDisconnected();
    EXPECT_TRUE(result->leaveRoomOpen);
    EXPECT_TRUE(scene.leaveRoomPanel->activeSelf());
    EXPECT_FALSE(scene.resumeButton->activeSelf());
    EXPECT_EQ(result->leaveRoomPanelText->text, "A user disconnected..");

    // The panel and the flag are put back by hand so that the second call can show it does nothing
    // in single player; otherwise the flag would still be true from the first call.
    GameDataCtx::isSinglePlayer = true;
    scene.leaveRoomPanel->SetActive(false);
    result->leaveRoomOpen = false;
    result->UserDisconnected();
    EXPECT_FALSE(result->leaveRoomOpen);
}

// ---- sending the play ----

TEST_F(StageResultTest, AnswerWithinTheToleratedPeriodNeverShowsTheLoadingCanvas) {
    // The answer comes after 0.7 s, just inside the 0.75 s the player may wait without seeing the
    // loading canvas.
    account->defaultReply = Reply::Success(0.7f);
    BuildScene(0);
    SetProgram("F");
    Win();
    bool everShown = false;
    ASSERT_TRUE(RunUntil([&] {
        // The condition also collects evidence: it looks at the canvas each time it is evaluated,
        // so even a brief appearance is remembered.
        everShown = everShown || LoadingShown();
        return !account->sentResults.empty() && scene.rocket->activeSelf();
    }, 3.0f));
    // Runs past the 0.75 s mark once the answer is in, to catch a delayed canvas that was not
    // cancelled.
    Run(1.0f);
    EXPECT_FALSE(everShown || LoadingShown());
}

TEST_F(StageResultTest, LateAnswerShowsTheLoadingCanvasFromThePeriodUntilTheAnswer) {
    account->defaultReply = Reply::Success(2.0f);
    BuildScene(0);
    SetProgram("F");
    Win();
    ASSERT_TRUE(RunUntil([&] { return !account->sentResults.empty(); }, 1.0f));
    // Both moments are measured from the time stored with the send: the canvas appears at 0.75 s
    // and goes at 2.0 s, when the answer arrives.
    float sentAt = account->sentResults[0].time;
    ASSERT_TRUE(RunUntil([&] { return LoadingShown(); }, 1.0f));
    EXPECT_NEAR(engine::Time::time() - sentAt, 0.75f, 0.02f);
    ASSERT_TRUE(RunUntil([&] { return !LoadingShown(); }, 2.0f));
    EXPECT_NEAR(engine::Time::time() - sentAt, 2.0f, 0.02f);
    EXPECT_TRUE(scene.rocket->activeSelf());  // the flow went on with the answer
    // The answer's result id is kept in the account. A later send of the difficulty refers to it,
    // as the restart test shows.
    EXPECT_EQ(account->ResultId(), 500);
}

TEST_F(StageResultTest, FailedSendOffersOnlyARetryThatShowsTheCanvasAtOnce) {
    // The replies are used in order, one per send. The first failure takes 1.0 s, long enough for
    // the loading canvas to have appeared, so its removal before the popup is tested as well.
    account->resultReplies = {Reply::Failure(ErrorType::NetworkError, 1.0f),
                              Reply::Failure(ErrorType::GeneralError, 0.3f), Reply::Success(0.3f)};
    BuildScene(0);
    SetProgram("F");
    Win();
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 3.0f));
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(scene.rocket->activeSelf());  // the flow waits for a success
    auto* popup = Popup()->GetComponent<Quorvane::UI::AlertPopup::AlertPopupViewControllerBase>();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->buttonDetailsList.size(), 1u);  // a retry and nothing else
    EXPECT_EQ(popup->buttonDetailsList[0].textKey, "TRY_AGAIN");
    EXPECT_EQ(Popup()->GetComponentInChildren<engine::Button>()->gameObject()->GetComponentInChildren<engine::Label>()->text, "Try again");
    EXPECT_EQ(popup->contentText->text, "Oops! We can't reach the internet.\nPlease try again.");
    EXPECT_FALSE(popup->standardPanelInstance->titleText->gameObject()->activeSelf());  // no title
    Run(3.0f);
    EXPECT_EQ(account->sentResults.size(), 1u);  // nothing is sent again by itself

    // The retry sends within the press itself: the popup is gone, the canvas is up and the second
    // record exists before any frame has run.
    PressPopupButton();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(LoadingShown());  // at once, not after 0.75 s
    EXPECT_EQ(account->sentResults.size(), 2u);
    // The second failure is of another error type and must lead to the same popup, so retrying can
    // go on until a send succeeds.
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 1.0f));
    EXPECT_FALSE(LoadingShown());
    PressPopupButton();
    EXPECT_TRUE(LoadingShown());
    ASSERT_TRUE(RunUntil([&] { return !LoadingShown(); }, 1.0f));
    Run(0.1f);
    EXPECT_TRUE(scene.rocket->activeSelf());
    ASSERT_EQ(account->sentResults.size(), 3u);
    // Every try is a fresh record of the same play.
    EXPECT_GE(account->sentResults[2].trial.timestamp, account->sentResults[0].trial.timestamp);
    EXPECT_EQ(account->sentResults[2].trial.trials_json, account->sentResults[0].trial.trials_json);
}

TEST_F(StageResultTest, OtherDeviceLoggedInLeavesItToTheAccount) {
    account->defaultReply = Reply::Failure(ErrorType::OtherDeviceLoggedIn, 1.0f);
    BuildScene(0);
    SetProgram("F");
    Win();
    // Covers the half second before GameEnd and the 1.0 s reply. The canvas that came up while
    // waiting must be gone, but no retry is offered and the end sequence does not start.
    Run(3.0f);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(scene.rocket->activeSelf());
    EXPECT_EQ(account->sentResults.size(), 1u);
}

// Puts the plain AccountManager in place of the scripted one. Its tests therefore judge by popup,
// canvas, rocket and log, not by recorded sends.
class PlainAccountTest : public StageResultTest {
protected:
    AccountManager* MakeAccount(GameObject* holder) override { return holder->AddComponent<AccountManager>(); }
};

TEST_F(PlainAccountTest, WithoutTheServerTheSendFailsAndThePopupOffersARetry) {
    // The account's network half is not there yet: every send ends without an answer.
    BuildScene(0);
    SetProgram("F");
    Win();
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 2.0f));
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(scene.rocket->activeSelf());
    // The retry fails again as well, and each round has to end with the canvas hidden and the
    // popup back, so the player is not left waiting.
    PressPopupButton();
    EXPECT_TRUE(LoadingShown());
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 1.0f));
    EXPECT_FALSE(LoadingShown());
}

TEST_F(PlainAccountTest, TheFailedSendsLogThatNothingWasSent) {
    BuildScene(0);
    SetProgram("F");
    Win();
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 2.0f));
    // The log has to say that nothing left the device; a message about a server error would
    // suggest that a server had answered.
    EXPECT_TRUE(HasLog("SendResultToServer : not sent, no connection to the game server"));
    EXPECT_FALSE(HasLog("Server error"));
}

// An entry with no game server at all (the developer entry) is not offered the sends: the play
// goes on to the result panel and the main menu, the log says the play was neither sent nor kept.
class NoServerAccount : public ScriptedAccount {
public:
    // Everything else stays scripted, so a send that was attempted anyway would still be recorded
    // and make the checks for empty lists fail.
    bool HasGameServer() const override { return false; }
};

class NoServerTest : public StageResultTest {
protected:
    AccountManager* MakeAccount(GameObject* holder) override { return holder->AddComponent<NoServerAccount>(); }
};

TEST_F(NoServerTest, NothingIsSentOrKeptAndThePlayGoesOnToTheResultAndTheMenu) {
    BuildScene(0);
    SetProgram("F");
    Win();
    // The rocket normally waits for a successful answer. Here it must start without one, since no
    // answer can come.
    ASSERT_TRUE(RunUntil([&] { return scene.rocket->activeSelf(); }, 3.0f));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(account->sentResults.empty());
    EXPECT_TRUE(HasLog("SendEntireTrialsToServer : not sent and not kept, this entry has no game server (question 301"));
    ASSERT_TRUE(RunUntil([&] { return panel->difficultyGroup->activeInHierarchy(); }, 8.0f));
    // Restart sends the difficulty elsewhere; here the play starts again at once.
    Tap(scene.restartButton);
    Run(0.1f);
    EXPECT_TRUE(account->sentDifficulties.empty());
    EXPECT_TRUE(HasLog("SendDifficultyToServer : not sent, this entry has no game server"));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(LoadingShown());
    // Leaving sends the play elsewhere; here the menu follows at once.
    Log::Instance().Clear();
    // The log was emptied just before because the win had already written the same message;
    // without that the check below would pass on the old entry.
    result->LeaveGameButton();
    ASSERT_TRUE(RunUntil([&] { return !loadedScenes.empty(); }, 1.0f));
    EXPECT_TRUE(account->sentResults.empty());
    EXPECT_TRUE(HasLog("SendEntireTrialsToServer : not sent and not kept"));
}

// The learning centre goes on after a failed send only once the play is queued; with no game
// database to queue it in, the play is offered for sending again instead of being lost.
TEST_F(StageResultTest, LearningCentreOffersARetryWhenTheFailedPlayCannotBeQueued) {
    // In this mode the win itself sends nothing. The play goes out when the player taps the main
    // menu button, so the failure is met there.
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    account->SetChosenLevelId(2);
    account->SetChosenChapterId(5);
    std::vector<std::tuple<int, int, int, int>> completed;
    LCStageCatalogue::getStageDetails = [](int, int) -> std::optional<LCStageInfo> {
        // The current question 301 is followed by 302 in this stage, which is how the panel comes
        // to hold 302 as the next question.
        return LCStageInfo{5, {{301, "7", false}, {302, "8", true}}};
    };
    // The hook holds a reference to the local list, so it may only be called while this test body
    // is running.
    LCStageCatalogue::updateQuestionStatusAfterCompletedQuestion = [&](int l, int s, int q, int stars) {
        completed.emplace_back(l, s, q, stars);
    };
    account->defaultReply = Reply::Failure(ErrorType::NetworkError, 0.2f);
    BuildScene(1, R"({"star_2":"no_of_cst>=1","star_3":"no_of_cmds<=1"})");
    SetProgram("F,C");
    // One crystal meets star_2, but F,C is 2 commands and misses the limit of 1 in star_3. Those
    // two stars are the last value passed to the hook below.
    Win(1);
    Run(1.0f);
    EXPECT_TRUE(account->sentResults.empty());  // the learning centre sends when the child leaves
    EXPECT_TRUE(scene.rocket->activeSelf());
    EXPECT_EQ(panel->nextLevelQuestionInStageDetail.id, 302);
    ASSERT_TRUE(RunUntil([&] { return panel->difficultyGroup->activeInHierarchy(); }, 8.0f));

    scene.difficultySlider->SetValue(0.9f);
    Tap(scene.mainMenuButton);
    EXPECT_TRUE(LoadingShown());
    // The question is marked as completed within the tap, before the send has been answered, so a
    // failed send does not undo the progress. The values are level 2, chapter 5, question 301 and
    // 2 stars.
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], std::make_tuple(2, 5, 301, 2));
    // Just short of the 0.2 s reply, so the canvas must still be up; the failure and its popup
    // follow shortly after.
    Run(0.15f);
    EXPECT_TRUE(LoadingShown());
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 0.5f));
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(loadedScenes.empty()) << "the child stays until the play is sent";
    EXPECT_TRUE(HasLog("AddEntireTrialLog : not queued"));
    EXPECT_FALSE(HasLog("AddEntireTrialLog : question"));
    ASSERT_EQ(account->sentResults.size(), 1u);
    EXPECT_EQ(account->sentResults[0].trial.difficulty, "hard");

    // The reply has to be changed before the button is pressed, because the press sends at once.
    account->defaultReply = Reply::Success();
    PressPopupButton();
    ASSERT_TRUE(RunUntil([&] { return !loadedScenes.empty(); }, 1.0f));
    ASSERT_EQ(account->sentResults.size(), 2u);
    // The retry carries the same attempts as the failed send, and only its success lets the menu
    // scene load.
    EXPECT_EQ(account->sentResults[1].trial.trials_json, account->sentResults[0].trial.trials_json);
    EXPECT_EQ(loadedScenes, std::vector<std::string>{"LearningCenterLevel"});
}

// ---- leaving, pausing, resetting ----

TEST_F(StageResultTest, LeavingBeforeWinningSendsIncompleteAndUnknown) {
    GameConfig::SetGameMode(GameConfigEnum::GameMode::ZUDA);
    account->defaultReply = Reply::Success(0.1f);
    BuildScene(2);
    SetProgram("F,F");
    Run(3.0f);
    result->AddStarCollect();
    // Drops whatever was logged while building and running, so the comparison at the end sees just
    // the pause and the quit.
    engine::Singleton<PLLogManager>::Instance()->ClearLoggedEvents();
    result->OpenLeaveRoomPanel();
    Tap(scene.leaveButton);
    ASSERT_EQ(account->sentResults.size(), 1u);
    const EntireTrial& sent = account->sentResults[0].trial;
    EXPECT_EQ(sent.status, "incomplete");
    EXPECT_EQ(sent.difficulty, "unknown");
    ResultTrialsJSON trials = SentTrials(0);
    ASSERT_EQ(trials.trialsList.size(), 1u);
    // One crystal was collected, but stars are given only for a finished play, so the attempt made
    // on leaving has 0. The two blocks of the program are still recorded as its answer.
    EXPECT_EQ(trials.trialsList[0].starCollected, 0);
    EXPECT_EQ(trials.trialsList[0].answer.size(), 2u);
    EXPECT_TRUE(LoadingShown());  // at once when leaving
    Run(0.2f);
    EXPECT_FALSE(LoadingShown());
    EXPECT_EQ(loadedScenes, std::vector<std::string>{"StageMap"});
    EXPECT_EQ(Trackers(), (std::vector<std::string>{"tap_game_pause", "tap_game_quit"}));
}

TEST_F(StageResultTest, PausePanelStopsTheRunAndIsRefusedAfterTheWin) {
    BuildScene(0);
    SetProgram("F");
    // The flag reads the other way round from its name: false stands for a run in progress and
    // true for a stopped one, which is why opening the panel must turn it to true.
    cm->areCommandsRunning = false;  // a run in progress
    GameObject* pause = GameObject::Create("PauseButton", scene.resultCanvas);
    pause->AddComponent<engine::Image>();
    pause->AddComponent<engine::Button>()->onClick.AddListener([this] { result->OpenLeaveRoomPanel(); });
    Tap(pause);
    EXPECT_TRUE(result->leaveRoomOpen);
    EXPECT_TRUE(scene.leaveRoomPanel->activeSelf());
    EXPECT_TRUE(cm->areCommandsRunning);  // stopped and reset
    Tap(scene.resumeButton);
    EXPECT_FALSE(result->leaveRoomOpen);
    EXPECT_FALSE(scene.leaveRoomPanel->activeSelf());
    EXPECT_EQ(Trackers(), (std::vector<std::string>{"tap_game_pause", "tap_game_resume"}));

    // After the win the same call must change nothing, or the pause panel would open over the end
    // sequence.
    Win();
    result->OpenLeaveRoomPanel();
    EXPECT_FALSE(result->leaveRoomOpen);
    EXPECT_FALSE(scene.leaveRoomPanel->activeSelf());
}

TEST_F(StageResultTest, InGameResetEmptiesTheProgramAndIsRefusedAfterTheWin) {
    BuildScene(0);
    SetProgram("F,TL,F");
    // Both objects are switched on by hand so that the reset has something to hide.
    scene.rocket->SetActive(true);
    scene.resultPanelParent->SetActive(true);
    Tap(scene.resetButton);
    // Emptying the panel may take several frames, so the test waits for the blocks to go instead
    // of checking straight after the tap.
    ASSERT_TRUE(RunUntil([&] { return CommandManager::GetBlocks(cm->mainPanel.get()).empty(); }, 2.0f));
    EXPECT_FALSE(scene.rocket->activeSelf());
    EXPECT_FALSE(scene.resultPanelParent->activeSelf());
    EXPECT_TRUE(result->UICanvas->activeSelf());
    EXPECT_EQ(Trackers(), std::vector<std::string>{"tap_game_reset"});

    SetProgram("F");
    Win();
    // After the win the reset is refused, so the single F block must still be there a second
    // later.
    result->RestartButton();
    Run(1.0f);
    EXPECT_EQ(CommandManager::GetBlocks(cm->mainPanel.get()).size(), 1u);
}

TEST_F(StageResultTest, RestartInTheSameSceneStartsThePlayOver) {
    account->defaultReply = Reply::Success(0.1f);
    BuildScene(2, R"({"star_2":"","star_3":""})");
    SetProgram("F");
    Win(2);
    ASSERT_TRUE(RunUntil([&] { return panel->pointerLight->activeInHierarchy(); }, 10.0f));
    // Slider value 0.6 is stored as difficulty 2 and goes out as "normal". Elsewhere in these
    // tests 0.3 gives "easy" and 0.9 gives "hard".
    scene.difficultySlider->SetValue(0.6f);
    EXPECT_EQ(panel->savedDifficultyValue, 2);

    Tap(scene.restartButton);
    ASSERT_EQ(account->sentDifficulties.size(), 1u);
    // Restart does not send the play again. GameEnd has already done that, so only the difficulty
    // follows, tied to result id 500 from the first answer.
    EXPECT_EQ(account->sentDifficulties[0], std::make_pair(500, std::string("normal")));
    EXPECT_TRUE(LoadingShown());
    Run(0.2f);
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(scene.resultPanelParent->activeSelf());
    // The id is cleared once the difficulty has been accepted, so the next play starts without a
    // link to the old result.
    EXPECT_EQ(account->ResultId(), 0);

    // What the scene set-up does next (InitGame): the stage result starts over.
    cm->ResetResultTrials();
    // Attempts, panel and stage result each hold their own state, so a restart needs all three
    // resets. Leaving out the first would put the second play behind the old attempt in the list.
    panel->InitResultPanel();
    result->InitStageResult();
    EXPECT_FALSE(result->isGameEnd);
    EXPECT_TRUE(result->continueRunningTime);
    EXPECT_EQ(result->timeSpent, 0.0f);
    EXPECT_EQ(result->totalStars, 0);
    EXPECT_EQ(result->playerReachEndPoint, 0);
    EXPECT_EQ(result->energyBarPercentageText->text, "0/2");
    EXPECT_FLOAT_EQ(result->energyBar->fillAmount(), 0.0f);
    EXPECT_EQ(panel->savedDifficultyValue, 0);
    EXPECT_FALSE(panel->starParent->activeSelf());
    EXPECT_FALSE(panel->difficultyGroup->activeSelf());
    for (auto& star : panel->stars) EXPECT_FALSE(star->activeSelf());

    // The second play is recorded on its own, with a fresh clock.
    Run(1.0f);
    Win();
    EXPECT_EQ(cm->resultTrials.trialsList.size(), 1u);
    // About 1000 ms, the time since the reset. Time carried over from the first play and its end
    // sequence would push it far beyond the tolerance.
    EXPECT_NEAR(cm->resultTrials.trialsList[0].timeSpend, 1000, 40);
    ASSERT_TRUE(RunUntil([&] { return account->sentResults.size() == 2; }, 2.0f));
    EXPECT_EQ(account->sentResults[1].trial.difficulty, "unknown");
    EXPECT_EQ(SentTrials(1).trialsList.size(), 1u);
}

TEST_F(StageResultTest, NextButtonOfZudaGoesToTheNextQuestionOfTheList) {
    GameConfig::SetGameMode(GameConfigEnum::GameMode::ZUDA);
    // The two lists run in parallel. The current question 301 is at position 1, so the next is
    // position 2 in both: id 302 with number 8.
    GameDataCtx::stageIds = "300,301,302";
    GameDataCtx::stageNums = "6,7,8";
    account->defaultReply = Reply::Success(0.1f);
    BuildScene(0);
    SetProgram("F");
    Win();
    ASSERT_TRUE(RunUntil([&] { return panel->pointerLight->activeInHierarchy(); }, 10.0f));
    Tap(scene.nextButton);
    EXPECT_EQ(account->sentDifficulties.size(), 1u);
    // The move waits for the answer to the difficulty, which takes 0.1 s; the next question is
    // chosen and the map loaded after that.
    Run(0.2f);
    EXPECT_EQ(account->ChosenStageId(), 302);
    EXPECT_EQ(account->ChosenStageNum(), 8);
    EXPECT_TRUE(GameDataCtx::showNextLevelPopUp);
    EXPECT_EQ(loadedScenes, std::vector<std::string>{"StageMap"});
}

TEST_F(StageResultTest, MainMenuSendsThePlayWithItsDifficultyInEveryEdition) {
    account->defaultReply = Reply::Success(0.1f);
    GameDataCtx::isSinglePlayer = true;
    BuildScene(0);
    SetProgram("F");
    Win();
    ASSERT_TRUE(RunUntil([&] { return panel->pointerLight->activeInHierarchy(); }, 10.0f));
    scene.difficultySlider->SetValue(0.3f);
    Tap(scene.mainMenuButton);
    Run(0.2f);
    // Unlike restart and next, the main menu sends the whole play a second time. The first send
    // came from GameEnd with the difficulty still unknown, the second carries the one chosen.
    ASSERT_EQ(account->sentResults.size(), 2u);
    EXPECT_EQ(account->sentResults[1].trial.difficulty, "easy");
    EXPECT_EQ(account->sentResults[1].trial.status, "complete");
    EXPECT_EQ(loadedScenes, std::vector<std::string>{"LearningCenterLevel"});  // not ZUDA
    EXPECT_EQ(Trackers(), std::vector<std::string>{"tap_game_result_quit"});
}

TEST_F(StageResultTest, BackToMainMenuGoesWhereTheEditionAndTheModeLead) {
    struct Case {
        GameConfigEnum::GameMode mode;
        bool single;
        const char* scene;
        bool leavesRoom;
    } cases[] = {{GameConfigEnum::GameMode::ZUDA, true, "StageMap", false},
                 {GameConfigEnum::GameMode::ZUDA, false, "LevelMap", true},
                 {GameConfigEnum::GameMode::Kestrin, false, "LearningCenterLevel", false},
                 {GameConfigEnum::GameMode::LearningCenter, true, "LearningCenterLevel", false}};
    auto* socket = engine::Singleton<GameSocket>::Instance();
    for (const Case& c : cases) {
        GameConfig::SetGameMode(c.mode);
        GameDataCtx::isSinglePlayer = c.single;
        // Status, room and saved start data are filled before each round so that the clean-up can
        // be seen, and old events are cleared because only the last one is looked at.
        account->SetDisconnectedStatus(1);
        account->SetRoomId("room-3");
        socket->savedStartGameJson = RoomDetailsJson{};
        socket->sentEvents.clear();
        loadedScenes.clear();
        BuildScene(0);
        scene.rocket->SetActive(true);
        result->BackToMainMenu();
        EXPECT_FALSE(scene.rocket->activeSelf());
        EXPECT_EQ(account->DisconnectedStatus(), 0);
        EXPECT_FALSE(socket->savedStartGameJson.has_value());
        bool left = !socket->sentEvents.empty() && socket->sentEvents.back().name == "leave_room";
        EXPECT_EQ(left, c.leavesRoom) << c.scene;
        if (left) {
            EXPECT_EQ(socket->sentEvents.back().arguments, nlohmann::ordered_json::array({"room-3"}));
        }
        // The load shows up after one more frame, so the scene list is compared only then.
        engine::Engine::Frame();
        EXPECT_EQ(loadedScenes, std::vector<std::string>{c.scene});
    }
}

TEST_F(StageResultTest, CollaborativeSendHandsTheMainPanelToTheRoom) {
    GameDataCtx::isSinglePlayer = false;
    account->SetChosenStageId(77);
    BuildScene(0);
    SetProgram("F,TL");
    Run(1.5f);
    result->SendCommandsToServer();
    // The answer is also kept in the result itself, and the event must carry that same value.
    EXPECT_EQ(result->answerJson, cm->GetAnswerJSON(Panel::MainPanel));
    auto* socket = engine::Singleton<GameSocket>::Instance();
    ASSERT_FALSE(socket->sentEvents.empty());
    const auto& sent = socket->sentEvents.back();
    EXPECT_EQ(sent.name, "submit_cmd");
    // The order of the arguments is part of the message: stage id, time spent in milliseconds,
    // then the answer.
    ASSERT_EQ(sent.arguments.size(), 3u);
    EXPECT_EQ(sent.arguments[0], 77);
    EXPECT_NEAR(sent.arguments[1].get<int>(), 1500, 20);
    EXPECT_EQ(sent.arguments[2], result->answerJson);
}

// ---- the teacher's next question ----

TEST_F(StageResultTest, TeacherListWithEveryEntryOverEndsOnTheCollaborationEndButton) {
    GameDataCtx::isSinglePlayer = false;
    account->SetRoomId("group-9");
    account->SetToken("tok");
    account->teacherAnswer =
        R"({"result":[{"group_unique_id":"g1","question_id":10,"is_overed":1},)"
        R"({"group_unique_id":"g2","question_id":11,"is_overed":1}]})";
    BuildScene(0);
    result->ShowResultPanel(false);
    // The buttons are hidden first, so finding them active after the answer shows that the
    // teacher's list brought them back.
    panel->SetButtonsActive(false);
    EXPECT_FALSE(scene.collaborationEndButton->activeSelf());
    Tap(scene.teacherNextQuestionButton);
    Run(0.1f);
    EXPECT_EQ(account->teacherRequests, std::vector<std::string>{"group-9"});
    EXPECT_TRUE(scene.collaborationEndButton->activeSelf());
    EXPECT_TRUE(panel->panelButtons->activeSelf());
    // When every entry is over, the last one remains chosen: question 11, with its group g2 in the
    // event.
    EXPECT_EQ(account->ChosenStageId(), 11);
    auto* socket = engine::Singleton<GameSocket>::Instance();
    ASSERT_FALSE(socket->sentEvents.empty());
    EXPECT_EQ(socket->sentEvents.back().name, "web_portal_update_question");
    EXPECT_EQ(socket->sentEvents.back().arguments, nlohmann::ordered_json::array({"<hidden>", "g2"})) << "no token kept";
}

TEST_F(StageResultTest, TeacherListPlaysTheFirstQuestionNotOver) {
    GameDataCtx::isSinglePlayer = false;
    struct Case {
        int autoStart;
        std::vector<std::string> scenes;
    } cases[] = {{1, {"GameScene"}}, {0, {}}};
    for (const Case& c : cases) {
        // The first entry is over and is skipped. The second is the first one still open, so 11 is
        // chosen, and the third, though open too, must not replace it.
        account->teacherAnswer = R"({"result":[{"group_unique_id":"g1","question_id":10,"is_overed":1},)"
                                 R"({"group_unique_id":"g2","question_id":11,"is_overed":0,"is_auto_start":)" +
                                 std::to_string(c.autoStart) +
                                 R"(},{"group_unique_id":"g3","question_id":12,"is_overed":0}]})";
        loadedScenes.clear();
        BuildScene(0);
        // The button may be destroyed when the answer loads a new scene. The reference turns false
        // in that case, so the check below does not touch a dead object.
        engine::Ref<GameObject> endButton(scene.collaborationEndButton);
        result->GetTeacherAssignedQuestions();
        Run(0.1f);
        EXPECT_EQ(account->ChosenStageId(), 11);
        // With auto start 1 the game scene loads at once. With 0 the question is only chosen and
        // announced, and the current scene stays.
        EXPECT_EQ(loadedScenes, c.scenes);
        EXPECT_FALSE(endButton && endButton->activeSelf());
        auto* socket = engine::Singleton<GameSocket>::Instance();
        EXPECT_EQ(socket->sentEvents.back().arguments[1], "g2");
        if (c.autoStart == 1) continue;  // the scene was replaced
        GameObject::Destroy(scene.resultCanvas);
        GameObject::Destroy(result->gameObject());
        engine::Engine::Frame();
    }
}

TEST_F(StageResultTest, TeacherListThatFailsIsIgnored) {
    GameDataCtx::isSinglePlayer = false;
    account->defaultReply = Reply::Failure(ErrorType::GeneralError);
    BuildScene(0);
    result->GetTeacherAssignedQuestions();
    // Unlike a failed send of a play, a failed request for the list raises no popup and offers no
    // retry, and the player stays where they are.
    Run(0.2f);
    EXPECT_FALSE(scene.collaborationEndButton->activeSelf());
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(loadedScenes.empty());
}

}  // namespace
}  // namespace result_test
