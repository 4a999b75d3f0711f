// The learning centre's level screen as a learner sees it: planets, chapters and missions with
// their status, the level list, the briefings, the login, offline play and play with friends.

#include "classroom/LCSceneFixture.h"

#include "classroom/ChapterPanel.h"
#include "classroom/ChapterPanelPaging.h"
#include "classroom/MissionPanel.h"
#include "collab/GameSocket.h"
#include "progression/StageDescriptionPanel.h"
#include "engine/Animator.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/WordKeys.h"

namespace lc_test {
namespace {

// A missing object counts as inactive, so EXPECT_FALSE(Active(...)) also holds for a child that
// does not exist.
bool Active(engine::GameObject* g) { return g && g->activeInHierarchy(); }
// Gives null for an unknown path but needs a valid parent itself, which matters when calls are
// nested.
engine::GameObject* Child(engine::GameObject* g, const std::string& path) {
    engine::Transform* t = g->transform.Find(path);
    return t ? t->gameObject() : nullptr;
}
MissionPanel* Mission(engine::GameObject* g) { return g->GetComponent<MissionPanel>(); }

TEST_F(LCSceneTest, AGuestSeesTheFirstPlanetWithItsChaptersAndOnlyTheFirstMissionOpen) {
    ASSERT_TRUE(Open()) << AllLogs();
    const LCLevelDetails& first = Catalogue().GetLevelDetailsList().at(0);
    EXPECT_EQ(account->ChosenLevelId(), first.id);
    // The key is the level's order while the id comes from the catalogue; the two need not be
    // equal.
    EXPECT_EQ(account->ChosenLevelKey(), 1);
    EXPECT_TRUE(Active(Scene().planets[0]));
    EXPECT_FALSE(Active(Scene().planets[1]));
    // Checks the last state played, as the history may hold earlier ones.
    EXPECT_EQ(Scene().manager->planetAnimation->playedStates().back(), "Show3DIsland");
    EXPECT_EQ(Scene().manager->levelNumber->text, "Level 1");
    EXPECT_EQ(Scene().manager->levelName->text, first.levelName.en_US);
    ASSERT_NE(GeneralLoadingScreen::instance, nullptr);
    // The loading canvas has to be hidden again by the time the chapters show, or it would still
    // cover them.
    EXPECT_FALSE(Active(GeneralLoadingScreen::instance->canvas.get()));

    const auto chapters = Chapters();
    // Locked chapters get a card as well, so the count equals the stages of the level, not the
    // open ones.
    ASSERT_EQ(chapters.size(), first.stages.size());
    EXPECT_TRUE(Active(chapters[0]));
    EXPECT_FALSE(Active(Child(chapters[0], "LockImage")));
    EXPECT_TRUE(Active(Child(chapters[0], "ChapterText")));
    EXPECT_EQ(Child(chapters[0], "ChapterText")->GetComponent<engine::Label>()->text, "Chapter " + first.stages[0].name);
    EXPECT_EQ(Child(chapters[0], "StarText")->GetComponent<engine::Label>()->text, "0/" + std::to_string(first.stages[0].totalStars));
    EXPECT_TRUE(Active(Child(chapters[1], "LockImage")));  // the next chapter waits for this one
    const auto missions = Missions(chapters[0]);
    ASSERT_EQ(missions.size(), first.stages[0].questions.size());
    EXPECT_TRUE(Mission(missions[0])->isUnlocked);
    EXPECT_EQ(Child(missions[0], "MissionNumberText")->GetComponent<engine::Label>()->text, "1");
    // On a locked mission the lock image takes the place of the number, so exactly one of the two
    // is active.
    EXPECT_FALSE(Mission(missions[1])->isUnlocked);
    EXPECT_TRUE(Active(Child(missions[1], "LockImage")));
    EXPECT_FALSE(Active(Child(missions[1], "MissionNumberText")));

    // A guest is offered the login and play with friends; the settings are there.
    EXPECT_TRUE(Active(Scene().topLeftLoginButton));
    EXPECT_TRUE(Active(Scene().playWithFriendsButton));
    EXPECT_TRUE(ShowsWord(WordKeys::SelectChapter));
}

TEST_F(LCSceneTest, ALockedMissionOpensTheLockedDialogAndAnOpenOneItsBriefingThenTheGame) {
    ASSERT_TRUE(Open()) << AllLogs();
    const auto missions = Missions(Chapters()[0]);
    // Tap accepts this button because it is active; the click must then have no effect, which the
    // next line checks.
    Tap(Child(missions[1], "PlayButton"));  // shown but locked: the button is not interactable
    EXPECT_FALSE(Active(Scene().lockedDialog));
    Tap(missions[1]);  // the tile says why
    EXPECT_TRUE(Active(Scene().lockedDialog));
    EXPECT_TRUE(ShowsWord(WordKeys::LockedDialogTextLC));
    EXPECT_TRUE(Logged("open lock dialog"));

    const LCStageDetails& stage = Catalogue().GetLevelDetailsList().at(0).stages.at(0);
    Tap(Child(missions[0], "PlayButton"));
    // The names are shifted against the catalogue: the chosen chapter holds a stage id, and the
    // chosen stage holds a question id.
    EXPECT_EQ(account->ChosenChapterId(), stage.id);
    EXPECT_EQ(account->ChosenStageId(), stage.questions[0].id);
    // In single play the room id is the four-letter text "null", not an empty string.
    EXPECT_EQ(account->RoomId(), "null");
    EXPECT_EQ(GameDataCtx::isShowTutorial, stage.questions[0].showTutorial);
    // The first question's briefing has a picture: the large panel.
    EXPECT_TRUE(Active(Scene().descriptionPanel));
    EXPECT_FALSE(Active(Scene().descriptionPanelSmall));
    EXPECT_EQ(Scene().manager->currentLevelInfo->questionId, stage.questions[0].id);

    Tap(Scene().playButtons[0]);
    // The play button just starts the scene change, so frames are pumped until the game scene is
    // the active one.
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "GameScene"; }, 5));
    EXPECT_TRUE(GameDataCtx::isSinglePlayer);
    EXPECT_FALSE(GameDataCtx::isDeveloperMode);
}

