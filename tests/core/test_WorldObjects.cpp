/*
 * Checks how a stage definition becomes a playable world: tiles, crystals, magic boxes, flags,
 * switches with doors, breaking tiles and fires. Small definitions are written as JSON text by the
 * helpers, while the parameterized suite runs over the stage files that ContentStages lists. Tests
 * load a definition through the fixture, call the map manager's builders, then compare the
 * children of its parent objects with the parsed definition. Where touch matters, a probe plays
 * the robot and is moved from tile to tile so that trigger volumes react. Loading must come before
 * building, and the play mode must be set before loading, because it decides which tiles are
 * drawn.
 */
#include "WorldFixture.h"

#include "core/RingRotate.h"
#include "engine/Random.h"
#include "engine/Time.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace world_test {
namespace {

using engine::Engine;
using engine::Ref;

using Key = std::tuple<float, float, float>;
// Gives vectors an ordering so that they can be kept in sets. The comparison is exact, so both
// sides must come to the very same floats, as they do when both go through ScenePosition.
Key K(Vector3 v) { return {v.x, v.y, v.z}; }

// A definition with one robot, floor tiles listed as (x, y, z, kind) and "additonal" entries given
// as JSON text.
std::string Stage(const std::vector<std::array<int, 4>>& tiles, const std::string& additional,
                  std::array<int, 3> start = {0, 0, 0}, std::array<int, 3> end = {9, 9, 0}, int crystalsInBoxes = 0) {
    // The additional text is pasted in as it is, so several entries need commas between them and
    // none after the last. An empty text gives an empty list, and the robot's goal defaults to (9,
    // 9, 0), away from the small test floors.
    std::ostringstream os;
    os << R"({"players": [{"startPosX": )" << start[0] << R"(, "startPosY": )" << start[1] << R"(, "startPosZ": )"
       << start[2] << R"(, "startRotation": 1, "endPosX": )" << end[0] << R"(, "endPosY": )" << end[1]
       << R"(, "endPosZ": )" << end[2] << "}], \"stageMap\": [";
    // The comma goes before each tile but the first, which keeps the list valid JSON for no tiles,
    // one or many.
    for (size_t i = 0; i < tiles.size(); ++i)
        os << (i ? ", " : "") << R"({"posX": )" << tiles[i][0] << R"(, "posY": )" << tiles[i][1] << R"(, "posZ": )"
           << tiles[i][2] << R"(, "typeId": )" << tiles[i][3] << "}";
    os << "], \"additonal\": [" << additional << "], \"totalNoOfCrystal\": " << crystalsInBoxes << "}";
    return os.str();
}

// Writes one entry for the additional list. The tests here use kind 1 for a crystal, 2 for a
// switch with its door, 3 for a fire and 4 for a magic box. The second position matters for kind
// 2, where it is the door's tile; the other kinds leave it at zero.
std::string Object(int kind, Vector3 p1, Vector3 p2 = {}) {
    std::ostringstream os;
    os << R"({"typeId": )" << kind << R"(, "pos1X": )" << p1.x << R"(, "pos1Y": )" << p1.y << R"(, "pos1Z": )" << p1.z
       << R"(, "pos2X": )" << p2.x << R"(, "pos2Y": )" << p2.y << R"(, "pos2Z": )" << p2.z << "}";
    return os.str();
}

// ---------------------------------------------------------------------------------------------
// Every builder on every shipped stage

class ContentStageTest : public WorldTest, public ::testing::WithParamInterface<std::filesystem::path> {};

// Works out from the parsed definition what the scene should hold and compares the two. Multisets
// are used where drawing order does not matter but a doubled or lost object must still show. The
// star total has to be zero before the build being checked. A failing ASSERT leaves only this
// helper, not the test that called it.
void ExpectBuiltStage(StageMapManager* map, StageResult* result, bool singlePlayer) {
    const MapDataInfo& info = map->mapDataInfo;
    const auto& floor = info.GetStageFloor();

    // The tile model is the definition's floor, in order; only door tiles are closed.
    std::set<Key> doors;
    for (Vector3 d : info.GetDoorsPosition()) doors.insert(K(d));
    // The sizes must agree before the loop below indexes both lists with the same i.
    ASSERT_EQ(map->mapTilesData.size(), floor.size());
    for (size_t i = 0; i < floor.size(); ++i) {
        EXPECT_EQ(map->mapTilesData[i].position, floor[i].position) << "tile " << i;
        EXPECT_EQ(map->mapTilesData[i].tileTypeId, floor[i].tileTypeId) << "tile " << i;
        bool closedByDoor = doors.count(K(floor[i].position)) != 0;
        // A door can only take walkability away: a tile that its kind makes unwalkable stays so
        // with or without a door.
        EXPECT_EQ(map->mapTilesData[i].isTileWalkable, floor[i].isTileWalkable && !closedByDoor) << "tile " << i;
    }

    // Drawn tiles: one per floor tile, except under the first goal in single-player play.
    std::optional<Vector3> goal;
    // Without any goal this stays empty, and then no tile is left out of the expected drawing.
    if (!info.GetEndPositions().empty()) goal = StageMapManager::ScenePosition(info.GetEndPositions()[0]);
    std::multiset<std::pair<Key, std::string>> expectedTiles, drawnTiles;
    size_t broken = 0;
    for (auto& t : floor) {
        Vector3 p = StageMapManager::ScenePosition(t.position);
        // The skip goes by position, so each floor entry on the goal's spot is left out, even when
        // two entries share it.
        if (singlePlayer && goal && p == *goal) continue;
        // Kinds count from 1 while the prefab list counts from 0, so kind 1 uses entry 0. Kind 0
        // and kinds beyond the list have no prefab and are expected to be missing from the scene.
        if (t.tileTypeId < 1 || static_cast<size_t>(t.tileTypeId) > map->tileTypes.size()) continue;
        expectedTiles.insert({K(p), map->tileTypes[t.tileTypeId - 1].tilePrefab->name + "(Clone)"});
        if (t.tileTypeId == kBrokenKind) ++broken;
    }
    for (GameObject* g : ChildrenOf(map->tilesParent)) drawnTiles.insert({K(g->transform.localPosition), g->name});
    EXPECT_EQ(drawnTiles, expectedTiles);
    // Counted after the goal and unknown-kind skips above, so a broken tile under the
    // single-player goal is not expected in the list.
    ASSERT_EQ(map->brokenTilesList.size(), broken);
    for (auto& r : map->brokenTilesList) {
        ASSERT_TRUE(r);
        EXPECT_NE(r->GetComponent<BrokenTile>(), nullptr);
        EXPECT_EQ(r->parent(), map->tilesParent.get());
    }

    // Crystals lying on the map: open, not boxed, at their scene positions, unrotated.
    std::multiset<std::pair<Key, std::string>> expectedCrystals, crystals;
    for (Vector3 p : info.GetCollectablePosition())
        expectedCrystals.insert({K(StageMapManager::ScenePosition(p)), "GoodCrystal(Clone)"});
    for (Vector3 p : info.GetBadCrystalPosition())
        expectedCrystals.insert({K(StageMapManager::ScenePosition(p)), "BadCrystal(Clone)"});
    for (GameObject* g : ChildrenOf(map->crystalsParent)) {
        crystals.insert({K(g->transform.position()), g->name});
        auto* item = g->GetComponent<CollectableItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->crystalBox->root(), g->root()) << "references must point into the copy";
        EXPECT_FALSE(item->crystalBox->activeSelf());
        EXPECT_TRUE(item->crystalObject->activeSelf());
        EXPECT_EQ(g->transform.rotation(), engine::Quaternion::identity());
    }
    EXPECT_EQ(crystals, expectedCrystals);

