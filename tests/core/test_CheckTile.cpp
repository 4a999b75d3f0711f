#include "model/MapDataInfo.h"
#include "core/StageMapManager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(TilePositionAttribute a, std::ostream* os) { *os << TilePositionAttributeName(a); }

namespace {

using A = TilePositionAttribute;

MapTileInfo Tile(int x, int y, int z, bool walkable) {
    MapTileInfo t(x, y, z, walkable ? 1 : 3);
    EXPECT_EQ(t.isTileWalkable, walkable);
    return t;
}

// One row of the step tables: the deciding tile stands dz levels from the robot's height.
struct StepRow {
    int dz;
    bool walkable;
    A expected;
    enum JumpFlag { Untouched, SetsUp, SetsDown } flag = Untouched;
};

std::ostream& operator<<(std::ostream& os, const StepRow& r) {
    return os << "dz=" << r.dz << (r.walkable ? " walkable" : " closed") << " -> "
              << TilePositionAttributeName(r.expected);
}

constexpr int kX = 4, kY = 7, kHeight = 3;  // the robot's height; low enough for dz = -3

// Runs a query against a column holding one tile, with tiles in the neighbouring columns (that
// must never count), starting from each value of isItJumpUp.
void CheckRow(const StepRow& row, Action action) {
    for (bool before : {true, false}) {
        StageMapManager world;
        world.mapTilesData = {Tile(kX + 1, kY, kHeight, true), Tile(kX, kY + 1, kHeight, true),
                              Tile(kX - 1, kY - 1, kHeight, true), Tile(kX, kY, kHeight + row.dz, row.walkable)};
        world.isItJumpUp = before;
        EXPECT_EQ(world.CheckTile(kX, kY, kHeight, action), row.expected) << row << ", isItJumpUp was " << before;
        bool after = row.flag == StepRow::SetsUp ? true : row.flag == StepRow::SetsDown ? false : before;
        EXPECT_EQ(world.isItJumpUp, after) << row << ", isItJumpUp was " << before;
    }
}

class WalkTable : public ::testing::TestWithParam<StepRow> {};
class JumpTable : public ::testing::TestWithParam<StepRow> {};

TEST_P(WalkTable, AnswersByTheDecidingTile) { CheckRow(GetParam(), Action::Walking); }
TEST_P(JumpTable, AnswersByTheDecidingTile) { CheckRow(GetParam(), Action::Jumping); }

// Walking never changes level and never touches isItJumpUp.
INSTANTIATE_TEST_SUITE_P(Rows, WalkTable,
                         ::testing::Values(StepRow{0, true, A::Walkable}, StepRow{0, false, A::Water},
                                           StepRow{1, true, A::Wall}, StepRow{1, false, A::Water},
                                           StepRow{2, true, A::Wall}, StepRow{2, false, A::Water},
                                           StepRow{-1, true, A::Fall}, StepRow{-1, false, A::Water},
                                           StepRow{-3, true, A::Fall}, StepRow{-3, false, A::Water}));

INSTANTIATE_TEST_SUITE_P(
    Rows, JumpTable,
    ::testing::Values(StepRow{0, true, A::JumpInPlaceAndDie}, StepRow{0, false, A::JumpInPlaceAndDie},
                      StepRow{1, true, A::Walkable, StepRow::SetsUp}, StepRow{1, false, A::Water, StepRow::SetsUp},
                      StepRow{-1, true, A::Walkable, StepRow::SetsDown},
                      StepRow{-1, false, A::Water, StepRow::SetsDown}, StepRow{2, true, A::Wall},
                      StepRow{2, false, A::Water}, StepRow{4, true, A::Wall}, StepRow{-2, true, A::Fall},
                      StepRow{-2, false, A::Water}, StepRow{-3, true, A::Fall}));

TEST(CheckTile, EmptyColumnIsWaterForWalksAndJumps) {
    StageMapManager world;
    // Tiles all around (and on the diagonal) but none in column (2, 2).
    world.mapTilesData = {Tile(1, 2, 0, true), Tile(3, 2, 0, true), Tile(2, 1, 0, true), Tile(2, 3, 1, true),
                          Tile(3, 3, 1, true)};
    world.isItJumpUp = false;
    EXPECT_EQ(world.CheckTile(2, 2, 0, Action::Walking), A::Water);
    EXPECT_EQ(world.CheckTile(2, 2, 0, Action::Jumping), A::Water);
    EXPECT_FALSE(world.isItJumpUp);

    StageMapManager empty;
    EXPECT_EQ(empty.CheckTile(0, 0, 0, Action::Walking), A::Water);
    EXPECT_EQ(empty.CheckTile(0, 0, 0, Action::Jumping), A::Water);
    EXPECT_TRUE(empty.isItJumpUp);  // its start value
}

TEST(CheckTile, OnlyTheFirstTileOfAColumnCounts) {
    StageMapManager lowFirst;
    lowFirst.mapTilesData = {Tile(0, 0, 0, true), Tile(0, 0, 1, true)};
    EXPECT_EQ(lowFirst.CheckTile(0, 0, 1, Action::Walking), A::Fall);  // the tile at level 1 is not seen
    EXPECT_EQ(lowFirst.CheckTile(0, 0, 0, Action::Walking), A::Walkable);
    EXPECT_EQ(lowFirst.CheckTile(0, 0, 0, Action::Jumping), A::JumpInPlaceAndDie);

    StageMapManager highFirst;
    highFirst.mapTilesData = {Tile(0, 0, 1, true), Tile(0, 0, 0, true)};
    EXPECT_EQ(highFirst.CheckTile(0, 0, 1, Action::Walking), A::Walkable);
    EXPECT_EQ(highFirst.CheckTile(0, 0, 0, Action::Walking), A::Wall);
    highFirst.isItJumpUp = false;
    EXPECT_EQ(highFirst.CheckTile(0, 0, 0, Action::Jumping), A::Walkable);
    EXPECT_TRUE(highFirst.isItJumpUp);

    // A closed tile in front of an open one at the same height closes the column.
    StageMapManager closedFirst;
    closedFirst.mapTilesData = {Tile(5, 5, 0, false), Tile(5, 5, 0, true)};
    EXPECT_EQ(closedFirst.CheckTile(5, 5, 0, Action::Walking), A::Water);
    EXPECT_FALSE(closedFirst.PlayerCanEnterTile(5, 5, 0));
}

TEST(PlayerCanEnterTile, LooksAtOneExactPositionAndItsFirstTile) {
    StageMapManager world;
    world.mapTilesData = {Tile(0, 0, 1, true), Tile(0, 0, 0, false), Tile(1, 0, 0, false), Tile(1, 0, 0, true),
                          Tile(2, 0, 0, true)};
    EXPECT_TRUE(world.PlayerCanEnterTile(0, 0, 1));
    EXPECT_FALSE(world.PlayerCanEnterTile(0, 0, 0));  // a lower closed tile in the same column
    EXPECT_FALSE(world.PlayerCanEnterTile(0, 0, 2));  // no tile at that height
    EXPECT_FALSE(world.PlayerCanEnterTile(1, 0, 0));  // the first of two tiles at the same place decides
    EXPECT_TRUE(world.PlayerCanEnterTile(2, 0, 0));
    EXPECT_FALSE(world.PlayerCanEnterTile(0, 2, 0));  // x and y are not interchangeable
    EXPECT_FALSE(world.PlayerCanEnterTile(9, 9, 0));
}

TEST(UpdateTileWalkable, ChangesEveryTileAtThatExactPositionOnly) {
    StageMapManager world;
    world.mapTilesData = {Tile(1, 1, 0, true), Tile(1, 1, 1, true), Tile(1, 1, 0, true), Tile(0, 1, 0, true)};
    world.UpdateTileWalkable({1, 1, 0}, false);
    EXPECT_FALSE(world.mapTilesData[0].isTileWalkable);
    EXPECT_TRUE(world.mapTilesData[1].isTileWalkable);  // same column, other height
    EXPECT_FALSE(world.mapTilesData[2].isTileWalkable);  // the second tile at that place too
    EXPECT_TRUE(world.mapTilesData[3].isTileWalkable);
    EXPECT_EQ(world.CheckTile(1, 1, 0, Action::Walking), A::Water);

    world.UpdateTileWalkable({1, 1, 0}, true);
    EXPECT_TRUE(world.mapTilesData[0].isTileWalkable);
    EXPECT_TRUE(world.mapTilesData[2].isTileWalkable);
    EXPECT_TRUE(world.PlayerCanEnterTile(1, 1, 0));

    world.UpdateTileWalkable({1, 1, 0.5f}, false);  // no tile there: nothing changes
    for (auto& t : world.mapTilesData) EXPECT_TRUE(t.isTileWalkable);
}

// The tile list of a parsed definition: the goal tile follows the "stageMap" tiles, so a
// "stageMap" tile at the goal decides.
TEST(CheckTile, GoalTilesOfAParsedDefinition) {
    const char* doc = R"({
      "players": [
        {"startPosX": 0, "startPosY": 0, "startPosZ": 0, "startRotation": 1, "endPosX": 0, "endPosY": 2, "endPosZ": 0},
        {"startPosX": 3, "startPosY": 0, "startPosZ": 0, "startRotation": 1, "endPosX": 3, "endPosY": 2, "endPosZ": 1}
      ],
      "stageMap": [
        {"posX": 0, "posY": 0, "posZ": 0, "typeId": 1}, {"posX": 0, "posY": 1, "posZ": 0, "typeId": 1},
        {"posX": 3, "posY": 0, "posZ": 0, "typeId": 1}, {"posX": 3, "posY": 1, "posZ": 0, "typeId": 1},
        {"posX": 3, "posY": 2, "posZ": 1, "typeId": 3}
      ]
    })";
    StageMapManager world;
    world.mapTilesData = MapDataInfo::Parse(doc).GetStageFloor();
    // Goal without a "stageMap" tile: a walkable tile is there.
    EXPECT_EQ(world.CheckTile(0, 2, 0, Action::Walking), A::Walkable);
    EXPECT_TRUE(world.PlayerCanEnterTile(0, 2, 0));
    // Goal over a non-walkable "stageMap" tile: the earlier tile is found.
    world.isItJumpUp = false;
    EXPECT_EQ(world.CheckTile(3, 2, 0, Action::Jumping), A::Water);
    EXPECT_TRUE(world.isItJumpUp);
    EXPECT_FALSE(world.PlayerCanEnterTile(3, 2, 1));
}

}  // namespace
