// The collaboration layer of the real game scene as a started game opens it: colours, boxes,
// the own player's camera centre, the result panel's team, the planet bases by room size, the
// menus, the send-and-wait turn, and picking a running round up on reconnection.
#include "CollabSceneFixture.h"

#include "collab/CollaborationPauseMenu.h"
#include "collab/InGamePlayerStatus.h"
#include "collab/UserAndOnlineStatus.h"
#include "core/BaseCrystalAndWater.h"
#include "editor/EditingGate.h"
#include "engine/Engine.h"
#include "engine/UISelectable.h"
#include "scenes/EditingCanvasBuilder.h"
#include "progression/StageResult.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"

#include <gtest/gtest.h>

namespace {

using collab_test::CollabSceneTest;
using collab_test::Member;
using A = CommandActions;

// Runs the button's click listeners directly, with no pointer event. ASSERT_TRUE returns from this
// helper only, so a missing button fails the test but the caller still goes on to its next line.
void Click(const engine::Ref<engine::GameObject>& button) {
    ASSERT_TRUE(button);
    button->GetComponent<engine::Button>()->onClick.Invoke();
}

// The room has two ways of counting. Colours and robots count the players alone, so Ben is 1 after
// Ann; the camera centre counts every entry of the list, so the observer in front makes Ben 2. A
// change that uses one index for both breaks half of these checks.
TEST_F(CollabSceneTest, AnObserverListedFirstLeavesThePlayersColoursInListOrderAndCountsForTheCameraCentre) {
    const std::vector<Member> room = {{10, "Teacher", true, true, true}, {11, "Ann", true}, {12, "Ben"}, {13, "Cat", true, false}};
    ASSERT_TRUE(OpenRoom(room, 12, "stage_08_two_friends.json"));
    // Ann has colour 0, Ben (own) 1, Cat 2.
    EXPECT_EQ(mp().ownColorIndex, 1);
    // Ben is not a girl, so his avatar is the plain entry of his colour. Girls' avatars stand four
    // entries further on in the same array, which is why Ann's is looked up at 0 + 4 below.
    EXPECT_EQ(mp().ownPlayerAvatar->sprite, mp().playerColor[1]);
    EXPECT_EQ(mp().ownReadyCaseImage->sprite, mp().readyColor[1]);
    // The slots for the others are filled from the front without the observer and without the own
    // player: Ann takes 0, Cat takes 1, and slot 2 has nobody and stays hidden.
    ASSERT_GE(mp().otherPlayers.size(), 3u);
    InGamePlayerStatus& ann = *mp().otherPlayers[0];
    InGamePlayerStatus& cat = *mp().otherPlayers[1];
    EXPECT_EQ(ann.playerId, 11);
    EXPECT_EQ(ann.avatarImage->sprite, mp().playerColor[0 + 4]) << "a girl's avatar of colour 0";
    // The ready picture has no separate entry for girls: Cat is a girl too, yet hers is at the
    // bare colour index 2.
    EXPECT_EQ(cat.readyCaseImage->sprite, mp().readyColor[2]);
    EXPECT_TRUE(cat.IsDisconnected());
    EXPECT_FALSE(mp().otherPlayers[2]->gameObject()->activeSelf());
    EXPECT_EQ(mp().pauseMenu->userSpacemanCaseImage->sprite, mp().readyColor[1]);
    // Three players: the four-player table, at Ben's place in the list (the observer counted).
    ASSERT_TRUE(mp().GetCameraRotateCenter());
    EXPECT_EQ(*mp().GetCameraRotateCenter(), MultiplayerManager::FourPlayerCameraRotateCenterArray[2]);
    EXPECT_EQ(map().cameraRotateCenter, MultiplayerManager::FourPlayerCameraRotateCenterArray[2]);
    EXPECT_EQ(map().playerControllers[1]->playerId, 12) << "Ben's robot is the second";
}

// GetCameraRotateCenter works from the current account, the saved room and the single-player flag
// at each call. That is why the test can change these under a loaded scene and ask again without
// opening the room a second time.
TEST_F(CollabSceneTest, TheCameraCentreOfATwoPlayerRoomAndItsAbsences) {
    ASSERT_TRUE(OpenRoom({{11, "Ann"}, {12, "Ben"}}, 12));
    EXPECT_EQ(map().cameraRotateCenter, MultiplayerManager::TwoPlayerCameraRotateCenterArray[1]);
    account->SetAmsId(99);  // not a member
    EXPECT_FALSE(mp().GetCameraRotateCenter());
    // A two-player room whose own entry stands third (after an observer) lies beyond the table.
    socket->savedStartGameJson->playerList.insert(socket->savedStartGameJson->playerList.begin(),
                                                  collab_test::ToRecord({10, "Teacher", false, true, true}));
    // Ben is the own player again, but now at index 2 of three entries, while the two players
    // still select the two-player table.
    account->SetAmsId(12);
    EXPECT_FALSE(mp().GetCameraRotateCenter());
    GameDataCtx::isSinglePlayer = true;
    EXPECT_FALSE(mp().GetCameraRotateCenter());
}

// The room is opened once for each number. With 0 the result panel's team text is empty while the
// pause menu still writes the word followed by 0; with 5 both show the word followed by 5.
TEST_F(CollabSceneTest, TheResultPanelNamesTheTeamUnlessItsNumberIsZeroWhileThePauseMenuAlwaysDoes) {
    for (int roomNum : {0, 5}) {
        SCOPED_TRACE(roomNum);
        ASSERT_TRUE(OpenRoom({{10, "Teacher", false, true, true}, {11, "Ann"}, {12, "Ben"}}, 11, "stage_08_two_friends.json", roomNum));
        const std::string word = engine::Singleton<LanguageManager>::Instance()->GetWord(WordKeys::Team);
        // If the lookup handed back the key itself, the expected texts below would be built from
        // an untranslated word, so the test stops here first.
        ASSERT_NE(word, WordKeys::Team) << "the word is in the language's table";
        const std::string team = roomNum == 0 ? "" : word + " 5";
        EXPECT_EQ(mp().collaborationTeamNumber->text, team);
        ASSERT_EQ(mp().resultPlayerNames.size(), 4u);
        // Names are packed without the observer: Ann is second in the room's list but first on the
        // panel.
        EXPECT_EQ(mp().resultPlayerNames[0]->text, "Ann") << "the observer has no name on the result";
        EXPECT_EQ(mp().resultPlayerNames[1]->text, "Ben");
        // A name is shown or hidden through its parent object, not through the label. With two
        // players the third parent is inactive.
        EXPECT_TRUE(mp().resultPlayerNames[1]->gameObject()->parent()->activeSelf());
        EXPECT_FALSE(mp().resultPlayerNames[2]->gameObject()->parent()->activeSelf());
        mp().OpenPauseOverlay(true);
        EXPECT_EQ(mp().pauseMenu->teamNumberText->text, word + " " + std::to_string(roomNum));
    }
}

// Each case opens a room of plain players, so the number of entries equals the number of players.
// Four hide the crystals and use the four-player position; two keep the crystals, use the
// two-player position and move the group of all bases to z -1; three change nothing.
TEST_F(CollabSceneTest, ThePlanetBasesFollowTheNumberOfSavedMembers) {
    struct Case {
        int members;
        bool crystalsShown;
        float allBasesZ;
    };
    for (const Case& c : {Case{4, false, 0}, Case{3, true, 0}, Case{2, true, -1}}) {
        SCOPED_TRACE(c.members);
        std::vector<Member> room;
        for (int i = 0; i < c.members; ++i) room.push_back({20 + i, "P" + std::to_string(i)});
        ASSERT_TRUE(OpenRoom(room, 20));
        // Written out here rather than read from the scene, because by the time the test can look,
        // the scene has already applied the layout for the room.
        const engine::Vector3 start{3.5f, -1.0f, 3.5f};  // where the scene puts the bases
        const engine::Vector3 base = mp().levelOneBase->gameObject()->transform.localPosition;
        EXPECT_EQ(mp().levelOneCrystal->activeSelf(), c.crystalsShown);
        EXPECT_EQ(mp().levelTwoCrystal->activeSelf(), c.crystalsShown);
        EXPECT_EQ(mp().allBaseObjects->transform.localPosition.z, c.allBasesZ);
        const engine::Vector3 expected =
            c.members == 4 ? mp().fourPlayerbasePosition : c.members == 2 ? mp().twoPlayerbasePosition : start;
        EXPECT_EQ(base, expected) << "three members leave the bases where the scene placed them";
    }
}

// The own account is the observer, so two menus are open at once: the pause menu because the room
// is paused, and the observer's because of the role. Closing the first must not close the second.
TEST_F(CollabSceneTest, CollaborativePlayHidesTheSingleControlsAndOpensPausedRoomsAndObserversMenus) {
    socket = collab_test::SaveRoom({{11, "Ann"}, {12, "Ben"}, {13, "Obs", false, true, true}}, 13);
    // The pause has to be set between saving the room and loading the scene, since the scene reads
    // it while it is set up. OpenRoom does both steps in one go, so it cannot be used here.
    socket->isGamePaused = true;
    CacheStage(scene_test::ContentStage("stage_08_two_friends.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    for (const auto* hidden : {&mp().pauseButton, &mp().resetButton, &mp().fastForwardButtonx1,
                               &mp().fastForwardButtonx2, &mp().compass}) {
        ASSERT_TRUE(*hidden);
        EXPECT_FALSE((*hidden)->activeSelf()) << (*hidden)->name;
    }
    EXPECT_TRUE(mp().GetIsPauseOverlayOpen());
    EXPECT_TRUE(mp().GetIsObserverOpen()) << "the own entry is an observer";
    EXPECT_FALSE(EditingGate::IsEditingOpen());
    // Three entries in the room give two rows: Ann and Ben are listed, the observer is not.
    EXPECT_EQ(mp().pauseMenu->Rows().size(), 2u);
    EXPECT_EQ(mp().observerMenu->userNameText->text, "Obs");
    EXPECT_EQ(mp().ownColorIndex, -1) << "an observer has no colour";
    // The teacher resumes: the pause menu closes, the observer's stays.
    mp().OpenPauseOverlay(false);
    EXPECT_FALSE(mp().GetIsPauseOverlayOpen());
    EXPECT_TRUE(mp().GetIsObserverOpen());
}

// Follows one turn from the first block to the withdrawal. The run button appears once there is a
// program, sending swaps it for the waiting panel, and cancelling restores both and reports
// cancel_cmd.
TEST_F(CollabSceneTest, SendingWaitsForTheOthersAndCancellingGoesBackToEditing) {
    ASSERT_TRUE(OpenRoom({{11, "Ann"}, {12, "Ben"}}, 11));
    EXPECT_FALSE(mp().runButtonCollab->activeSelf()) << "nothing to send yet";
    EXPECT_FALSE(mp().runButtonSingle->activeSelf());
    // Two blocks in the main panel, as the editor lays them.
    for (int i = 0; i < 2; ++i)
        engine::GameObject::Instantiate(EditingCanvasBuilder::BlockTemplate(A::Forward), cm().mainPanel.get());
    // Blocks instantiated straight into the panel do not pass through the editor's own handling,
    // so the test asks for the layout, the recount and the choice of button itself.
    cm().FixCommandsPosition();
    cm().RecountAllPanels();
    mp().SetCorrectStartButton();
    engine::Engine::RunFrames(3);
    ASSERT_TRUE(mp().runButtonCollab->activeSelf());

    Click(mp().runButtonCollab);
    EXPECT_TRUE(mp().waitingForOthersPanel->activeSelf());
    EXPECT_FALSE(mp().runButtonCollab->activeSelf());
    // The other player's status object is not copied for the waiting panel. The same object is
    // moved under another parent, and cancelling has to move it back, as checked further down.
    EXPECT_EQ(mp().otherPlayers[0]->gameObject()->parent(), mp().otherPlayersWaitingParent.get());
    ASSERT_EQ(Sent("submit_cmd"), 1);
    const auto& submit = socket->sentEvents.back().arguments;
    EXPECT_EQ(submit[0], kQuestion);
    // The program travels as JSON text inside the third argument, not as a nested array. The
    // search is for exact characters, so a space after the colon would make it fail.
    EXPECT_NE(submit[2].get<std::string>().find("\"actionId\":7"), std::string::npos) << submit.dump();

    // The others' sends arrive; then the own withdrawal.
    socket->userReadyList.playerList = {11, 12};
    // The ready list is written into the socket by hand, so the manager has to be told to read it
    // again. It holds both ids: 11 lights the own mark, 12 lights Ben's.
    mp().SetPlayerReadyStatus();
    EXPECT_TRUE(mp().ownReadyCase->activeSelf());
    EXPECT_TRUE(mp().otherPlayers[0]->IsReady());
    Click(engine::Ref<engine::GameObject>(engine::GameObject::Find("CancelCommandsButton")));
    EXPECT_FALSE(mp().waitingForOthersPanel->activeSelf());
    EXPECT_TRUE(mp().runButtonCollab->activeSelf());
    // No new ready list is delivered before this check: the own mark goes out with the cancel
    // itself.
    EXPECT_FALSE(mp().ownReadyCase->activeSelf());
    EXPECT_EQ(mp().otherPlayers[0]->gameObject()->parent(), mp().othersPlayersParent.get());
    EXPECT_EQ(SentNames().back(), "cancel_cmd");
}

TEST_F(CollabSceneTest, ACollaboratorLeavingWhileTheProgramWaitsShowsTheLeaveNoticeInsteadOfTheWaitingPanel) {
    ASSERT_TRUE(OpenRoom({{11, "Ann"}, {12, "Ben"}}, 11));
    EXPECT_EQ(mp().mainPanel->sprite, mp().collaborationPanel) << "the main panel wears the collaboration look";
    engine::GameObject::Instantiate(EditingCanvasBuilder::BlockTemplate(A::Forward), cm().mainPanel.get());
    cm().FixCommandsPosition();
    cm().RecountAllPanels();
    mp().SetCorrectStartButton();
    Click(mp().runButtonCollab);
    ASSERT_TRUE(mp().waitingForOthersPanel->activeSelf());
    // Called directly in place of an event from the server. Only one of the two panels may be left
    // showing, and editing stays closed under the notice.
    result().UserDisconnected();
    EXPECT_FALSE(mp().waitingForOthersPanel->activeSelf());
    EXPECT_TRUE(result().leaveRoomPanel->activeSelf());
    EXPECT_EQ(result().leaveRoomPanelText->text, StageResult::UserDisconnectedText);
    EXPECT_FALSE(EditingGate::IsEditingOpen());
}

// The saved status decides what opening the scene does. Running plays the kept run, waiting shows
// the result and reports mission_complete once, ready shows the result without reporting, and
// plain IN_GAME does neither. The lower-case first entry shows that letter case does not matter.
TEST_F(CollabSceneTest, AStartedGameOpenedAgainPicksTheRoomsRoundUp) {
    struct Case {
        std::string status;
        bool runs, resultShown;
        int completes;
    };
    for (const Case& c : {Case{"in_game_running", true, false, 0}, Case{"IN_GAME_WAITING", false, true, 1},
                          Case{"IN_GAME_READY", false, true, 0}, Case{"IN_GAME", false, false, 0}}) {
        SCOPED_TRACE(c.status);
        socket = collab_test::SaveRoom({{11, "Ann"}, {12, "Ben"}}, 12, 7, c.status);
        // Emptied for each case, so that the count of mission_complete at the end belongs to this
        // opening alone.
        socket->sentEvents.clear();
        socket->simulateUserJsonObject = SharedRun({{11, {A::Forward}}, {12, {A::Forward}}});
        CacheStage(scene_test::ContentStage("stage_08_two_friends.json"), "c");
        ASSERT_TRUE(LoadGameScene());
        // Long enough for the countdown and one lock-step round, with 0.2 s to spare. The single
        // Forward then has Ben's robot at tileY 1 if the run was played, and at 0 if not.
        engine::Engine::RunFor(CommandManager::kReadyGoTime + CommandManager::kLockStepRoundTime + 0.2f);
        EXPECT_EQ(map().playerControllers[1]->tileY, c.runs ? 1 : 0);
        EXPECT_EQ(result().resultPanels[1]->activeInHierarchy(), c.resultShown);
        EXPECT_EQ(Sent("mission_complete"), c.completes);
    }
}

// A game opened while its room runs plays the kept run itself; the same run, sent again by the
// server when the game rejoins, is left (the robots are not sent back to their starts).
TEST_F(CollabSceneTest, AKeptRunPlayedOnOpeningIsNotPlayedAgainWhenItComesAgain) {
    socket = collab_test::SaveRoom({{11, "Ann"}, {12, "Ben"}}, 12, 7, "IN_GAME_RUNNING");
    auto run = SharedRun({{11, {A::Forward}}, {12, {A::Forward}}});
    // The run carries its round number, and the very same object is delivered again below, as a
    // repeat from the server would be.
    run["round"] = 2;
    socket->simulateUserJsonObject = run;
    CacheStage(scene_test::ContentStage("stage_08_two_friends.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    engine::Engine::RunFor(CommandManager::kReadyGoTime + CommandManager::kLockStepRoundTime + 0.2f);
    // Must hold before the repeat is sent: a robot that had never moved could not show whether it
    // was sent back.
    ASSERT_EQ(map().playerControllers[1]->tileY, 1);
    socket->HandleEvent("simulation_start", GameSocket::Json::array({run}));
    engine::Engine::RunFor(0.5f);
    EXPECT_EQ(map().playerControllers[1]->tileY, 1);
    EXPECT_FALSE(cm().readyGoCanvas->activeSelf()) << "the run did not start over";
}

}  // namespace