TEST_F(LCSceneTest, BriefingsChooseTheirPanelByTheFirstPage) {
    ASSERT_TRUE(Open());
    LearningCenterLevelManager& m = *Scene().manager;
    // The panel depends on the first page: no page gives the large panel, text alone the small
    // one, and a page with neither picture nor text the large one again.
    QuestionInStagePopupInfo none;
    none.objective.en_US = "Reach the flag";
    m.OpenDescriptionPanel(none);
    EXPECT_TRUE(Active(Scene().descriptionPanel));
    EXPECT_EQ(m.stageDescriptionPanel->pictureText->text, "");
    EXPECT_TRUE(Logged("stage info ::0"));

    QuestionInStagePopupInfo textOnly = none;
    textOnly.imagesAndText.push_back({});
    textOnly.imagesAndText[0].text.en_US = "Only words";
    // Opening one panel has to close the other: the large one is still open from the step before.
    m.OpenDescriptionPanel(textOnly);
    EXPECT_TRUE(Active(Scene().descriptionPanelSmall));
    EXPECT_FALSE(Active(Scene().descriptionPanel));

    QuestionInStagePopupInfo emptyPage = none;
    emptyPage.imagesAndText.push_back({});
    m.OpenDescriptionPanel(emptyPage);
    EXPECT_TRUE(Active(Scene().descriptionPanel));
    EXPECT_FALSE(Active(Scene().descriptionPanelSmall));

    // While the introduction's hand shows, briefings stay and the level list does not open.
    GameDataCtx::isShowMissionHand = true;
    Tap(Scene().closeButtons[0]);
    EXPECT_TRUE(Active(Scene().descriptionPanel));
    // Calls the handler directly, so the refusal is shown to come from the manager and not from a
    // button that cannot be clicked.
    m.OnClickOpenLevelSelection();
    EXPECT_FALSE(Active(Scene().levelSelectOverlay));
    GameDataCtx::isShowMissionHand = false;
    // The same button works once the flag is down, so the earlier refusal came from the flag.
    Tap(Scene().closeButtons[0]);
    EXPECT_FALSE(Active(Scene().descriptionPanel));
}

