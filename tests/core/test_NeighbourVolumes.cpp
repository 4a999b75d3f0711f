// Plays on the real game scene whose crystals, magic boxes and goal flags stand on neighbouring
// tiles: the robot's volume and the standing volumes overlap for a moment across a tile border,
// so the robot enters the next one before it leaves the last, and a jump's arc passes through
// volumes above the tile it lands on. What it meets must still be what stands on its tile.

#include "core/GameSceneFixture.h"

#include "collab/GameSocket.h"
#include "collab/MultiplayerManager.h"
#include "model/CommandNotation.h"
#include "core/PlayerController.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "scenes/EditingCanvasBuilder.h"

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace scene_test {
namespace {

using engine::GameObject;
using engine::Vector3;
using Json = nlohmann::ordered_json;
using Tile = std::tuple<int, int, int>;

constexpr int kGoodCrystal = 1, kMagicBox = 4;

struct Start {
    Tile start;
    int direction;  // 1 north, 2 south, 3 west, 4 east
    Tile goal;
};

// A stage definition with these floor tiles, objects ({typeId, tile}) and robots; every block
// is allowed without limit.
std::string StageText(const std::vector<Tile>& floor, const std::vector<std::pair<int, Tile>>& objects,
                      const std::vector<Start>& players, int goodCrystalsInBoxes = 0) {
    Json stage;
    for (const Start& p : players)
        stage["players"].push_back({{"startPosX", std::get<0>(p.start)}, {"startPosY", std::get<1>(p.start)},
                                    {"startPosZ", std::get<2>(p.start)}, {"startRotation", p.direction},
                                    {"endPosX", std::get<0>(p.goal)}, {"endPosY", std::get<1>(p.goal)},
                                    {"endPosZ", std::get<2>(p.goal)}});
    for (const auto& [x, y, z] : floor)
        stage["stageMap"].push_back({{"posX", x}, {"posY", y}, {"posZ", z}, {"typeId", 1}});
    stage["additonal"] = Json::array();
    for (const auto& [type, at] : objects)
        stage["additonal"].push_back(
            {{"typeId", type}, {"pos1X", std::get<0>(at)}, {"pos1Y", std::get<1>(at)}, {"pos1Z", std::get<2>(at)}});
    stage["limitation"] = Json::array({{{"typeId", 13}, {"limitCount", -1}}});
    stage["starCondition"] = {{"star_1", ""}, {"star_2", ""}, {"star_3", ""}};
    stage["presetCommand"] = Json::array();
    stage["isArModeOn"] = 0;
    stage["totalNoOfCrystal"] = goodCrystalsInBoxes;
    return stage.dump();
}

// A row of floor tiles going north from (0, 0) or east from (0, 0).
std::vector<Tile> Column(int length) {
    std::vector<Tile> tiles;
    for (int y = 0; y < length; ++y) tiles.emplace_back(0, y, 0);
    return tiles;
}
std::vector<Tile> Row(int length) {
    std::vector<Tile> tiles;
    for (int x = 0; x < length; ++x) tiles.emplace_back(x, 0, 0);
    return tiles;
}

// The stage tile under a scene position (x, z, y).
Tile TileAt(Vector3 scene) {
    return {static_cast<int>(std::lround(scene.x)), static_cast<int>(std::lround(scene.z)),
            static_cast<int>(std::lround(scene.y))};
}

class NeighbourVolumesTest : public GameSceneTest {
protected:
    bool Load(const std::string& stage) {
        CacheStage(stage, "c" + std::to_string(++loads_));
        if (!LoadGameScene()) return false;
        engine::Engine::RunFrames(3);  // the palette and the run button settle
        return true;
    }

    PlayerController& Robot(int slot = 0) const { return *map().playerControllers.at(slot); }
    Tile RobotTile(int slot = 0) const { return {Robot(slot).tileX, Robot(slot).tileY, Robot(slot).tileZ}; }

    // The program, in the command notation, laid into the main panel as the editor's own blocks.
    void PlaceProgram(const std::string& notation) {
        CommandNotationResult parsed = ParseCommandNotation(notation);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        for (const AnswerJSON& block : parsed.commands) Place(cm().mainPanel.get(), block);
        cm().FixCommandsPosition();
        cm().RecountAllPanels();
        MultiplayerManager::instance->SetCorrectStartButton();
        engine::Engine::Frame();
    }

    // Presses run and plays until the stage is won, reset, or the program has run out.
    void PlayToTheEnd(float maxSeconds = 40) {
        engine::Input::Click(Find("RunButtonSingle"));
        engine::Engine::Frame();
        ASSERT_FALSE(cm().areCommandsRunning) << "the run started";
        ASSERT_TRUE(engine::Engine::RunUntil(
            [this] { return result().isGameEnd || cm().areCommandsRunning || cm().mainRunTask.done(); }, maxSeconds));
        engine::Engine::RunFrames(3);
    }

    // The tiles of every object volume the robot's volume touches now.
    std::set<Tile> TouchedTiles(int slot = 0) const {
        std::set<Tile> tiles;
        const engine::Collider* robot = Robot(slot).playerCollider.get();
        for (const engine::Ref<GameObject>& holder : {map().crystalsParent, map().magicBoxesParent,
                                                      map().endPointsParent, map().switchesParent})
            for (engine::Collider* volume : holder->GetComponentsInChildren<engine::Collider>())
                if (volume->isTrigger && engine::Physics::AreTouching(robot, volume))
                    tiles.insert(TileAt(volume->gameObject()->transform.position()));
        return tiles;
    }

private:
    void Place(GameObject* list, const AnswerJSON& block) {
        GameObject* placed = GameObject::Instantiate(EditingCanvasBuilder::BlockTemplate(block.GetCommandActions()), list);
        if (auto* loop = placed->GetComponent<LoopActionBlock>()) loop->loopCount = block.count;
        if (auto* test = placed->GetComponent<IfActionBlock>()) test->ifConditionEnum = block.condition;
        if (GameObject* inner = CommandManager::GetChildList(placed))
            for (const AnswerJSON& child : block.child) Place(inner, child);
    }

    int loads_ = 0;
};

// Crystals at (0, 1) and (0, 2), the robot at (0, 0) facing them, the goal aside at (1, 0).
TEST_F(NeighbourVolumesTest, StepsFromOneCrystalStraightOntoTheNextSeeTheNextOne) {
    const std::string stage = StageText(Column(4), {{kGoodCrystal, {0, 1, 0}}, {kGoodCrystal, {0, 2, 0}}},
                                        {{{0, 0, 0}, 1, {1, 0, 0}}});
    struct Case {
        const char* program;
        int collected;
        Tile end;
        bool onCrystal;  // the robot ends on a crystal it has not taken
    };
    for (const Case& c : {Case{"F,F,C", 1, {0, 2, 0}, false}, Case{"F,F,IF_Cs(C)", 1, {0, 2, 0}, false},
                          Case{"F,C,F,C", 2, {0, 2, 0}, false}, Case{"F,F", 0, {0, 2, 0}, true},
                          Case{"F,F,F", 0, {0, 3, 0}, false}}) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(Load(stage));
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(c.program));
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        EXPECT_EQ(result().totalStars, c.collected);
        EXPECT_EQ(result().energyBarPercentageText->text, std::to_string(c.collected) + "/2");
        EXPECT_EQ(RobotTile(), c.end);
        // At rest the robot is in the volumes of its own tile only, and knows the crystal it stands on.
        EXPECT_EQ(TouchedTiles(), c.onCrystal ? std::set<Tile>{c.end} : std::set<Tile>{});
        EXPECT_EQ(Robot().CheckIfGoodCrystal(), c.onCrystal);
    }
}