    // Magic boxes: closed, one per position, the first boxes of the shuffle holding good crystals.
    std::multiset<Key> expectedBoxes, boxes;
    for (Vector3 p : info.GetMagicBoxPosition()) expectedBoxes.insert(K(StageMapManager::ScenePosition(p)));
    int goodInBoxes = 0;
    for (GameObject* g : ChildrenOf(map->magicBoxesParent)) {
        // World positions are compared here, and the multiset makes the shuffled order of the
        // boxes irrelevant.
        boxes.insert(K(g->transform.position()));
        auto* item = g->GetComponent<CollectableItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->crystalBox->activeSelf());
        EXPECT_FALSE(item->crystalObject->activeSelf());
        // The object's name tells what a closed box holds, since its crystal is still hidden.
        if (g->name == "GoodCrystal(Clone)") ++goodInBoxes;
    }
    EXPECT_EQ(boxes, expectedBoxes);
    const int g = info.GetTotalNumOfGoodCrystal();
    // Good crystals beyond the number of boxes have nowhere to go: 5 good crystals and 3 boxes
    // make 3 good boxes.
    EXPECT_EQ(goodInBoxes, std::min<int>(g, static_cast<int>(expectedBoxes.size())));
    // The result is told the full count from the definition, not the number that found a box.
    EXPECT_EQ(result->totalNumberOfGoodCrystal, g);
    // Stars are the good crystals lying on the map plus those counted for the boxes. Bad crystals
    // add nothing.
    EXPECT_EQ(result->totalStarsInMap, static_cast<int>(info.GetCollectablePosition().size()) + g);

    // Goal flags: single-player play uses template 4 onwards, so only the first goal gets one of
    // the fixture's five; collaborative play uses templates 0, 1, ...
    auto flags = ChildrenOf(map->endPointsParent);
    const auto& ends = info.GetEndPositions();
    // Single-player play starts at template 4, and five templates end there, so one flag at most
    // is possible. Collaborative play can use all five.
    size_t expectedFlags = singlePlayer ? std::min<size_t>(ends.size(), 1) : std::min<size_t>(ends.size(), 5);
    ASSERT_EQ(flags.size(), expectedFlags);
    for (size_t n = 0; n < flags.size(); ++n) {
        // The number in the name is the template's index, which shows that goal n got the right
        // one: goal 0 has EndFlag4 in single-player play and EndFlag0 otherwise.
        EXPECT_EQ(flags[n]->name, "EndFlag" + std::to_string(singlePlayer ? n + 4 : n) + "(Clone)");
        EXPECT_EQ(flags[n]->transform.position(), StageMapManager::ScenePosition(ends[n]));
        EXPECT_EQ(flags[n]->transform.localScale, Vector3::one());
        EXPECT_NE(flags[n]->transform.Find(EndFlag::kVolumeName), nullptr);
    }

    // Switches with their doors: pair i from template i, door tile closed.
    auto pairs = ChildrenOf(map->switchesParent);
    const auto& switches = info.GetSwitchsPosition();
    ASSERT_EQ(pairs.size(), switches.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i]->name, "SwitchAndDoor" + std::to_string(i) + "(Clone)");
        auto* pair = pairs[i]->GetComponent<FloorSwitchesAndDoor>();
        ASSERT_NE(pair, nullptr);
        // The pair's root carries a small fixed offset, so the switch and the door are compared by
        // local position, which stays exactly on the grid.
        EXPECT_EQ(pairs[i]->transform.position(), Vector3(0.047f, 0, -0.021f));
        EXPECT_EQ(pair->switchObject->transform.localPosition, StageMapManager::ScenePosition(switches[i]));
        // Switches and doors are parallel lists: the door at index i belongs to the switch at
        // index i.
        Vector3 door = info.GetDoorsPosition()[i];
        EXPECT_EQ(pair->doorObject->transform.localPosition, StageMapManager::ScenePosition(door));
        // This query takes the definition's grid coordinates, not the scene position used just
        // above.
        EXPECT_FALSE(map->PlayerCanEnterTile(static_cast<int>(door.x), static_cast<int>(door.y),
                                             static_cast<int>(door.z)));
    }
}