TEST_F(LCSceneTest, TheLevelListSwitchesPlanetAndChaptersAndALevelPastThreeShowsTheFirstPlanet) {
    ASSERT_TRUE(Open());
    Tap(Scene().openLevelSelectionButton);
    ASSERT_TRUE(Active(Scene().levelSelectOverlay));
    const auto& levels = Catalogue().GetLevelDetailsList();
    // One entry per catalogue level, named by its position in the order, hence the lookup of
    // "Level2" below.
    ASSERT_EQ(Scene().levelSelectParent->transform.childCount(), static_cast<int>(levels.size()));
    engine::GameObject* second = Child(Scene().levelSelectParent, "Level2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Child(second, "LevelNumberText")->GetComponent<engine::Label>()->text, "Level 2");
    EXPECT_FALSE(Active(Child(second, "Separator")));  // the last entry
    EXPECT_TRUE(Active(Child(Child(Scene().levelSelectParent, "Level1"), "Separator")));

    Tap(second);
    EXPECT_FALSE(Active(Scene().levelSelectOverlay));
    EXPECT_EQ(account->ChosenLevelId(), levels[1].id);
    EXPECT_EQ(account->ChosenLevelKey(), 2);
    // The switch takes several frames: the chapters come back after the tap has already stored the
    // new level.
    ASSERT_TRUE(PumpUntil([] { return Active(Scene().chapterParent); }));
    EXPECT_TRUE(Active(Scene().planets[1]));
    EXPECT_EQ(Scene().manager->levelNumber->text, "Level 2");
    const auto played = Scene().manager->planetAnimation->playedStates();
    ASSERT_GE(played.size(), 2u);
    // The last two states should be a hide followed by a show. The size check above matters
    // because size() - 2 is unsigned and would wrap for a shorter history.
    EXPECT_EQ(played[played.size() - 2], "Hide3DIsland");
    EXPECT_EQ(Chapters().size(), levels[1].stages.size());
    EXPECT_EQ(Chapters()[0]->GetComponent<ChapterPanel>()->stage.id, levels[1].stages[0].id);

    // A level of order 5 is shown on the first planet.
    LCLevelDetails far = levels[1];
    far.order = 5;
    Scene().manager->UpdateLevelFrameDetail(5, far);
    // There are three planets, so order 5 falls back to key 1. The key is stored first, and
    // SetCorrectPlanet then turns it into the visible planet.
    EXPECT_EQ(account->ChosenLevelKey(), 1);
    Scene().manager->SetCorrectPlanet();
    EXPECT_TRUE(Active(Scene().planets[0]));
    EXPECT_FALSE(Active(Scene().planets[1]));
}

TEST_F(LCSceneTest, AWinIsShownWhenTheScreenOpensAgainOnTheSameChapter) {
    ASSERT_TRUE(Open());
    const LCLevelDetails& level = Catalogue().GetLevelDetailsList().at(0);
    const LCStageDetails& stage = level.stages.at(0);
    Tap(Child(Missions(Chapters()[0])[0], "PlayButton"));
    Tap(Scene().playButtons[0]);
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "GameScene"; }, 5));
    // The stage result records the win locally and the play reaches the server.
    LCStageCatalogue::UpdateQuestionStatusAfterCompletedQuestion(level.id, stage.id, stage.questions[0].id, 3);
    // The play is queued for the guest here; opening the screen again sends it before the progress
    // is asked for.
    engine::Singleton<APICallHandler>::Instance()->AddEntireTrialLog(Win(account->UserId(), stage.questions[0].id, 3));

    ASSERT_TRUE(Open()) << AllLogs();
    EXPECT_EQ(account->ChosenChapterId(), stage.id);
    // The screen returns to the chapter that was played, whose page is index 0.
    EXPECT_EQ(Scene().manager->chapterPaging->Index(), 0);
    const auto missions = Missions(Chapters()[0]);
    EXPECT_TRUE(Mission(missions[0])->isUnlocked);
    // One win opens exactly one more mission: the second is open, the third still locked.
    EXPECT_TRUE(Mission(missions[1])->isUnlocked);
    EXPECT_FALSE(Mission(missions[2])->isUnlocked);
    for (int s = 1; s <= 3; ++s) EXPECT_TRUE(Active(Child(missions[0], "Star" + std::to_string(s))));
    // Local status and server both know of the 3 stars, and the chapter must show 3, not their sum
    // of 6.
    EXPECT_EQ(Child(Chapters()[0], "StarText")->GetComponent<engine::Label>()->text, "3/" + std::to_string(stage.totalStars));
    EXPECT_EQ(server->store().CountPlays(account->UserId()), 1);  // sent with the progress update
}