// Three magic boxes in a row, two of them good; the robot walks along them and takes every
// good crystal it finds, then goes on to the goal. Whatever the filling, the tile rules say
// two crystals and a win.
TEST_F(NeighbourVolumesTest, ARowOfMagicBoxesCountsTheSameForEveryFilling) {
    const std::string stage = StageText(Row(5), {{kMagicBox, {1, 0, 0}}, {kMagicBox, {2, 0, 0}}, {kMagicBox, {3, 0, 0}}},
                                        {{{0, 0, 0}, 4, {5, 0, 0}}}, 2);
    std::set<std::string> fillings;
    for (uint32_t seed = 1; seed <= 20 && fillings.size() < 3; ++seed) {
        engine::Random::InitState(seed);
        ASSERT_TRUE(Load(stage));
        std::string filling = "???";
        for (const auto& box : map().magicBoxesParent->children()) {
            const auto [x, y, z] = TileAt(box->transform.position());
            if (x >= 1 && x <= 3) filling[x - 1] = box->name.rfind("GoodCrystal", 0) == 0 ? 'G' : 'B';
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", boxes " + filling);
        fillings.insert(filling);
        ASSERT_NO_FATAL_FAILURE(PlaceProgram("LP_L3(F,IF_Cs(C)),F,F"));
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        EXPECT_TRUE(result().isGameEnd);
        ASSERT_EQ(cm().resultTrials.trialsList.size(), 1u);
        EXPECT_EQ(cm().resultTrials.trialsList[0].collectablesCollected, 2);
    }
    EXPECT_EQ(fillings, (std::set<std::string>{"BGG", "GBG", "GGB"})) << "every filling was played";
}