// Each stage is built in both play modes, and twice in each, so that leftovers of an earlier build
// would show up as extra objects or a wrong star total.
TEST_P(ContentStageTest, BuildsTilesAndEveryObject) {
    for (bool singlePlayer : {true, false}) {
        SCOPED_TRACE(singlePlayer ? "single player" : "collaborative");
        GameDataCtx::isSinglePlayer = singlePlayer;
        // The check expects the stars of exactly one build, so the total is cleared before each of
        // them.
        result->totalStarsInMap = 0;
        LoadFile(GetParam());
        map->CreateObjectsInMap();
        ExpectBuiltStage(map, result, singlePlayer);
        // Building again (as every reset does) replaces the objects instead of adding to them.
        result->totalStarsInMap = 0;
        // Tiles come first: building the switches is what closes the door tiles, so a floor model
        // generated afterwards would have its doors open.
        map->GenerateMapTiles();
        map->CreateObjectsInMap();
        ExpectBuiltStage(map, result, singlePlayer);
        Engine::RunFrames(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Content, ContentStageTest, ::testing::ValuesIn(ContentStages()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so a stem
                             // such as "a-b 1" becomes "a_b_1". Two stems that differ only in the
                             // replaced characters would end up with the same name.
                             std::string name = info.param.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
// If no stage files are found the suite has no instances, which gtest would report as an error of
// its own. That case is left to ContentHasStagesToBuild, which fails with a plainer reason.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ContentStageTest);

TEST_F(WorldTest, ContentHasStagesToBuild) { EXPECT_FALSE(ContentStages().empty()); }

// ---------------------------------------------------------------------------------------------
// Tiles

TEST_F(WorldTest, GoalTileIsLeftUndrawnInSinglePlayerOnly) {
    const std::string doc = Stage({{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 2, 0, 1}}, "", {0, 0, 0}, {0, 2, 0});
    Load(doc);
    // Two drawn tiles; the goal's "stageMap" tile and its goal tile stay in the model.
    EXPECT_EQ(ChildrenOf(map->tilesParent).size(), 2u);
    // Three listed tiles plus the goal tile added on loading make four, two of them at (0, 2, 0).
    EXPECT_EQ(map->mapTilesData.size(), 4u);
    EXPECT_TRUE(map->PlayerCanEnterTile(0, 2, 0));

    GameDataCtx::isSinglePlayer = false;
    Load(doc);
    // All four are drawn now, with the two at the goal in the same place.
    EXPECT_EQ(ChildrenOf(map->tilesParent).size(), 4u);
}

TEST_F(WorldTest, UnknownTileKindsAreModelledButNotDrawn) {
    // Kind 7 lies beyond the known tile kinds and kind 0 below them, so both edges of the range
    // are covered next to one ordinary tile.
    Load(Stage({{0, 0, 0, 1}, {1, 0, 0, 7}, {2, 0, 0, 0}}, ""));
    EXPECT_EQ(map->mapTilesData.size(), 4u);
    EXPECT_EQ(ChildrenOf(map->tilesParent).size(), 1u);  // kind 1; the goal tile lies under the flag
    // An unknown kind cannot be walked on, and such a tile is reported as water.
    EXPECT_EQ(map->CheckTile(1, 0, 0, Action::Walking), TilePositionAttribute::Water);
}

// ---------------------------------------------------------------------------------------------
// Switch and door

// A corridor up the y axis with a switch beside it at (1, 1) and a door at (0, 3).
const std::string kDoorStage =
    Stage({{0, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0, 2, 0, 1}, {0, 3, 0, 1}, {0, 4, 0, 1}, {2, 1, 0, 1}},
          Object(2, {1, 1, 0}, {0, 3, 0}) + ", " + Object(2, {2, 1, 0}, {0, 4, 0}), {0, 0, 0}, {0, 5, 0});

TEST_F(WorldTest, SwitchOpensItsOwnDoorThroughTheTriggerVolumes) {
    Load(kDoorStage);
    map->CreateObjectsInMap();
    auto pairs = ChildrenOf(map->switchesParent);
    ASSERT_EQ(pairs.size(), 2u);
    // The Ref turns false once its pair is destroyed, which is checked after the rebuild. The
    // plain pointer to the second pair must not be used from then on.
    Ref<FloorSwitchesAndDoor> first(pairs[0]->GetComponent<FloorSwitchesAndDoor>());
    auto* second = pairs[1]->GetComponent<FloorSwitchesAndDoor>();
    // A closed door reads as water, the same answer as for a tile that cannot be walked on.
    EXPECT_EQ(map->CheckTile(0, 3, 0, Action::Walking), TilePositionAttribute::Water);
    EXPECT_EQ(map->CheckTile(0, 4, 0, Action::Walking), TilePositionAttribute::Water);

    TouchProbe* robot = SpawnProbe({0, 0, 0});
    Engine::RunFrames(3);
    MoveProbe(robot, {0, 1, 0});  // next to the switch: not on it
    EXPECT_FALSE(robot->Entered("FloorSwitch"));
    EXPECT_TRUE(first->doorAnimator->playedStates().empty());
    EXPECT_EQ(map->CheckTile(0, 3, 0, Action::Walking), TilePositionAttribute::Water);

    MoveProbe(robot, {1, 1, 0});
    EXPECT_TRUE(robot->Entered("FloorSwitch"));
    EXPECT_EQ(first->doorAnimator->playedStates(), std::vector<std::string>{"Door_open"});
    // Only the touched pair may react: the second door has not played anything and its tile stays
    // closed.
    EXPECT_TRUE(second->doorAnimator->playedStates().empty());
    EXPECT_EQ(map->CheckTile(0, 3, 0, Action::Walking), TilePositionAttribute::Walkable);
    EXPECT_TRUE(map->PlayerCanEnterTile(0, 3, 0));
    EXPECT_EQ(map->CheckTile(0, 4, 0, Action::Walking), TilePositionAttribute::Water);

    // The door stays open after the robot walks on; a rebuild closes it again.
    MoveProbe(robot, {0, 1, 0});
    EXPECT_TRUE(map->PlayerCanEnterTile(0, 3, 0));
    map->CreateObjectsInMap();
    // The doors must be closed as soon as the rebuild returns, before any frame has run.
    EXPECT_EQ(map->CheckTile(0, 3, 0, Action::Walking), TilePositionAttribute::Water);
    EXPECT_EQ(map->CheckTile(0, 4, 0, Action::Walking), TilePositionAttribute::Water);
    // The old pair is expected to be gone only after frames have run, not right after the rebuild.
    Engine::RunFrames(2);
    EXPECT_FALSE(first) << "the old pair is gone after the rebuild";

    MoveProbe(robot, {2, 1, 0});
    // The rebuilt pairs work like the first ones: the switch at (2, 1) opens (0, 4) and leaves (0,
    // 3) closed.
    EXPECT_EQ(map->CheckTile(0, 4, 0, Action::Walking), TilePositionAttribute::Walkable);
    EXPECT_EQ(map->CheckTile(0, 3, 0, Action::Walking), TilePositionAttribute::Water);
}

// With one template for two switches the second pair is not built. Its door at (0, 4) therefore
// stays open, since a door tile is closed by building its pair and not by the floor itself.
TEST_F(WorldTest, MoreSwitchesThanTemplatesBuildsWhatTheTemplatesAllow) {
    SetSwitchTemplates(1);
    Load(kDoorStage);
    map->CreateSwitchesInMap();
    EXPECT_EQ(ChildrenOf(map->switchesParent).size(), 1u);
    EXPECT_FALSE(map->PlayerCanEnterTile(0, 3, 0));
    EXPECT_TRUE(map->PlayerCanEnterTile(0, 4, 0));
}

// ---------------------------------------------------------------------------------------------
// Broken tile

const std::string kCrackStage = Stage({{0, 0, 2, 1}, {1, 0, 2, 2}, {2, 0, 2, 1}}, "", {0, 0, 2}, {3, 0, 2});

// Gives null when the tile itself is gone. Callers here use the result at once, so they pass tiles
// that still exist.
GameObject* CubeOf(const Ref<GameObject>& tile) {
    return tile ? tile->GetComponent<BrokenTile>()->cubeToDestroyFloor.get() : nullptr;
}

TEST_F(WorldTest, BrokenTileStaysWhenLeftWithoutARunningProgram) {
    SetProgramRunning(false);
    Load(kCrackStage);
    ASSERT_EQ(map->brokenTilesList.size(), 1u);
    TouchProbe* robot = SpawnProbe({0, 0, 2});
    Engine::RunFrames(2);
    MoveProbe(robot, {1, 0, 2});
    MoveProbe(robot, {2, 0, 2});
    // Proves that the robot really touched and left the trigger, so the tile stands because no
    // program ran and not because the contact was missed.
    EXPECT_TRUE(robot->Exited("BrokenFloor"));
    EXPECT_EQ(map->CheckTile(1, 0, 2, Action::Walking), TilePositionAttribute::Walkable);
    EXPECT_FALSE(CubeOf(map->brokenTilesList[0])->activeSelf());
}

TEST_F(WorldTest, BrokenTileGivesWayBehindARunningRobot) {
    Load(kCrackStage);
    ASSERT_EQ(map->brokenTilesList.size(), 1u);
    // Held as Refs so that the test can see later that the reset destroyed the old tile.
    Ref<GameObject> tile = map->brokenTilesList[0];
    Ref<GameObject> cube(CubeOf(tile));
    TouchProbe* robot = SpawnProbe({0, 0, 2});
    Engine::RunFrames(2);
    // The block waits above the tile: at the tile's height + 1.5, hidden.
    EXPECT_EQ(cube->transform.localPosition, Vector3(0, 2 + 1.5f, 0));
    EXPECT_FALSE(cube->activeSelf());

    // Set only now, since a tile breaks when it is left during a run. It stays on for the rest of
    // the test, also for the second break after the reset.
    SetProgramRunning(true);
    MoveProbe(robot, {1, 0, 2});
    EXPECT_EQ(map->CheckTile(1, 0, 2, Action::Walking), TilePositionAttribute::Walkable);  // still under the robot
    MoveProbe(robot, {2, 0, 2});
    EXPECT_TRUE(robot->Exited("BrokenFloor"));
    // The tile closes as soon as it is left; the block's fall afterwards is only for show and is
    // not waited for.
    EXPECT_EQ(map->CheckTile(1, 0, 2, Action::Walking), TilePositionAttribute::Water);
    EXPECT_FALSE(map->PlayerCanEnterTile(1, 0, 2));
    EXPECT_TRUE(cube->activeSelf());

    // It falls onto the tile, then hides 0.1 s after landing.
    auto* block = cube->GetComponent<BreakFloorCube>();
    // The condition is polled, so the landing time read next can be a frame late. The 0.04 s
    // tolerance below allows for that.
    ASSERT_TRUE(Engine::RunUntil([&] { return block->hasLanded(); }, 3.0f));
    const float landedAt = engine::Time::time();
    EXPECT_NEAR(cube->transform.position().y, 2 + 0.25f, 0.05f);  // resting on the tile's top
    EXPECT_TRUE(cube->activeSelf());
    ASSERT_TRUE(Engine::RunUntil([&] { return !cube->activeSelf(); }, 1.0f));
    EXPECT_NEAR(engine::Time::time() - landedAt, 0.1f, 0.04f);

    // A reset draws a fresh, walkable broken tile in the same place.
    map->ResetBreakableTile();
    Engine::RunFrames(2);
    EXPECT_FALSE(tile);
    ASSERT_EQ(map->brokenTilesList.size(), 1u);
    ASSERT_TRUE(map->brokenTilesList[0]);
    // The definition's third coordinate is the height, so grid (1, 0, 2) stands at (1, 2, 0) in
    // the scene.
    EXPECT_EQ(map->brokenTilesList[0]->transform.localPosition, Vector3(1, 2, 0));
    EXPECT_EQ(map->brokenTilesList[0]->parent(), map->tilesParent.get());
    EXPECT_EQ(map->CheckTile(1, 0, 2, Action::Walking), TilePositionAttribute::Walkable);
    EXPECT_FALSE(CubeOf(map->brokenTilesList[0])->activeSelf());
    // Still three tiles in all: the fresh tile replaced the broken one instead of joining it.
    EXPECT_EQ(ChildrenOf(map->tilesParent).size(), 3u);

    // ... which breaks again on the next run.
    MoveProbe(robot, {1, 0, 2});
    // The robot leaves by the other side this time, which must break the tile just the same.
    MoveProbe(robot, {0, 0, 2});
    EXPECT_EQ(map->CheckTile(1, 0, 2, Action::Walking), TilePositionAttribute::Water);
}

TEST_F(WorldTest, ResetRestoresEveryBrokenTileInOrder) {
    // Three broken tiles with a plain one between them, one of them at height 1, so that a
    // mixed-up order or position would be noticed.
    Load(Stage({{0, 0, 0, 2}, {1, 0, 0, 1}, {2, 0, 1, 2}, {3, 0, 0, 2}}, ""));
    SetProgramRunning(true);
    // The tiles are broken by a direct call, with no robot and no trigger involved.
    for (auto& t : map->brokenTilesList) t->GetComponent<BrokenTile>()->BreakFloor();
    EXPECT_FALSE(map->PlayerCanEnterTile(0, 0, 0));
    EXPECT_FALSE(map->PlayerCanEnterTile(2, 0, 1));
    EXPECT_FALSE(map->PlayerCanEnterTile(3, 0, 0));
    map->ResetBreakableTile();
    std::vector<Vector3> at;
    for (auto& t : map->brokenTilesList) at.push_back(t->transform.localPosition);
    // The list keeps the definition's order, with grid (2, 0, 1) at scene (2, 1, 0). Code that
    // goes through brokenTilesList by index can rely on it after a reset.
    EXPECT_EQ(at, (std::vector<Vector3>{{0, 0, 0}, {2, 1, 0}, {3, 0, 0}}));
    EXPECT_TRUE(map->PlayerCanEnterTile(0, 0, 0));
    EXPECT_TRUE(map->PlayerCanEnterTile(2, 0, 1));
    EXPECT_TRUE(map->PlayerCanEnterTile(3, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Magic boxes

std::string BoxStage(int boxes, int good) {
    // Boxes stand in a row at x = 0, 1, 2 and so on, each on its own tile, so a box can be told by
    // its x alone.
    std::string additional;
    std::vector<std::array<int, 4>> tiles;
    for (int i = 0; i < boxes; ++i) {
        tiles.push_back({i, 0, 0, 1});
        // The trailing comma is valid only because the crystal entry is added after the loop in
        // every case, even with no boxes.
        additional += Object(4, {static_cast<float>(i), 0, 0}) + ", ";
    }
    additional += Object(1, {0, 1, 0});  // one crystal lying on the map
    tiles.push_back({0, 1, 0, 1});
    return Stage(tiles, additional, {0, 0, 0}, {9, 9, 0}, good);
}

// Which box positions (x) hold good crystals, in box order.
std::vector<std::pair<float, bool>> Arrangement(StageMapManager* map) {
    // Children are read in the order they were placed, which is the shuffled order. Each entry
    // pairs a box's x with whether it holds a good crystal.
    std::vector<std::pair<float, bool>> out;
    for (GameObject* g : ChildrenOf(map->magicBoxesParent))
        out.push_back({g->transform.position().x, g->name == "GoodCrystal(Clone)"});
    return out;
}

TEST_F(WorldTest, MagicBoxShuffleFollowsTheSeed) {
    Load(BoxStage(8, 3));
    // A copy taken before building, so it still has the definition's order when the shuffle is
    // repeated by hand below.
    const auto original = map->mapDataInfo.GetMagicBoxPosition();

    engine::Random::InitState(1234);
    map->CreateMagicBoxInMap();
    const auto first = Arrangement(map);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [](auto& b) { return b.second; }), 3);
    // The boxes are placed in the shuffled order and the first three hold the good crystals.
    for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k].second, k < 3) << "box " << k;

    // The same seed on the same definition gives the same boxes.
    map->mapDataInfo = MapDataInfo::Parse(BoxStage(8, 3));
    engine::Random::InitState(1234);
    map->CreateMagicBoxInMap();
    EXPECT_EQ(Arrangement(map), first);

    // The draws are the ones of the forward swap shuffle: j from [i, count) for each i.
    engine::Random::InitState(1234);
    auto expected = original;
    // Repeats the shuffle with the same seed and draws, so changing the number or range of draws
    // in the builder fails here. For eight boxes the first draw is from 0 to 7, and the last, from
    // Range(7, 8), can only be 7 and swaps the box with itself.
    for (int i = 0; i < static_cast<int>(expected.size()); ++i)
        std::swap(expected[i], expected[engine::Random::Range(i, static_cast<int>(expected.size()))]);
    for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k].first, expected[k].x) << "box " << k;

    // Other seeds, and rebuilding without a new seed, move the good crystals.
    std::set<std::vector<std::pair<float, bool>>> seen{first};
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        map->mapDataInfo = MapDataInfo::Parse(BoxStage(8, 3));
        engine::Random::InitState(seed);
        map->CreateMagicBoxInMap();
        seen.insert(Arrangement(map));
    }
    EXPECT_GT(seen.size(), 2u);
    std::set<std::vector<std::pair<float, bool>>> rebuilt;
    for (int i = 0; i < 4; ++i) {
        // Neither the seed nor the definition is reset here, so each build goes on from the state
        // the one before left behind.
        map->CreateMagicBoxInMap();
        rebuilt.insert(Arrangement(map));
        EXPECT_EQ(ChildrenOf(map->magicBoxesParent).size(), 8u);
    }
    EXPECT_GT(rebuilt.size(), 1u);
}

