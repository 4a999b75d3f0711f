// The set-up of the game scene on the real "GameScene": where the stage definition comes from
// (cache, server, checksum records), what is built from it, the profile header, the robots of a
// collaborative room, the camera, the planet base and a restart within the same scene.

#include "core/GameSceneFixture.h"

#include "config/GameConfig.h"
#include "progression/LCStageInfo.h"

#include "collab/GameSocket.h"
#include "core/BaseCrystalAndWater.h"
#include "core/CameraRotation.h"
#include "core/PlayerController.h"
#include "engine/RenderEnvironment.h"
#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "scenes/GameSceneBuilder.h"
#include "shell/LanguageManager.h"

#include <algorithm>
#include <cmath>

namespace scene_test {
namespace {

using engine::GameObject;
using engine::Vector3;

// Stages are compared as parsed values, so differences in spacing or line breaks between the
// served text and the cached file don't matter. Text that is not JSON makes parse throw, which
// fails the test.
nlohmann::ordered_json Json(const std::string& text) { return nlohmann::ordered_json::parse(text); }

// Searches the whole log for a fragment, so the rest of the message may change. A match says that
// the text was logged at some point, not at which step.
bool Logged(const std::string& text) {
    for (const auto& record : Log::Instance().GetAllLogs())
        if (record.message.find(text) != std::string::npos) return true;
    return false;
}

// Looks the word up in the language in force at the call, so expected texts don't tie a test to
// one language.
std::string Word(const std::string& key) { return engine::Singleton<LanguageManager>::Instance()->GetWord(key); }

// ---- where the definition comes from ----

TEST_F(GameSceneTest, FirstPlayFetchesTheDefinitionCachesItAndRecordsItsChecksum) {
    // The server's answer and the checksum are both in place before the load, because the lookup
    // runs while the scene starts.
    const std::string stage = ContentStage("stage_01_first_steps.json");
    ServeStage(stage);
    GameDataCtx::chosenChecksum = "v1";
    ASSERT_TRUE(LoadGameScene());
    EXPECT_EQ(serverAnswers, 1);
    // The log line shows that the lookup went through the branch for a question without a record.
    EXPECT_TRUE(Logged("doesnt exist in db"));
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    EXPECT_EQ(Json(ReadText(CacheFile())), Json(stage));
    auto rows = api->GetChecksumByQuestionId(kQuestion);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].checksum, "v1");

    // The next play reads the file: what the file says is what is built.
    std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << ContentStage("stage_04_the_secret_switch.json");
    // The file's content has been replaced while its record still says "v1", so the copy counts as
    // current. The answer count staying at 1 rules out the server as the source of the switch.
    ASSERT_TRUE(LoadGameScene());
    EXPECT_EQ(serverAnswers, 1);
    EXPECT_EQ(map().mapDataInfo.GetSwitchsPosition().size(), 1u) << "stage 4's switch, read from the cache";
}

TEST_F(GameSceneTest, AChangedChecksumFetchesAgainOverwritesTheCacheAndUpdatesTheRecord) {
    // CacheStage by itself leaves a copy that counts as current, as the next test relies on, so
    // the differing checksum has to be set after this call.
    CacheStage(ContentStage("stage_01_first_steps.json"), "old");
    GameDataCtx::chosenChecksum = "new";
    // A stage other than the cached one is served, so the file's content afterwards tells whether
    // it was really overwritten.
    const std::string fresh = ContentStage("stage_02_mind_the_crack.json");
    ServeStage(fresh);
    ASSERT_TRUE(LoadGameScene());
    EXPECT_EQ(serverAnswers, 1);
    EXPECT_EQ(Json(ReadText(CacheFile())), Json(fresh));
    auto rows = api->GetChecksumByQuestionId(kQuestion);
    ASSERT_EQ(rows.size(), 1u) << "updated, not inserted again";
    EXPECT_EQ(rows[0].checksum, "new");
}

TEST_F(GameSceneTest, ACurrentCacheIsPlayedWithoutAskingTheServer) {
    CacheStage(ContentStage("stage_04_the_secret_switch.json"), "same");
    ASSERT_TRUE(LoadGameScene());
    // Checks the requests sent and not the answers, so a request that failed unnoticed would also
    // be caught.
    EXPECT_TRUE(api->sentRequests().empty());
    EXPECT_EQ(map().mapDataInfo.GetSwitchsPosition().size(), 1u);
}