// Two players whose goals are neighbours: robot 0 walks onto the first and straight on to the
// second. It stands on a goal all the while and is one robot on a goal, not two: the room of
// two has not won.
TEST_F(NeighbourVolumesTest, StepsFromOneGoalOntoTheNextCountOneRobotOnAGoal) {
    GameDataCtx::isSinglePlayer = false;
    RoomDetailsJson room;
    room.playerList = {{11, "Ann", "F", "true", "player"}, {12, "Bo", "M", "true", "player"}};
    engine::Singleton<GameSocket>::Instance()->savedStartGameJson = room;
    account->SetAmsId(11);
    account->SetRoomId("room-1");
    std::vector<Tile> floor = Column(4);
    floor.emplace_back(3, 0, 0);
    ASSERT_TRUE(Load(StageText(floor, {}, {{{0, 0, 0}, 1, {0, 1, 0}}, {{3, 0, 0}, 1, {0, 2, 0}}})));
    ASSERT_TRUE(Robot().playerCollider->enabled()) << "collaborative play meets the map from the start";

    auto step = [this] {
        bool done = false;
        Robot().ForwardMotionAction(false, [&done] { done = true; });
        // A room that counts a robot twice wins at once, and the win ends the step.
        ASSERT_TRUE(engine::Engine::RunUntil([&] { return done || result().isGameEnd; }, 2));
        engine::Engine::RunFrames(3);
    };
    struct After {
        Tile tile;
        bool onGoal;
        int robotsOnGoals;
    };
    for (const After& expected : {After{{0, 1, 0}, true, 1}, After{{0, 2, 0}, true, 1}, After{{0, 3, 0}, false, 0}}) {
        ASSERT_NO_FATAL_FAILURE(step());
        EXPECT_EQ(RobotTile(), expected.tile);
        EXPECT_EQ(Robot().isAboveEndPoint, expected.onGoal);
        EXPECT_EQ(result().playerReachEndPoint, expected.robotsOnGoals);
        EXPECT_FALSE(result().isGameEnd);
    }
}

// A jump's arc rises above the tile it starts from: jumping down next to a goal that stands a
// level above the landing tile passes through the flag's volume, and must not win. A jump that
// lands on a raised goal wins.
TEST_F(NeighbourVolumesTest, OnlyAJumpThatLandsOnTheGoalWins) {
    struct Case {
        const char* what;
        std::vector<Tile> floor;
        Tile start, goal, end;
        bool wins;
    };
    for (const Case& c : {Case{"down past the goal above the landing tile", {{0, 0, 1}, {0, 1, 0}}, {0, 0, 1},
                               {0, 1, 1}, {0, 1, 0}, false},
                          Case{"up onto the raised goal", {{0, 0, 0}}, {0, 0, 0}, {0, 1, 1}, {0, 1, 1}, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(StageText(c.floor, {}, {{c.start, 1, c.goal}})));
        ASSERT_NO_FATAL_FAILURE(PlaceProgram("J"));
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        EXPECT_EQ(RobotTile(), c.end);
        EXPECT_EQ(result().isGameEnd, c.wins);
        EXPECT_EQ(Robot().isAboveEndPoint, c.wins);
        EXPECT_EQ(result().playerReachEndPoint, c.wins ? 1 : 0);
        EXPECT_EQ(cm().resultTrials.trialsList.size(), c.wins ? 1u : 0u) << "only a win records an attempt";
        if (!c.wins) {
            EXPECT_TRUE(TouchedTiles().empty()) << "at rest under the goal, out of its volume";
        }
    }
}

}  // namespace
}  // namespace scene_test