TEST_F(WorldTest, GoodCrystalCountGoesToTheStageResult) {
    struct Case {
        int boxes, good, expectedGoodBoxes, expectedReported;
    };
    // The cases cover no good crystals, exactly as many as boxes, more than boxes and no boxes at
    // all. In the third, 5 good crystals for 3 boxes fill 3 and report 5; in the last, nothing is
    // reported although the definition asks for 2.
    for (Case c : {Case{4, 0, 0, 0}, Case{4, 4, 4, 4}, Case{3, 5, 3, 5}, Case{0, 2, 0, 0}}) {
        SCOPED_TRACE("boxes " + std::to_string(c.boxes) + ", good " + std::to_string(c.good));
        result->totalStarsInMap = 0;
        Load(BoxStage(c.boxes, c.good));
        map->CreateStarsInMap();
        map->CreateMagicBoxInMap();
        auto boxes = Arrangement(map);
        EXPECT_EQ(static_cast<int>(boxes.size()), c.boxes);
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](auto& b) { return b.second; }), c.expectedGoodBoxes);
        EXPECT_EQ(result->totalNumberOfGoodCrystal, c.expectedReported);
        // The 1 is the crystal that BoxStage lays on the map, so 3 boxes with 5 good crystals give
        // 6 stars.
        EXPECT_EQ(result->totalStarsInMap, 1 + c.expectedReported);
    }
}