TEST_F(LCSceneTest, WithoutTheServerTheScreenUsesTheCacheOrOffersARetry) {
    ASSERT_TRUE(Open());
    // Read before the stop, so that the server can come back on the same port later.
    const int port = server->port();
    server->Stop();
    // The same process: the status is still set.
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Logged("Applied cached status."));
    EXPECT_FALSE(Active(Scene().generalErrorMessage));

    // A fresh start with no cache: the error message, whose retry works once the server is back.
    Catalogue().ClearAllStatus(true);
    // Open also succeeds on the error message, so the two checks that follow decide which outcome
    // it was.
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Active(Scene().generalErrorMessage));
    EXPECT_FALSE(Active(Scene().chapterParent));
    ASSERT_NO_FATAL_FAILURE(StartServer(port));
    Tap(Scene().retryButton);
    // The retry loads in place, without opening the scene again, so the wait is for the chapters
    // alone.
    ASSERT_TRUE(PumpUntil([] { return Active(Scene().chapterParent); })) << AllLogs();
    EXPECT_FALSE(Active(Scene().generalErrorMessage));
    EXPECT_TRUE(Mission(Missions(Chapters()[0])[0])->isUnlocked);
}

TEST_F(LCSceneTest, LoggingInSendsTheGuestsPlaysFirstThenShowsTheLearnersOwnProgress) {
    ASSERT_TRUE(server->store().AddAccount("noa", "pw-noa-2468"));
    ASSERT_TRUE(Open());
    // Kept now because UserId() changes with the login, and the plays are counted under the
    // guest's id afterwards.
    const int guest = account->UserId();
    const LCStageDetails& stage = Catalogue().GetLevelDetailsList().at(0).stages.at(0);
    engine::Singleton<APICallHandler>::Instance()->AddEntireTrialLog(Win(guest, stage.questions[0].id, 2));
    LCStageCatalogue::UpdateQuestionStatusAfterCompletedQuestion(Catalogue().GetLevelDetailsList().at(0).id, stage.id,
                                                                 stage.questions[0].id, 2);
    // Sets a chapter on purpose, so that the -1 expected after the login proves a reset and not a
    // value that was never set.
    account->SetChosenChapterId(stage.id);

    Tap(Scene().topLeftLoginButton);
    ASSERT_TRUE(Active(Scene().loginPanel));
    // Blank fields: nothing is sent.
    Tap(Scene().loginButton);
    EXPECT_TRUE(Logged("username and password cannot be blank"));
    EXPECT_EQ(account->IsGuestAccount(), 1);

    Scene().usernameField->SetText("noa");
    Scene().passwordField->SetText("pw-noa-2468");
    Tap(Scene().loginButton);
    // Waits for both conditions: the account may already be the learner's while the chapters are
    // still loading.
    ASSERT_TRUE(PumpUntil([&] { return account->IsGuestAccount() == 0 && Active(Scene().chapterParent); })) << AllLogs();
    // The play is counted under the guest's id, so it was sent before the account changed and was
    // not credited to the learner.
    EXPECT_EQ(server->store().CountPlays(guest), 1);
    EXPECT_NE(account->UserId(), guest);
    EXPECT_FALSE(Active(Scene().loginPanel));
    EXPECT_FALSE(Active(Scene().topLeftLoginButton));
    EXPECT_FALSE(Active(Scene().playWithFriendsButton));
    EXPECT_TRUE(ShowsText("noa"));  // the learner, where the login button was
    EXPECT_EQ(account->ChosenChapterId(), -1);  // reset: the account's default level opens
    EXPECT_EQ(account->ChosenLevelId(), Catalogue().GetLevelIdByOrder(1));
    // The guest's win is not the learner's.
    EXPECT_FALSE(Mission(Missions(Chapters()[0])[1])->isUnlocked);
    // The local win was recorded in the same manager, so this shows that the guest's status was
    // dropped at login and not merged.
    EXPECT_FALSE(Catalogue().GetQuestionStatus(stage.questions[0].id).isCompleted);
    const std::string logs = AllLogs();
    // The password was typed and sent, and must not turn up in a log message.
    EXPECT_EQ(logs.find("pw-noa-2468"), std::string::npos);
}