TEST_F(GameSceneTest, ACachedFileThatCannotBeReadIsFetchedAgainAndRewritten) {
    // The record matches the chosen checksum, so the broken content alone is what forces the
    // fetch.
    CacheStage("{ not a stage", "same");
    const std::string stage = ContentStage("stage_01_first_steps.json");
    ServeStage(stage);
    ASSERT_TRUE(LoadGameScene());
    EXPECT_EQ(serverAnswers, 1);
    EXPECT_EQ(Json(ReadText(CacheFile())), Json(stage));
    // The question already had a record. Fetching again must leave that single row and not add a
    // second.
    EXPECT_EQ(api->GetChecksumByQuestionId(kQuestion).size(), 1u);
}

// The learning centre plays a downloaded question from its local JSON folder by the file name
// its catalogue gives, and any other question from the server; neither touches the question
// cache or its checksum records.
TEST_F(GameSceneTest, TheLearningCentrePlaysItsLocalFilesAndFetchesTheRestWithoutCaching) {
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    account->SetChosenLevelId(3);
    account->SetChosenChapterId(4);
    // The hook's stage argument receives the account's chosen chapter (4), and its question
    // argument the chosen stage id. The names differ by one step between the two sides.
    LCStageCatalogue::getQuestionMapDataFileName = [](int level, int stage,
                                                      int question) -> std::optional<std::string> {
        if (level == 3 && stage == 4 && question == kQuestion) return "q_switch.json";
        return std::nullopt;
    };
    std::filesystem::create_directories(dataDir / "JSON");
    std::ofstream(dataDir / "JSON" / "q_switch.json", std::ios::binary)
        << ContentStage("stage_04_the_secret_switch.json");
    // Three sources hold three different stages: the local folder stage 4 with a switch, the cache
    // stage 1, the server stage 5 with magic boxes. What gets built therefore names its source.
    CacheStage(ContentStage("stage_01_first_steps.json"), "same");  // the other editions' cache: not asked
    ServeStage(ContentStage("stage_05_mystery_boxes.json"));

    ASSERT_TRUE(LoadGameScene());
    EXPECT_EQ(serverAnswers, 0);
    EXPECT_EQ(map().mapDataInfo.GetSwitchsPosition().size(), 1u) << "stage 4, from the local JSON folder";

    // The hook answers nullopt for this id, which sends the lookup on to the server.
    account->SetChosenStageId(kQuestion + 1);  // not downloaded
    ASSERT_TRUE(LoadGameScene());
    EXPECT_EQ(serverAnswers, 1);
    EXPECT_FALSE(map().mapDataInfo.GetMagicBoxPosition().empty()) << "stage 5, from the server";
    // Neither a cache file nor a checksum record may appear for the question just fetched.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "Questions" / ("question_" + std::to_string(kQuestion + 1) + ".json")));
    EXPECT_TRUE(api->GetChecksumByQuestionId(kQuestion + 1).empty());
    // The catalogue's hook is static and would outlive this test, hence the reset.
    LCStageCatalogue::Reset();
}

TEST_F(GameSceneTest, AFailedRequestShowsTheErrorMessageAndTryAgainRepeatsTheWholeLookup) {
    // No server: the request fails without an answer.
    EXPECT_FALSE(LoadGameScene(2));
    GameObject* error = Find("GeneralErrorMessage");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->activeInHierarchy());
    // Exactly one request: a failure is not repeated until the button is pressed.
    EXPECT_EQ(api->sentRequests().size(), 1u);
    EXPECT_FALSE(map().IsStageReady());

    // Meanwhile a current copy has arrived in the cache: try again looks there first.
    CacheStage(ContentStage("stage_01_first_steps.json"), "c");
    // The click starts the lookup from the beginning. The cache is now current, so the stage gets
    // ready and the request count below stays at 1.
    engine::Input::Click(Find("GeneralErrorTryAgainButton"));
    EXPECT_TRUE(engine::Engine::RunUntil([this] { return map().IsStageReady(); }, 2));
    // The message is hidden and not destroyed, which is why the pointer taken before the click can
    // still be used.
    EXPECT_FALSE(error->activeSelf());
    EXPECT_EQ(api->sentRequests().size(), 1u);
}