TEST_F(WorldTest, RemoveMagicBoxBoxesHidesTheBoxesOnly) {
    Load(BoxStage(4, 2));
    map->CreateObjectsInMap();
    auto boxes = ChildrenOf(map->magicBoxesParent);
    ASSERT_EQ(boxes.size(), 4u);
    // One box is opened beforehand to show that its crystal survives the removal.
    boxes[1]->GetComponent<CollectableItem>()->OpenMagicBox();
    map->RemoveMagicBoxBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        auto* item = boxes[i]->GetComponent<CollectableItem>();
        EXPECT_FALSE(item->crystalBox->activeSelf()) << "box " << i;
        // Only the opened box still shows a crystal. The others lose their box without revealing
        // what was inside.
        EXPECT_EQ(item->crystalObject->activeSelf(), i == 1) << "box " << i;
    }
    // The crystal lying on the map is untouched.
    auto crystals = ChildrenOf(map->crystalsParent);
    ASSERT_EQ(crystals.size(), 1u);
    EXPECT_TRUE(crystals[0]->GetComponent<CollectableItem>()->crystalObject->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// Crystal looks

TEST_F(WorldTest, CrystalReactions) {
    Load(BoxStage(1, 1));
    map->CreateObjectsInMap();
    // The pick-up message is turned to match this camera, so it must exist under the expected name
    // before a crystal is collected.
    GameObject* camera = GameObject::Create(CollectableItem::kCameraName);
    camera->transform.SetEulerAngles({20, 135, 0});
    auto* item = ChildrenOf(map->crystalsParent).at(0)->GetComponent<CollectableItem>();

    item->PlayCrystalReady();
    // A size that is plainly wrong, so that the return to 3 below must come from the change
    // itself.
    item->crystal->transform.localScale = {5, 5, 5};
    item->ChangeBallToCrystal();
    EXPECT_EQ(item->crystalAnimator->playedStates(), (std::vector<std::string>{"Crystal_Ready", "Crystal_Normal"}));
    EXPECT_FALSE(item->ballEffect->activeSelf());
    EXPECT_EQ(item->crystal->transform.localScale, Vector3(3, 3, 3));

    // With false the message appears but the collect effect does not; with true the effect is
    // switched on as well.
    item->CollectCrystal(false);
    EXPECT_FALSE(item->collectEffect->activeSelf());
    EXPECT_TRUE(item->pickUpMessage->activeSelf());
    // Measuring the angle between the rotations leaves room for rounding, which comparing their
    // components exactly would not.
    EXPECT_LT(engine::Quaternion::Angle(item->pickUpMessage->transform.rotation(), camera->transform.rotation()), 0.1f);
    item->CollectCrystal(true);
    EXPECT_TRUE(item->collectEffect->activeSelf());

    auto* box = ChildrenOf(map->magicBoxesParent).at(0)->GetComponent<CollectableItem>();
    box->OpenMagicBox();
    EXPECT_TRUE(box->crystalObject->activeSelf());
    EXPECT_FALSE(box->crystalBox->activeSelf());
}

TEST_F(WorldTest, PlanetBaseResetsBothAnimations) {
    // The object is put together by hand, without loading a stage, as the reset needs nothing but
    // its two animators.
    GameObject* base = GameObject::Create("PlanetBase");
    auto* planet = base->AddComponent<BaseCrystalAndWater>();
    planet->crystalAnimator = GameObject::Create("Crystal", base)->AddComponent<engine::Animator>();
    planet->waterAnimator = GameObject::Create("Water", base)->AddComponent<engine::Animator>();
    planet->ResetCrystalAnimation();
    EXPECT_EQ(planet->crystalAnimator->playedStates(), std::vector<std::string>{"ResetPlanet"});
    EXPECT_EQ(planet->waterAnimator->playedStates(), std::vector<std::string>{"ResetPlanet"});
}

// ---------------------------------------------------------------------------------------------
// Goal flags

TEST_F(WorldTest, GoalFlagTemplatesBySlot) {
    // The three goals lie at heights 0, 1 and 2, so a flag placed for the wrong goal or at the
    // wrong height is noticed.
    const char* threeRobots = R"({"players": [
        {"startPosX": 0, "startPosY": 0, "startPosZ": 0, "endPosX": 0, "endPosY": 3, "endPosZ": 0},
        {"startPosX": 1, "startPosY": 0, "startPosZ": 0, "endPosX": 1, "endPosY": 3, "endPosZ": 1},
        {"startPosX": 2, "startPosY": 0, "startPosZ": 0, "endPosX": 2, "endPosY": 3, "endPosZ": 2}]})";
    auto names = [&] {
        std::vector<std::string> out;
        for (GameObject* g : ChildrenOf(map->endPointsParent)) out.push_back(g->name);
        return out;
    };
    struct Case {
        bool single;
        int templates;
        std::vector<std::string> expected;
    };
    // Single-player slots start at template 4: seven templates leave 4, 5 and 6 for the three
    // goals, five leave only 4, and four leave none. Collaborative play starts at 0, so two
    // templates serve the first two goals and the third goes without a flag.
    for (const Case& c : {Case{true, 5, {"EndFlag4(Clone)"}},
                          Case{true, 7, {"EndFlag4(Clone)", "EndFlag5(Clone)", "EndFlag6(Clone)"}},
                          Case{true, 4, {}},
                          Case{false, 5, {"EndFlag0(Clone)", "EndFlag1(Clone)", "EndFlag2(Clone)"}},
                          Case{false, 2, {"EndFlag0(Clone)", "EndFlag1(Clone)"}}}) {
        SCOPED_TRACE(std::string(c.single ? "single" : "collaborative") + ", " + std::to_string(c.templates) +
                     " templates");
        GameDataCtx::isSinglePlayer = c.single;
        SetFlagTemplates(c.templates);
        // The definition is set directly, without drawing a floor, because only the flags are of
        // interest.
        map->mapDataInfo = MapDataInfo::Parse(threeRobots);
        map->CreateEndPointInMap();
        EXPECT_EQ(names(), c.expected);
        auto flags = ChildrenOf(map->endPointsParent);
        for (size_t n = 0; n < flags.size(); ++n) {
            // Goal n is at grid (n, 3, n), which is (n, n, 3) in the scene once height becomes the
            // second coordinate.
            EXPECT_EQ(flags[n]->transform.position(), Vector3(static_cast<float>(n), static_cast<float>(n), 3));
            // The cloth must belong to the copied flag and not to the template it was copied from.
            EXPECT_EQ(flags[n]->GetComponent<EndFlag>()->flagCloth->parent(), flags[n]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Fire

TEST_F(WorldTest, FiresArePlacedOnlyWhenAskedAndFlicker) {
    Load(Stage({{0, 0, 0, 1}, {1, 0, 1, 1}}, Object(3, {0, 0, 0}) + ", " + Object(3, {1, 0, 1})));
    map->CreateObjectsInMap();
    EXPECT_TRUE(ChildrenOf(map->firesParent).empty());  // the object builder leaves fires alone

    // Time passes before the fires are made, so the flicker must count from a fire's creation and
    // not from the start of the clock.
    Engine::RunFor(0.5f);
    map->CreateFireInMap();
    map->CreateFireInMap();  // the second call replaces the first one's fires
    auto fires = ChildrenOf(map->firesParent);
    ASSERT_EQ(fires.size(), 2u);
    EXPECT_EQ(fires[0]->transform.position(), Vector3(0, 0, 0));
    EXPECT_EQ(fires[1]->transform.position(), Vector3(1, 1, 0));

    auto* fire = fires[0]->GetComponent<FireTile>();
    GameObject* flame = fires[0]->transform.Find("Flame")->gameObject();
    const float created = engine::Time::time();
    // Runs only the time still missing until the given moment, so small overshoots of single steps
    // do not add up over the six checks.
    auto runTo = [&](float sinceCreated) { Engine::RunFor(created + sinceCreated - engine::Time::time()); };
    // Each change is sampled 0.1 s before and after: the fire burns for the first second, is out
    // from 1 to 3 s, burns again from 3 to 5 s and then goes out.
    std::vector<std::pair<float, bool>> expected{{0.9f, true}, {1.1f, false}, {2.9f, false},
                                                 {3.1f, true}, {4.9f, true},  {5.1f, false}};
    for (auto [at, lit] : expected) {
        runTo(at);
        EXPECT_EQ(fire->isFireOn, lit) << "at " << at << " s";
        EXPECT_EQ(flame->activeSelf(), lit) << "at " << at << " s";
    }
    // Only the flame goes out; the fire object itself stays active, ready to light again.
    EXPECT_TRUE(fires[0]->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// Ring

TEST_F(WorldTest, RingSpinsAboutTheVerticalAxis) {
    GameObject* ring = GameObject::Create("Ring");
    auto* spin = ring->AddComponent<RingRotate>();
    EXPECT_EQ(spin->rotateSpeed, -15.0f);
    Engine::RunFrames(1);  // first frame: Start, then updates begin
    const float start = engine::Time::time();
    const float startYaw = ring->transform.eulerAngles().y;
    Engine::RunFor(2.0f);
    float elapsed = engine::Time::time() - start;
    // Brings the turn into the range from -360 to 0 however the angle is reported. From 0, a
    // reading of 330 gives -30, and so does a reading of -30.
    float turned = std::fmod(ring->transform.eulerAngles().y - startYaw - 360.0f, 360.0f);  // negative: clockwise
    // Compared with the time that really passed, since RunFor moves in whole frames and may not
    // stop at exactly 2 s.
    EXPECT_NEAR(turned, -15.0f * elapsed, 0.3f);
    EXPECT_NEAR(ring->transform.eulerAngles().x, 0, 1e-3);
    EXPECT_NEAR(ring->transform.eulerAngles().z, 0, 1e-3);

    spin->rotateSpeed = 90;
    const float yaw = ring->transform.eulerAngles().y;
    const float t0 = engine::Time::time();
    Engine::RunFor(0.5f);
    // Adding 360 keeps the difference positive when the yaw wraps: from 330 to 15 it is -315,
    // which becomes 45, the turn expected of half a second at 90 degrees per second.
    float delta = std::fmod(ring->transform.eulerAngles().y - yaw + 360.0f, 360.0f);
    EXPECT_NEAR(delta, 90.0f * (engine::Time::time() - t0), 0.3f);
}

}  // namespace
}  // namespace world_test