TEST_F(LCSceneTest, AWrongPasswordShowsTheLoginErrorAndKeepsTheGuest) {
    ASSERT_TRUE(server->store().AddAccount("noa", "pw-noa-2468"));
    ASSERT_TRUE(Open());
    Tap(Scene().topLeftLoginButton);
    Scene().usernameField->SetText("noa");
    Scene().passwordField->SetText("wrong");
    Tap(Scene().loginButton);
    // Waits for the translated message on an active label, since the refusal arrives some frames
    // after the tap.
    ASSERT_TRUE(PumpUntil([] { return ShowsWord(WordKeys::IncorrectLogin); })) << AllLogs();
    EXPECT_EQ(account->IsGuestAccount(), 1);
    // The panel stays open, so the learner can correct the password without starting over.
    EXPECT_TRUE(Active(Scene().loginPanel));
}

TEST_F(LCSceneTest, PlayWithFriendsSaysItIsNotAvailableUntilCollaborationIsThere) {
    ASSERT_TRUE(Open());
    // No hook is set at this point, and an empty hook counts as not available.
    Tap(Scene().playWithFriendsButton);
    EXPECT_TRUE(Active(Scene().playgroundPanel));
    EXPECT_TRUE(Active(Scene().playgroundNotAvailable));
    EXPECT_TRUE(ShowsWord(WordKeys::PlaygroundNotAvailable));
    Scene().manager->OnClickClosePlayWithFriends();
    EXPECT_FALSE(Active(Scene().playgroundPanel));

    // The hook is asked at the tap, so setting it after the screen was built is enough; TearDown
    // empties it again.
    LearningCenterLevelManager::isPlayWithFriendsAvailable = [] { return true; };
    Tap(Scene().playWithFriendsButton);
    EXPECT_FALSE(Active(Scene().playgroundNotAvailable));
}

TEST_F(LCSceneTest, AStartedCollaborativeGameIsEnteredWithoutLoadingTheLevelList) {
    // The socket has heard "start_game" for room r-7, question 1001.
    RoomDetailsJson started;
    started.roomID = "r-7";
    started.questionID = 1001;
    started.playerList.resize(2);
    // Filling the saved message by hand replaces the socket traffic; the screen finds it there
    // when it starts.
    engine::Singleton<GameSocket>::Instance()->savedStartGameJson = started;
    // Loads the scene directly because Open expects to stay on the level screen and would return
    // false here.
    engine::SceneManager::LoadScene(LearningCenterLevelSceneBuilder::kSceneName);
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "GameScene"; }, 5)) << AllLogs();
    EXPECT_EQ(account->RoomId(), "r-7");
    // Again the question id goes into the chosen stage, as in single play, but with a real room id
    // beside it.
    EXPECT_EQ(account->ChosenStageId(), 1001);
    EXPECT_FALSE(GameDataCtx::isSinglePlayer);
    // The missing message shows that the level list was skipped, not loaded and then left.
    EXPECT_FALSE(Logged("Count of StageDetailsList"));
}

}  // namespace
}  // namespace lc_test