TEST_F(GameSceneTest, AnswersThatBuildNothing) {
    // errorShown is about the general message alone. The first two answers build nothing either,
    // but are reported elsewhere, so this message must stay away. The last row is a success whose
    // result holds no definition, and it counts as an error.
    struct Case {
        const char* body;
        bool errorShown;
    } cases[] = {
        {R"({"success":false,"errors":{"code":1,"message":"Token expired"}})", false},  // token-invalid screen
        {R"({"success":false,"errors":{"code":101}})", false},  // the account's own popup
        {R"({"success":false,"errors":{"code":55}})", true},
        {R"({"success":true,"result":[1,2,3]})", true},  // no definition in the answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ServeBody(c.body);
        EXPECT_FALSE(LoadGameScene(1));
        EXPECT_EQ(Find("GeneralErrorMessage") != nullptr, c.errorShown);
        // An empty model shows that a refused answer leaves no partly built stage behind.
        EXPECT_TRUE(map().mapTilesData.empty());
    }
}

// ---- what is built ----

TEST_F(GameSceneTest, TheTileUnderTheGoalFlagIsNotDrawnButStaysInTheModel) {
    CacheStage(ContentStage("stage_01_first_steps.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    // This is a position in tiles. Drawn objects stand at ScenePosition of it, so the two forms
    // must not be compared directly.
    const Vector3 goal = map().mapDataInfo.GetEndPositions().front();
    bool inModel = false;
    for (const auto& tile : map().mapTilesData) inModel = inModel || tile.position == goal;
    EXPECT_TRUE(inModel);
    // The model is what decides where the robot may go. If the tile were dropped there as well as
    // from the drawing, the robot could not step onto its goal.
    EXPECT_TRUE(map().PlayerCanEnterTile(static_cast<int>(goal.x), static_cast<int>(goal.y), static_cast<int>(goal.z)));
    size_t drawn = 0;
    for (const auto& tile : map().tilesParent->children()) {
        ++drawn;
        EXPECT_NE(tile->transform.localPosition, StageMapManager::ScenePosition(goal));
    }
    // One fewer than the model: together with the position check in the loop, this shows that the
    // goal's tile is missing and no other.
    EXPECT_EQ(drawn, map().mapTilesData.size() - 1);
    // The flag stands there instead, with the volume the robot looks for.
    ASSERT_EQ(map().endPointsParent->children().size(), 1u);
    EXPECT_EQ(map().endPointsParent->children()[0]->transform.localPosition, StageMapManager::ScenePosition(goal));
}

TEST_F(GameSceneTest, TheSceneHoldsFourRobotsAndSinglePlayerPlayShowsTheFirstOnItsStart) {
    CacheStage(ContentStage("stage_02_mind_the_crack.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    // All four robots exist even when one plays; the unused ones are inactive, not absent.
    ASSERT_EQ(map().playerControllers.size(), 4u);
    PlayerController* robot = map().playerControllers[0].get();
    EXPECT_TRUE(robot->gameObject()->activeInHierarchy());
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(map().playerControllers[i]->gameObject()->activeInHierarchy());
    EXPECT_EQ(robot->tileX, 0);
    EXPECT_EQ(robot->tileY, 0);
    EXPECT_NEAR(robot->CurrentYaw(), 90.0f, 0.01f);  // "startRotation" 4
    // The palette shows the stage's commands, and nothing else.
    for (const auto& entry : cm().buttonsContainer->children()) {
        auto* block = entry->GetComponent<ActionBlocks>();
        // Children of the palette that carry no command block are passed over.
        if (!block) continue;
        const bool offered = block->commandAction == CommandActions::Forward ||
                             block->commandAction == CommandActions::RotateLeft ||
                             block->commandAction == CommandActions::RotateRight;
        // Comparing the active flag with the expected value works both ways: the three offered
        // commands must show and the others must be hidden.
        EXPECT_EQ(entry->activeSelf(), offered) << static_cast<int>(block->commandAction);
    }
}

TEST_F(GameSceneTest, ThePresetProgramIsLaidOutInThePanels) {
    CacheStage(ContentStage("stage_05_mystery_boxes.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    auto blocks = CommandManager::GetBlocks(cm().mainPanel.get());
    // GetBlocks gives the panel's outermost blocks, so a program nested in one loop counts as 1
    // here, while entireListCommandCount also takes in the blocks inside and comes to 4.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->commandAction, CommandActions::Loop);
    EXPECT_EQ(cm().entireListCommandCount, 4);
    EXPECT_EQ(GameDataCtx::commandsAvailable, 6);
    EXPECT_EQ(result().totalStarsInMap, 2) << "two good crystals in the three magic boxes";
}

// Blocks reach the panels as copies: of the block templates when dragged from the palette, of
// the scene's model blocks for the preset program. Both speak the language of the scene.
TEST_F(GameSceneTest, EveryBlockAChildPlacesSpeaksTheCurrentLanguage) {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    // The language lives in a singleton that outlasts the scene, so the earlier one is kept and
    // put back at the end.
    const LangType before = language->Lang();
    CacheStage(ContentStage("stage_05_mystery_boxes.json"), "c");  // a preset loop holding an if
    // Two languages in a row, with the scene loaded again for each, reveal a label that keeps the
    // words of the round before.
    for (LangType lang : {LangType::Spanish, LangType::English}) {
        SCOPED_TRACE(LangTypeName(lang));
        language->SetLang(lang);
        ASSERT_TRUE(LoadGameScene());
        auto blocks = CommandManager::GetBlocks(cm().mainPanel.get());
        ASSERT_EQ(blocks.size(), 1u);
        std::vector<std::string> texts;
        // The true argument includes inactive children, so labels in hidden parts of a block are
        // checked as well.
        for (auto* label : blocks[0]->gameObject()->GetComponentsInChildren<engine::Label>(true))
            texts.push_back(label->text);
        // Two checks per key: the translated word must be there, and the bare key must not, since
        // a label showing its key was never translated.
        for (const char* key : {"LOOP", "FORWARD", "GOOD_CRYSTAL", "CAN_GO_LEFT", "CAN_GO_RIGHT", "CANT_GO_FORWARD"}) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), language->GetWord(key)), texts.end()) << key;
            EXPECT_EQ(std::find(texts.begin(), texts.end(), key), texts.end()) << key << " shown as its key";
        }
        // What a drag from the palette copies.
        std::vector<std::string> dragged;
        // This looks at the template itself, without a drag. Its labels must already be
        // translated, because a dragged block takes its text from here.
        for (auto* label : EditingCanvasBuilder::BlockTemplate(CommandActions::RotateLeft)
                               ->GetComponentsInChildren<engine::Label>(true))
            dragged.push_back(label->text);
        EXPECT_NE(std::find(dragged.begin(), dragged.end(), language->GetWord("TURN_LEFT")), dragged.end());
    }
    language->SetLang(before);
}

// ---- profile header ----

TEST_F(GameSceneTest, TheMissionNumberHasThreeDigitsAloneAndNoPaddingTogether) {
    // Single play and collaborative play take the mission number from different account fields.
    // Both are given 7, so the two texts differ in padding alone: "007" and "7".
    account->SetChosenStageNum(7);
    account->SetDisplayName("Mei");
    account->SetUserGender(1);
    CacheStage(ContentStage("stage_01_first_steps.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    EXPECT_EQ(map().missionText->text, Word("MISSION") + " 007");
    EXPECT_EQ(map().userNameText->text, "Mei");
    EXPECT_EQ(map().genderImage->sprite, map().femaleAstronautSprite);

    GameDataCtx::isSinglePlayer = false;
    account->SetCollaborationMissionNum(7);
    // InitProfile is called directly to rewrite the header in the scene already loaded, now that
    // the mode has changed.
    map().InitProfile();
    EXPECT_EQ(map().missionText->text, Word("MISSION") + " 7");
}

// ---- a collaborative room ----

TEST_F(GameSceneTest, AnObserverTakesNoRobotAndThePlayersTakeTheSlotsInOrder) {
    GameDataCtx::isSinglePlayer = false;
    auto* socket = engine::Singleton<GameSocket>::Instance();
    RoomDetailsJson room;
    // The observer stands second on purpose. A slot taken straight from the list position would
    // then give robot 1 to the teacher and shift those after.
    room.playerList = {{11, "Ann", "F", "true", "player"},
                       {12, "Teacher", "M", "true", "observer"},
                       {13, "Bo", "M", "true", "player"},
                       {14, "Cy", "F", "true", "player"}};
    // The room is saved on the socket before the load, because that is where the scene's set-up
    // finds its players.
    socket->savedStartGameJson = room;
    // This makes Bo the player at this device: third in the list, but in slot 1 once the observer
    // is skipped.
    account->SetAmsId(13);
    account->SetRoomId("room-1");
    CacheStage(ContentStage("stage_08_two_friends.json"), "c");
    ASSERT_TRUE(LoadGameScene());

    const auto& robots = map().playerControllers;
    // The players 11, 13 and 14 take slots 0, 1 and 2. Id 12 gets none, and the fourth robot stays
    // hidden.
    EXPECT_EQ(robots[0]->playerId, 11);
    EXPECT_EQ(robots[1]->playerId, 13);
    EXPECT_EQ(robots[2]->playerId, 14);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(robots[i]->playerNum, i);
        EXPECT_TRUE(robots[i]->gameObject()->activeInHierarchy());
    }
    EXPECT_FALSE(robots[3]->gameObject()->activeInHierarchy());
    // The player number counts from 0 and equals the robot's slot. The head arrow and the camera
    // placement checked below follow the same index.
    EXPECT_EQ(account->PlayerNumber(), 1);
    EXPECT_TRUE(robots[1]->headArrow->activeSelf());
    EXPECT_FALSE(robots[0]->headArrow->activeSelf());
    EXPECT_EQ(map().perspectiveCamera->transform.localPosition, map().cameraPosition[1]);
}

// ---- camera ----

TEST_F(GameSceneTest, TheOpeningFlightPlaysForOneAndAHalfSecondsExceptOnTutorialStages) {
    CacheStage(ContentStage("stage_01_first_steps.json"), "c");
    // The scene is loaded directly and given two frames, so that the flight is observed near its
    // start and the times below count from there.
    engine::SceneManager::LoadScene("GameScene");
    engine::Engine::RunFrames(2);
    engine::Animator* flight = map().perspectiveCameraAnimator.get();
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(flight->enabled());
    // One second is inside the flight of a second and a half, and 0.6 more takes the total to 1.6,
    // just past its end.
    engine::Engine::RunFor(1.0f);
    EXPECT_TRUE(flight->enabled());
    engine::Engine::RunFor(0.6f);
    EXPECT_FALSE(flight->enabled());

    account->SetChosenStageId(50);  // level key 1's first tutorial stage
    // Cache files and records are kept per question, so the stage has to be stored again under id
    // 50.
    CacheStage(ContentStage("stage_01_first_steps.json"), "c", 50);
    engine::SceneManager::LoadScene("GameScene");
    engine::Engine::RunFrames(2);
    EXPECT_FALSE(map().perspectiveCameraAnimator->enabled());
    // The animator being off could also mean a flight cut short. An empty list of played states
    // shows that none was started.
    EXPECT_TRUE(map().perspectiveCameraAnimator->playedStates().empty());
}

TEST_F(GameSceneTest, SinglePlayerPlayPutsTheCameraOnItsOwnPlacement) {
    CacheStage(ContentStage("stage_01_first_steps.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    // The last of the five placements, index 4, is the one for single play. A player in a room
    // gets the placement of their slot, as with slot 1 in the room test above.
    ASSERT_EQ(map().cameraPosition.size(), 5u);
    EXPECT_EQ(map().perspectiveCamera->transform.localPosition, map().cameraPosition[4]);
}

// One finger on the camera slider, moved sideways by dx pixels.
void DragCameraSlider(float dx) {
    GameObject* slider = GameObject::Find("CameraSlider");
    // The press lands in the middle of the slider's rectangle on the screen. A slider without one
    // makes value() throw, which fails the test at this point.
    engine::Vector2 at = engine::UI::ScreenRect(slider).value().center();
    engine::Input::PressAt(at, 0);
    // A frame follows each of press, move and release, so the scene sees them as separate steps.
    // Without frames between them, the movement could pass unseen.
    engine::Engine::RunFrames(1);
    engine::Input::MoveTo({at.x + dx, at.y}, 0);
    engine::Engine::RunFrames(1);
    engine::Input::ReleaseAt({at.x + dx, at.y}, 0);
    engine::Engine::RunFrames(1);
}

// The direction from the centre to a position, seen from above, in degrees: 0 along +z and 90
// along +x, so an offset of (1, 0, 0) gives 90. Height is ignored. The value jumps between 180 and
// -180, so a plain difference holds for turns that don't cross that line.
float YawAround(Vector3 position, Vector3 centre) {
    return std::atan2(position.x - centre.x, position.z - centre.z) * engine::kRad2Deg;
}

TEST_F(GameSceneTest, OnlyAStageThatAllowsItLetsTheCameraTurnAndRestartsKeepThatAllowance) {
    CacheStage(ContentStage("stage_01_first_steps.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    engine::Engine::RunFrames(3);
    // The flag and the top buttons' animation are checked together, since both follow from whether
    // the stage allows turning.
    EXPECT_TRUE(map().isBlockCameraDrag);
    EXPECT_EQ(map().topButtonsAnimator->currentState(), "TopButtons_FadeIn1");
    GameObject* camera = map().perspectiveCamera.get();
    // The exact position is kept, because a blocked drag must not move the camera at all.
    const Vector3 before = camera->transform.position();
    DragCameraSlider(40);
    EXPECT_EQ(camera->transform.position(), before) << "stage 1 does not allow turning the camera";

    CacheStage(ContentStage("stage_03_up_the_steps.json"), "ar");  // "isArModeOn" 1
    ASSERT_TRUE(LoadGameScene());
    engine::Engine::RunFrames(3);
    EXPECT_FALSE(map().isBlockCameraDrag);
    EXPECT_EQ(map().topButtonsAnimator->currentState(), "TopButtons_FadeIn2");
    // Loading the scene again built new objects, so the camera has to be looked up anew.
    camera = map().perspectiveCamera.get();
    const Vector3 centre = map().cameraRotateCenter;
    const Vector3 start = camera->transform.position();
    DragCameraSlider(40);
    const Vector3 turned = camera->transform.position();
    // The drag becomes a turn about the centre of 40 pixels times kDegreesPerPixel. The next two
    // checks hold the distance and the height still, which leaves a pure orbit.
    EXPECT_NEAR(YawAround(turned, centre) - YawAround(start, centre), 40 * CameraRotation::kDegreesPerPixel, 0.05f);
    EXPECT_NEAR(Vector3::Distance(turned, centre), Vector3::Distance(start, centre), 1e-3f);
    EXPECT_NEAR(turned.y, start.y, 1e-4f);
    EXPECT_FALSE(map().isDraggingCameraSlider) << "released";

    // A restart within the scene: once allowed, turning stays allowed.
    map().InitGame(true, true);
    // InitGame does not finish the stage within the call, so the test waits for it to be ready
    // before looking at the flag.
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return map().IsStageReady(); }, 2));
    engine::Engine::RunFrames(3);
    EXPECT_FALSE(map().isBlockCameraDrag);
}

// ---- planet base ----

TEST_F(GameSceneTest, TheLevelDecidesThePlanetBaseAndTheLook) {
    CacheStage(ContentStage("stage_01_first_steps.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    EXPECT_TRUE(map().levelOneBase->gameObject()->activeSelf());
    EXPECT_FALSE(map().levelTwoBase->gameObject()->activeSelf());
    EXPECT_FALSE(map().sceneLook->fog);

    // The cached stage stays the same and the level key alone changes, so the differences below
    // come from the level and not from the stage definition.
    account->SetChosenLevelKey(2);
    ASSERT_TRUE(LoadGameScene());
    EXPECT_FALSE(map().levelOneBase->gameObject()->activeSelf());
    EXPECT_TRUE(map().levelTwoBase->gameObject()->activeSelf());
    const engine::RenderEnvironment& look = *map().sceneLook;
    EXPECT_TRUE(look.fog);
    EXPECT_EQ(look.fogColor, StageMapManager::kLevelTwoFogColor);
    // The red part is also checked as a number, so an accidental change of the constant would not
    // pass by being compared with itself.
    EXPECT_NEAR(look.fogColor.r, 72.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(look.ambientIntensity, 0.81f);
    // The ambient light and the top of the sky both come from levelTwoSky, so a change to that one
    // value reaches both.
    EXPECT_EQ(look.ambientLight, map().levelTwoSky.color);
    EXPECT_EQ(look.skyTop, map().levelTwoSky.top);
}

// ---- a restart within the scene ----

TEST_F(GameSceneTest, ARestartInTheSameSceneStartsThePlayOver) {
    CacheStage(ContentStage("stage_05_mystery_boxes.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    engine::Engine::RunFrames(3);
    // This pointer is used again after the restart: InitGame puts the existing robots back and
    // does not replace them.
    PlayerController* robot = map().playerControllers[0].get();

    // Run the preset for a while, then stop it: one attempt recorded, the stage reset.
    engine::Input::Click(Find("RunButtonSingle"));
    engine::Engine::RunFor(2.0f);
    // The flag reads the other way round from its name: it is false here, with the robot under
    // way, and true at the end of this test, when the stage waits for a run.
    EXPECT_FALSE(cm().areCommandsRunning);
    EXPECT_NE(robot->tileX, 0);
    // The same call starts and stops. With the program under way it stops it, which is what
    // records the attempt counted below.
    cm().RunCommands();
    engine::Engine::RunFrames(1);
    ASSERT_EQ(cm().resultTrials.trialsList.size(), 1u);
    EXPECT_GT(result().timeSpent, 2.0f);

    map().InitGame(true, true);
    // The trials, the time and the end flag are checked before another frame runs: InitGame clears
    // them within the call. The robot and the panels are checked after the wait, once the stage is
    // built again.
    EXPECT_TRUE(cm().resultTrials.trialsList.empty());
    EXPECT_FLOAT_EQ(result().timeSpent, 0.0f);
    EXPECT_FALSE(result().isGameEnd);
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return map().IsStageReady(); }, 2));
    EXPECT_EQ(robot->tileX, 0);
    EXPECT_EQ(robot->tileY, 0);
    auto blocks = CommandManager::GetBlocks(cm().mainPanel.get());
    ASSERT_EQ(blocks.size(), 1u) << "the panels are emptied and the preset laid out once again";
    // The count is back at 4 and not 8, so the blocks of the first layout are no longer counted.
    EXPECT_EQ(cm().entireListCommandCount, 4);
    EXPECT_TRUE(cm().areCommandsRunning);
    // The planet base takes part in the restart too: its crystal animation must be back in the
    // reset state.
    EXPECT_EQ(map().levelOneBase->crystalAnimator->currentState(), BaseCrystalAndWater::kResetState);
}

// ---- base objects ----

TEST_F(GameSceneTest, BaseObjectsCanBeHiddenSparingTheRobotsVolumes) {
    // This test needs no loaded scene: a bare manager and a small tree of objects are enough.
    GameObject* mapObject = GameObject::Create("StageMapManager");
    auto* map = mapObject->AddComponent<StageMapManager>();
    GameObject* world = GameObject::Create("World");
    auto* tileVolume = GameObject::Create("Floor", world)->AddComponent<engine::Collider>();
    auto* picture = GameObject::Create("Sign", world)->AddComponent<engine::Image>();
    // This object has the same kind of component as "Floor" and the same parent. What sets it
    // apart as a robot is its name.
    auto* robotVolume = GameObject::Create("Player0", world)->AddComponent<engine::Collider>();
    // Only the root is listed, so the manager has to walk down to the children to reach their
    // components.
    map->baseObjects = {world};

    // The first argument is the wanted visibility and the second spares the robots. Their volumes
    // stay on here, so they can still be detected while the world is hidden.
    map->SetAllBaseObjectsVisible(false, true);
    EXPECT_FALSE(tileVolume->enabled());
    EXPECT_FALSE(picture->enabled());
    EXPECT_TRUE(robotVolume->enabled());
    map->SetAllBaseObjectsVisible(false, false);
    EXPECT_FALSE(robotVolume->enabled());
    // Showing with the second argument false brings the robot's volume back as well, which undoes
    // the call before it.
    map->SetAllBaseObjectsVisible(true, false);
    EXPECT_TRUE(tileVolume->enabled());
    EXPECT_TRUE(picture->enabled());
    EXPECT_TRUE(robotVolume->enabled());
}

}  // namespace
}  // namespace scene_test
