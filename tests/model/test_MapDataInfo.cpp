/*
 * Checks how MapDataInfo turns the JSON of a stage into floor tiles, robot starts and goals,
 * object lists, command limits and star conditions, and which documents it refuses with a
 * StageDefinitionError. Most tests parse a short literal and compare the getters with values
 * worked out by hand; others hand over a ready Json value or go through Load with files on disk.
 * Reading a stage also writes its total command limit to the static
 * GameDataCtx::commandsAvailable, which outlives the MapDataInfo object. The tests therefore share
 * that state, and the fixture has to reset it around them.
 */
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "model/StageDefinitionError.h"

#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

using engine::Vector3;
using engine::Vector4;
using Json = nlohmann::ordered_json;

namespace {

// The limits in GameDataCtx are static, so a value set by one test would still be there for the
// next one in the same process. The reset before a test gives it the start value of 20 to count
// on; the reset after it keeps its limits from reaching tests outside this fixture.
class MapDataInfoTest : public ::testing::Test {
protected:
    void SetUp() override { GameDataCtx::ResetToStartValues(); }
    void TearDown() override { GameDataCtx::ResetToStartValues(); }
};

// Every key of the format, each with something to read.
constexpr const char* kFullDefinition = R"({
  "players": [
    {"startPosX": 0, "startPosY": 0, "startPosZ": 0, "startRotation": 4, "endPosX": 2, "endPosY": 1, "endPosZ": 1},
    {"startPosX": 3, "startPosY": 0, "startPosZ": 0, "startRotation": 2, "endPosX": 5, "endPosY": 5, "endPosZ": 0}
  ],
  "stageMap": [
    {"posX": 0, "posY": 0, "posZ": 0, "typeId": 1},
    {"posX": 1, "posY": 0, "posZ": 0, "typeId": 2},
    {"posX": 2, "posY": 0, "posZ": 1, "typeId": 3},
    {"posX": 2, "posY": 1, "posZ": 1, "typeId": 1}
  ],
  "additonal": [
    {"typeId": 1, "pos1X": 1, "pos1Y": 0, "pos1Z": 0},
    {"typeId": 2, "pos1X": 0, "pos1Y": 0, "pos1Z": 0, "pos2X": 2, "pos2Y": 1, "pos2Z": 1},
    {"typeId": 3, "pos1X": 2.5, "pos1Y": 0, "pos1Z": 1},
    {"typeId": 4, "pos1X": 3, "pos1Y": 3, "pos1Z": 0},
    {"typeId": 5, "pos1X": 4, "pos1Y": 4, "pos1Z": 0},
    {"typeId": 2, "pos1X": 7, "pos1Y": 7, "pos1Z": 0, "pos2X": 8, "pos2Y": 8, "pos2Z": 0},
    {"typeId": 1, "pos1X": 6, "pos1Y": 6, "pos1Z": 2}
  ],
  "limitation": [
    {"typeId": 7, "limitCount": -1},
    {"typeId": 13, "limitCount": 9},
    {"typeId": 9, "limitCount": 2},
    {"typeId": 14, "limitCount": 1}
  ],
  "starCondition": {
    "star_1": "",
    "star_2": "no_of_cst>=1",
    "star_3": "loop(3)>=1&&no_of_cmds<=6",
    "star_1_display": {"en_US": "Reach the flag", "zh_HK": "", "zh_CN": ""}
  },
  "presetCommand": [
    {"type": 10, "isLocked": true, "count": 3, "isCountLocked": false, "commands": [{"type": 7, "isLocked": false}]},
    {"type": 14, "count": 4, "inMain": false, "commands": []}
  ],
  "isArModeOn": 1,
  "totalNoOfCrystal": 1
})";

}  // namespace

TEST_F(MapDataInfoTest, ReadsEveryKeyOfAFullDefinition) {
    MapDataInfo map = MapDataInfo::Parse(kFullDefinition);

    // Floor tiles in document order, then one ordinary tile per robot at its end position.
    ASSERT_EQ(map.GetStageFloor().size(), 6u);
    // The place 2,1,1 is listed twice because the last stage tile and the first robot's goal share
    // it. The goal tile is appended without merging it into the one already there.
    const std::vector<std::pair<Vector3, int>> tiles{{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, {{2, 0, 1}, 3},
                                                     {{2, 1, 1}, 1}, {{2, 1, 1}, 1}, {{5, 5, 0}, 1}};
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(map.GetStageFloor()[i].position, tiles[i].first) << "tile " << i;
        EXPECT_EQ(map.GetStageFloor()[i].tileTypeId, tiles[i].second) << "tile " << i;
        // The table holds kinds 1, 2 and 3, and of these 3 is the one that cannot be walked on, so
        // comparing with 3 is enough here.
        EXPECT_EQ(map.GetStageFloor()[i].isTileWalkable, tiles[i].second != 3) << "tile " << i;
    }

    // The fourth component keeps the direction code; the robot turns it into a yaw.
    EXPECT_EQ(map.GetPlayersPosition(), (std::vector<Vector4>{{0, 0, 0, 4}, {3, 0, 0, 2}}));
    EXPECT_EQ(map.GetEndPositions(), (std::vector<Vector3>{{2, 1, 1}, {5, 5, 0}}));

    // The single "additonal" list is dealt out by typeId, and document order is kept within a
    // kind: the two crystals are the first and the last entry, with five others between them.
    EXPECT_EQ(map.GetCollectablePosition(), (std::vector<Vector3>{{1, 0, 0}, {6, 6, 2}}));
    // One entry of typeId 2 fills two lists, pos1 going to the switches and pos2 to the doors. A
    // switch and its door therefore share an index: the switch at 7,7,0 belongs to the door at
    // 8,8,0.
    EXPECT_EQ(map.GetSwitchsPosition(), (std::vector<Vector3>{{0, 0, 0}, {7, 7, 0}}));
    EXPECT_EQ(map.GetDoorsPosition(), (std::vector<Vector3>{{2, 1, 1}, {8, 8, 0}}));
    // Object positions keep their fraction, unlike tile positions, which are cut to whole numbers.
    EXPECT_EQ(map.GetFirePositionList(), (std::vector<Vector3>{{2.5f, 0, 1}}));
    EXPECT_EQ(map.GetMagicBoxPosition(), (std::vector<Vector3>{{3, 3, 0}}));
    EXPECT_EQ(map.GetBadCrystalPosition(), (std::vector<Vector3>{{4, 4, 0}}));

    // Four limitation entries give three list entries: typeId 13 is the total limit and goes to
    // GetCommandsSizeLimit instead, so kinds 9 and 14 move up to indexes 1 and 2.
    ASSERT_EQ(map.GetCommandsAvailableList().size(), 3u);
    EXPECT_EQ(map.GetCommandsAvailableList()[0].commandId, 7);
    EXPECT_EQ(map.GetCommandsAvailableList()[0].limit, -1);
    EXPECT_EQ(map.GetCommandsAvailableList()[1].commandId, 9);
    EXPECT_EQ(map.GetCommandsAvailableList()[1].limit, 2);
    EXPECT_EQ(map.GetCommandsAvailableList()[2].commandId, 14);
    EXPECT_EQ(map.GetCommandsSizeLimit(), 9);
    // The same 9 is also written to the static limit, where it stays after this map is gone.
    EXPECT_EQ(GameDataCtx::commandsAvailable, 9);

    // A second, independent parse supplies the expected values. The condition is compared as
    // compact text, and since ordered_json keeps keys as they were inserted, their order in the
    // document counts too.
    Json document = Json::parse(kFullDefinition);
    EXPECT_EQ(map.GetPresetCommands(), document["presetCommand"]);
    EXPECT_EQ(map.GetConditionJson(), document["starCondition"].dump());
    EXPECT_TRUE(map.GetIsArModeOn());
    // The field holds the number as read. The getter agrees with it here because the stage has a
    // magic box, the object of typeId 4.
    EXPECT_EQ(map.goodCrystalCount, 1);
    EXPECT_EQ(map.GetTotalNumOfGoodCrystal(), 1);
}

TEST_F(MapDataInfoTest, AnEmptyObjectReadsAsAnEmptyStageAndKeepsTheTotalLimit) {
    // 12 differs from both the start value 20 and from 0, so the last check can tell a limit left
    // alone from one reset or cleared.
    GameDataCtx::commandsAvailable = 12;
    MapDataInfo map = MapDataInfo::Parse("{}");
    EXPECT_TRUE(map.GetStageFloor().empty());
    EXPECT_TRUE(map.GetPlayersPosition().empty());
    EXPECT_TRUE(map.GetEndPositions().empty());
    EXPECT_TRUE(map.GetCollectablePosition().empty());
    EXPECT_TRUE(map.GetSwitchsPosition().empty());
    EXPECT_TRUE(map.GetDoorsPosition().empty());
    EXPECT_TRUE(map.GetCommandsAvailableList().empty());
    EXPECT_EQ(map.GetCommandsSizeLimit(), 0);
    // A missing key reads as an empty array rather than null, so code that walks the preset
    // commands needs no special case.
    EXPECT_TRUE(map.GetPresetCommands().is_array());
    EXPECT_TRUE(map.GetPresetCommands().empty());
    EXPECT_FALSE(map.GetIsArModeOn());
    EXPECT_EQ(map.GetTotalNumOfGoodCrystal(), 0);
    EXPECT_EQ(map.GetConditionJson(), "");
    EXPECT_EQ(GameDataCtx::commandsAvailable, 12);
}

TEST_F(MapDataInfoTest, MissingKeysInsideEntriesReadAsZero) {
    MapDataInfo map = MapDataInfo::Parse(R"({
      "players": [{"startPosX": 2}],
      "stageMap": [{"posY": 3, "typeId": 1}, {}],
      "additonal": [{"typeId": 2, "pos1X": 4, "pos1Y": 4}, {"pos1X": 9}],
      "limitation": [{"typeId": 8}, {"limitCount": 5}]
    })");
    // Two stage entries plus the goal tile of the one robot. Its end position is missing, so that
    // tile lies at the origin.
    ASSERT_EQ(map.GetStageFloor().size(), 3u);
    EXPECT_EQ(map.GetStageFloor()[0].position, (Vector3{0, 3, 0}));
    // The empty entry is kept as a tile of kind 0, which is not walkable; it is not dropped.
    EXPECT_EQ(map.GetStageFloor()[1].tileTypeId, 0);
    EXPECT_FALSE(map.GetStageFloor()[1].isTileWalkable);
    EXPECT_EQ(map.GetPlayersPosition(), (std::vector<Vector4>{{2, 0, 0, 0}}));
    EXPECT_EQ(map.GetEndPositions(), (std::vector<Vector3>{{0, 0, 0}}));
    // A switch without a second position still gets its door, at the origin.
    EXPECT_EQ(map.GetSwitchsPosition(), (std::vector<Vector3>{{4, 4, 0}}));
    EXPECT_EQ(map.GetDoorsPosition(), (std::vector<Vector3>{{0, 0, 0}}));
    EXPECT_TRUE(map.GetCollectablePosition().empty());  // typeId 0: nothing
    // Neither incomplete entry is dropped. A missing limitCount reads as 0, which is not the same
    // as the -1 that stands for unlimited, and a missing typeId gives kind 0.
    ASSERT_EQ(map.GetCommandsAvailableList().size(), 2u);
    EXPECT_EQ(map.GetCommandsAvailableList()[0].commandId, 8);
    EXPECT_EQ(map.GetCommandsAvailableList()[0].limit, 0);
    EXPECT_EQ(map.GetCommandsAvailableList()[1].commandId, 0);
    EXPECT_EQ(map.GetCommandsAvailableList()[1].limit, 5);
}

// Two rules meet here. A list or object of the wrong type counts as absent, while a single value
// of the wrong type reads as 0 and its entry stays.
TEST_F(MapDataInfoTest, ValuesOfTheWrongTypeReadLeniently) {
    MapDataInfo map = MapDataInfo::Parse(R"({
      "players": {"startPosX": 1},
      "stageMap": [
        {"posX": "3", "posY": true, "posZ": null, "typeId": 1},
        {"posX": 2.9, "posY": -1.7, "posZ": [1], "typeId": 2.0},
        {"posX": 1e12, "posY": -1e12, "posZ": 18446744073709551615, "typeId": "1"},
        7
      ],
      "additonal": "none",
      "limitation": [{"typeId": "13", "limitCount": 4}, {"typeId": 13.0, "limitCount": "6"}],
      "starCondition": "no_of_cmds<=3",
      "presetCommand": {"type": 7},
      "isArModeOn": true,
      "totalNoOfCrystal": "2"
    })");
    // The bare 7 still makes a tile. "players" is an object instead of an array, so there are no
    // robots and no goal tiles are appended.
    ASSERT_EQ(map.GetStageFloor().size(), 4u);
    // A string, a boolean and null all read as 0: "3" is not converted to 3, nor true to 1.
    EXPECT_EQ(map.GetStageFloor()[0].position, (Vector3{0, 0, 0}));
    EXPECT_TRUE(map.GetStageFloor()[0].isTileWalkable);
    // Numbers with a fraction are cut towards zero.
    EXPECT_EQ(map.GetStageFloor()[1].position, (Vector3{2, -1, 0}));
    EXPECT_EQ(map.GetStageFloor()[1].tileTypeId, 2);
    // Positions stop at +-2^24, where every whole number still has an exact float: the float of
    // the int maximum (2147483648) read back as an int was out of range.
    EXPECT_EQ(map.GetStageFloor()[2].position.x, 16777216.0f);
    EXPECT_EQ(map.GetStageFloor()[2].position.y, -16777216.0f);
    // This input is the largest unsigned 64-bit number. Taken as a signed one it would be -1, so
    // ending at the upper limit shows that its size is respected before it is narrowed.
    EXPECT_EQ(map.GetStageFloor()[2].position.z, 16777216.0f);
    EXPECT_EQ(map.GetStageFloor()[2].tileTypeId, 0);
    // An entry that is not an object reads every key as 0.
    EXPECT_EQ(map.GetStageFloor()[3].position, (Vector3{0, 0, 0}));
    EXPECT_EQ(map.GetStageFloor()[3].tileTypeId, 0);

    EXPECT_TRUE(map.GetPlayersPosition().empty());
    EXPECT_TRUE(map.GetCollectablePosition().empty());
    ASSERT_EQ(map.GetCommandsAvailableList().size(), 1u);  // "13" is a string, so kind 0
    EXPECT_EQ(map.GetCommandsAvailableList()[0].commandId, 0);
    EXPECT_EQ(map.GetCommandsSizeLimit(), 0);  // 13.0 is kind 13 with a count of "6", read as 0
    // A total limit whose count reads as 0 still counts as given, so the static value goes from 20
    // to 0. Without such an entry it would have stayed at 20.
    EXPECT_EQ(GameDataCtx::commandsAvailable, 0);
    // Star conditions have to be an object; a plain string gives the same empty text as a missing
    // key.
    EXPECT_EQ(map.GetConditionJson(), "");
    EXPECT_TRUE(map.GetPresetCommands().is_array());
    EXPECT_TRUE(map.GetPresetCommands().empty());
    EXPECT_FALSE(map.GetIsArModeOn());
    EXPECT_EQ(map.goodCrystalCount, 0);
}

// Every position (and start direction) of a robot, tile or object converts back to the int it
// was read from, as the robot takes its start tile; extreme values stop at +-2^24.
TEST_F(MapDataInfoTest, ExtremePositionsStayWhereTheyConvertBackToInts) {
    // The values lie on both sides of the limit: 16777215 is just inside and must come through
    // unchanged, while 16777217 is the first whole number a float cannot hold.
    MapDataInfo map = MapDataInfo::Parse(R"({
      "players": [{"startPosX": 2147483647, "startPosY": -2147483648, "startPosZ": 16777217, "startRotation": 1e300,
                   "endPosX": 16777215, "endPosY": -16777216, "endPosZ": 9223372036854775807}],
      "stageMap": [{"posX": 2147483520, "posY": 3, "posZ": -2147483583, "typeId": 1}],
      "additonal": [{"typeId": 2, "pos1X": 1e38, "pos1Y": -1e300, "pos1Z": 2.5, "pos2X": 16777216, "pos2Y": 0, "pos2Z": 0}]
    })");
    constexpr float kMax = 16777216.0f;
    ASSERT_EQ(map.GetPlayersPosition().size(), 1u);
    // The start direction goes through the same limit as the coordinates, so 1e300 becomes 2^24
    // instead of overflowing the float.
    EXPECT_EQ(map.GetPlayersPosition()[0], (Vector4{kMax, -kMax, kMax, kMax}));
    EXPECT_EQ(map.GetEndPositions()[0], (Vector3{16777215.0f, -kMax, kMax}));
    ASSERT_EQ(map.GetStageFloor().size(), 2u);
    // 2147483520 is the largest float below 2^31, so it would fit an int, yet it is cut as well:
    // the limit is 2^24 and not the range of int.
    EXPECT_EQ(map.GetStageFloor()[0].position, (Vector3{kMax, 3, -kMax}));
    EXPECT_EQ(map.GetStageFloor()[1].position, (Vector3{16777215.0f, -kMax, kMax}));  // the goal tile
    // Objects are held to the same limits but keep fractions such as 2.5, which would not survive
    // the trip through int. The loops below therefore cover robots and tiles.
    EXPECT_EQ(map.GetSwitchsPosition()[0], (Vector3{kMax, -kMax, 2.5f}));
    EXPECT_EQ(map.GetDoorsPosition()[0], (Vector3{kMax, 0, 0}));
    // Converting a float to int is undefined when the value does not fit, so the limit has to be
    // applied before this cast. Coming back to the same float shows that nothing was lost on the
    // way.
    for (const Vector4& p : map.GetPlayersPosition())
        for (float f : {p.x, p.y, p.z, p.w}) EXPECT_EQ(static_cast<float>(static_cast<int>(f)), f);
    for (const auto& tile : map.GetStageFloor())
        for (float f : {tile.position.x, tile.position.y, tile.position.z})
            EXPECT_EQ(static_cast<float>(static_cast<int>(f)), f);
}

// The number is compared as it stands, not cut to an int first: 1.0 equals 1 and switches the mode
// on, while 1.5 would become 1 if it were cut and must stay off.
TEST_F(MapDataInfoTest, ArModeIsOnOnlyForTheNumberOne) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"1", true}, {"1.0", true}, {"0", false}, {"2", false}, {"-1", false}, {"1.5", false}, {"true", false}, {"\"1\"", false}};
    // The value is pasted into the document as raw text, so the last case, with its own quotes,
    // arrives as a JSON string and not as a number.
    for (const auto& [value, on] : cases) {
        MapDataInfo map = MapDataInfo::Parse("{\"isArModeOn\": " + value + "}");
        EXPECT_EQ(map.GetIsArModeOn(), on) << value;
    }
}

TEST_F(MapDataInfoTest, StartRotationKeepsItsCodeAndOnlyTwoToFourTurnTheRobot) {
    // The values are codes and not degrees: 2 gives 180, 3 gives 270 and 4 gives 90, while other
    // codes give 0. The code 90 is in the table to show that it does not mean a quarter turn.
    const std::vector<std::pair<int, float>> cases{{0, 0}, {1, 0}, {2, 180}, {3, 270}, {4, 90}, {5, 0}, {-1, 0}, {90, 0}};
    for (const auto& [code, yaw] : cases) {
        MapDataInfo map = MapDataInfo::Parse("{\"players\": [{\"startRotation\": " + std::to_string(code) + "}]}");
        ASSERT_EQ(map.GetPlayersPosition().size(), 1u);
        // The code is stored even when it turns nothing, as with 5 or -1. Code that needs an angle
        // has to pass it through YawOfDirection.
        EXPECT_EQ(map.GetPlayersPosition()[0].w, static_cast<float>(code));
        EXPECT_EQ(MapDataInfo::YawOfDirection(code), yaw) << code;
    }
}

TEST_F(MapDataInfoTest, EveryRobotGetsAWalkableGoalTileAfterTheStageTiles) {
    // Here "stageMap" comes before "players", in the full definition it is the other way round.
    // The stage tiles come first in both, so the order of the keys does not decide the order of
    // the floor.
    MapDataInfo map = MapDataInfo::Parse(R"({
      "stageMap": [{"posX": 1, "posY": 1, "posZ": 0, "typeId": 2}, {"posX": 4, "posY": 0, "posZ": 2, "typeId": 5}],
      "players": [
        {"endPosX": 7, "endPosY": 7, "endPosZ": 3},
        {"endPosX": 1, "endPosY": 1, "endPosZ": 0},
        {"endPosX": 4, "endPosY": 0, "endPosZ": 2}
      ]
    })");
    const auto& floor = map.GetStageFloor();
    // Two stage tiles and three goals: the goal tile of robot i is at index 2 + i.
    ASSERT_EQ(floor.size(), 5u);
    // A goal with no tile of its own stands on the appended one.
    EXPECT_EQ(floor[2].position, (Vector3{7, 7, 3}));
    EXPECT_EQ(floor[2].tileTypeId, 1);
    EXPECT_TRUE(floor[2].isTileWalkable);
    // Where the stage already has a tile, both stay and the stage's own comes first.
    EXPECT_EQ(floor[3].position, floor[0].position);
    EXPECT_EQ(floor[0].tileTypeId, 2);
    EXPECT_EQ(floor[3].tileTypeId, 1);
    EXPECT_EQ(floor[4].position, floor[1].position);
    // The appended tile does not change the stage's own. At 4,0,2 a blocked tile of kind 5 and a
    // walkable one of kind 1 now lie on the same place, so a lookup by position can meet either.
    EXPECT_FALSE(floor[1].isTileWalkable);
    EXPECT_TRUE(floor[4].isTileWalkable);
}

// The constructor sets the flag from the kind alone and accepts kinds outside the known ones, such
// as -1, as not walkable.
TEST_F(MapDataInfoTest, TileKindsOneAndTwoStartWalkable) {
    for (int kind : {-1, 0, 1, 2, 3, 4, 13}) {
        MapTileInfo tile(1, 2, 3, kind);
        EXPECT_EQ(tile.position, (Vector3{1, 2, 3}));
        EXPECT_EQ(tile.isTileWalkable, kind == 1 || kind == 2) << kind;
    }
}

TEST_F(MapDataInfoTest, GoodCrystalsInBoxesCountOnlyWhenTheStageHasABox) {
    // The stage has a loose crystal and a bad one but no box, so there is nothing the three
    // crystals could be in: the field keeps the 3 that was read and the getter answers 0.
    MapDataInfo noBox = MapDataInfo::Parse(R"({"totalNoOfCrystal": 3, "additonal": [{"typeId": 1}, {"typeId": 5}]})");
    EXPECT_EQ(noBox.goodCrystalCount, 3);
    EXPECT_EQ(noBox.GetTotalNumOfGoodCrystal(), 0);
    MapDataInfo box = MapDataInfo::Parse(R"({"totalNoOfCrystal": 3, "additonal": [{"typeId": 4}]})");
    EXPECT_EQ(box.GetTotalNumOfGoodCrystal(), 3);
}

TEST_F(MapDataInfoTest, UnknownObjectKindsContributeNothing) {
    // The fire comes last on purpose: it is still found, so an unknown kind is skipped and does
    // not end the reading of the list.
    MapDataInfo map = MapDataInfo::Parse(
        R"({"additonal": [{"typeId": 6, "pos1X": 1}, {"typeId": 0}, {"typeId": -2}, {"typeId": 3, "pos1X": 5}]})");
    EXPECT_TRUE(map.GetCollectablePosition().empty());
    EXPECT_TRUE(map.GetSwitchsPosition().empty());
    EXPECT_TRUE(map.GetDoorsPosition().empty());
    EXPECT_TRUE(map.GetMagicBoxPosition().empty());
    EXPECT_TRUE(map.GetBadCrystalPosition().empty());
    EXPECT_EQ(map.GetFirePositionList(), (std::vector<Vector3>{{5, 0, 0}}));
}

TEST_F(MapDataInfoTest, TheTotalLimitPersistsFromStageToStageAndFunctionLimitsAreLeftAlone) {
    // These three values come from the reset in SetUp, and the steps below build on each other
    // from here, so their order matters.
    EXPECT_EQ(GameDataCtx::commandsAvailable, 20);
    EXPECT_EQ(GameDataCtx::functionOneLimit, 20);
    EXPECT_EQ(GameDataCtx::functionTwoLimit, 20);

    // A fresh app: a stage without a total limit leaves 20.
    MapDataInfo first = MapDataInfo::Parse(R"({"limitation": [{"typeId": 7, "limitCount": 3}]})");
    EXPECT_EQ(GameDataCtx::commandsAvailable, 20);
    EXPECT_EQ(first.GetCommandsSizeLimit(), 0);

    // Values other than 20, so that a stage which reset or overwrote the function limits would
    // show in the checks further down.
    GameDataCtx::functionOneLimit = 4;
    GameDataCtx::functionTwoLimit = -1;
    // The map itself is thrown away; this stage is read for its effect on the static limit.
    MapDataInfo::Parse(R"({"limitation": [{"typeId": 13, "limitCount": 8}]})");
    EXPECT_EQ(GameDataCtx::commandsAvailable, 8);

    // The next stage has no total limit: the last stage's stays.
    MapDataInfo third = MapDataInfo::Parse(R"({"limitation": [{"typeId": 1, "limitCount": -1}]})");
    EXPECT_EQ(GameDataCtx::commandsAvailable, 8);
    // The getter speaks for this stage alone and the static value for the limit in force: 0 here,
    // 8 there. A 0 from the getter can mean that the stage gave no total limit.
    EXPECT_EQ(third.GetCommandsSizeLimit(), 0);

    // Several total limits: the last one wins; -1 is taken as it is (unlimited).
    MapDataInfo fourth =
        MapDataInfo::Parse(R"({"limitation": [{"typeId": 13, "limitCount": 5}, {"typeId": 13, "limitCount": -1}]})");
    EXPECT_EQ(GameDataCtx::commandsAvailable, -1);
    EXPECT_EQ(fourth.GetCommandsSizeLimit(), -1);
    // Both entries are total limits, and repeating the kind does not put one of them into the list
    // of commands.
    EXPECT_TRUE(fourth.GetCommandsAvailableList().empty());

    EXPECT_EQ(GameDataCtx::functionOneLimit, 4);
    EXPECT_EQ(GameDataCtx::functionTwoLimit, -1);

    // The fixture depends on this call bringing back all three limits, whatever the stages before
    // it left behind.
    GameDataCtx::ResetToStartValues();
    EXPECT_EQ(GameDataCtx::commandsAvailable, 20);
    EXPECT_EQ(GameDataCtx::functionOneLimit, 20);
    EXPECT_EQ(GameDataCtx::functionTwoLimit, 20);
}

TEST_F(MapDataInfoTest, TheMagicBoxListCanBeShuffledInPlace) {
    MapDataInfo map = MapDataInfo::Parse(R"({"additonal": [{"typeId": 4, "pos1X": 1}, {"typeId": 4, "pos1X": 2}]})");
    // The getter returns a reference to the map's own list, and the & keeps it one. With a plain
    // auto the swap would change a copy, and the member checked below would keep its old order.
    auto& boxes = map.GetMagicBoxPosition();
    std::swap(boxes[0], boxes[1]);
    EXPECT_EQ(map.magicBoxPositionList, (std::vector<Vector3>{{2, 0, 0}, {1, 0, 0}}));
}

TEST_F(MapDataInfoTest, ARefusedDocumentLeavesTheTotalLimitAlone) {
    // 7 is neither the start value nor the 2 inside the document. The limit in there is well
    // formed but sits in an array, so the top level has to be checked before anything is written
    // to GameDataCtx.
    GameDataCtx::commandsAvailable = 7;
    EXPECT_THROW(MapDataInfo::Parse(R"([{"limitation": [{"typeId": 13, "limitCount": 2}]}])"), StageDefinitionError);
    EXPECT_EQ(GameDataCtx::commandsAvailable, 7);
}

TEST_F(MapDataInfoTest, TextThatIsNotAnObjectIsRefusedWithWhatAndWhere) {
    struct Case {
        std::string text;
        std::string problem;  // the start of the problem text
        int line;             // 0: the problem has no position
        int column;
    };
    // Lines and columns count from 1 and name the character the parser stopped at, or the place
    // just past the end. Three blanks give column 4; in the two objects side by side the second
    // brace is the tenth character; the long string has 7 characters before its 200000 x, so the
    // control character is at 200008.
    const std::vector<Case> cases{
        {"", "not a JSON document: ", 1, 1},
        {"   ", "not a JSON document: ", 1, 4},
        {"{", "not a JSON document: ", 1, 2},
        {"{\n  \"players\": [\n    {\"startPosX\": 1,}\n  ]\n}", "not a JSON document: ", 3, 21},
        {"{\"a\": 1} {\"b\": 2}", "not a JSON document: ", 1, 10},
        {"stageMap", "not a JSON document: ", 1, 1},
        {"[1, 2]", "the top level is an array, not an object", 0, 0},
        {"42", "the top level is a number, not an object", 0, 0},
        {"-0.5", "the top level is a number, not an object", 0, 0},
        {"\"level\"", "the top level is a string, not an object", 0, 0},
        {"null", "the top level is null, not an object", 0, 0},
        {"true", "the top level is a boolean, not an object", 0, 0},
        // A number no number type holds is refused too (it once ended the program).
        {"{\"startRotation\": 42000000000002e00349642}", "not a JSON document: number overflow parsing", 0, 0},
        {"{\"a\": -1e400}", "not a JSON document: number overflow parsing", 0, 0},
        // The parser quotes the long string it stopped in (reading that message once exhausted the stack).
        {"{\"a\": \"" + std::string(200000, 'x') + "\x01\"}", "not a JSON document: syntax error", 1, 200008},
    };
    for (const auto& c : cases) {
        try {
            MapDataInfo::Parse(c.text, "stage_x.json");
            // Reports the case and lets the loop go on, so one accepted text does not hide the
            // results of the others.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const StageDefinitionError& e) {
            EXPECT_EQ(e.source(), "stage_x.json");
            // rfind with position 0 can match at the start alone, so this asks whether the problem
            // begins with the expected text; the parser's own wording after it is left open.
            EXPECT_EQ(e.problem().rfind(c.problem, 0), 0u) << e.what();
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_EQ(e.column(), c.column) << e.what();
            std::string what = e.what();
            // The position is part of the message when there is one, as in stage_x.json:3:21: and
            // then the problem. Without one, the problem follows the name directly.
            std::string where = c.line ? "stage_x.json:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": "
                                       : "stage_x.json: ";
            EXPECT_EQ(what, where + e.problem());
            EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
            // The parser's message can quote the input, as with the string of 200000 characters,
            // so it has to be shortened before it becomes the problem text.
            EXPECT_LE(e.problem().size(), 230u) << "a short line";
        }
    }
}

TEST_F(MapDataInfoTest, AParsedDocumentThatIsNotAnObjectIsRefused) {
    // The constructor takes a document that is already parsed and makes the same top-level check
    // as Parse. An empty array is refused too, although it has nothing in it to read.
    EXPECT_THROW(MapDataInfo{Json::array()}, StageDefinitionError);
    EXPECT_THROW(MapDataInfo{Json()}, StageDefinitionError);
    try {
        MapDataInfo{Json(3)};
        FAIL();
    } catch (const StageDefinitionError& e) {
        // No source name was passed in, so the message opens with "stage definition" where a file
        // name would otherwise be.
        EXPECT_STREQ(e.what(), "stage definition: the top level is a number, not an object");
    }
}

// Copying the preset program or writing out the star conditions walks a value as deeply as it
// nests: a hostile definition nested a hundred thousand levels exhausted the stack there.
TEST_F(MapDataInfoTest, DefinitionsNestedBeyondTheLimitAreRefusedWithoutExhaustingTheStack) {
    // A member after the deep one: adding it made the parser itself copy the deep one.
    auto nested = [](const std::string& key, int levels) {
        // For the key k and 2 levels this gives {"k": [[]], "after": 1}. The object around it
        // counts as well, so the whole document is levels + 1 deep.
        return "{\"" + key + "\": " + std::string(levels, '[') + std::string(levels, ']') + ", \"after\": 1}";
    };
    GameDataCtx::commandsAvailable = 7;
    // The last key is one the format does not have: depth is measured over the whole document, not
    // just over the parts that are read.
    for (const std::string key : {"presetCommand", "starCondition", "unknownKey"}) {
        // With the object around them, kMaxStageDepth arrays are one level too many, which tests
        // the exact edge. The second value is deep enough to exhaust the stack if something
        // recursed through it.
        for (int levels : {MapDataInfo::kMaxStageDepth, 100000}) {
            try {
                MapDataInfo::Parse(nested(key, levels), "deep.json");
                ADD_FAILURE() << key << " nested " << levels << " levels was accepted";
            } catch (const StageDefinitionError& e) {
                EXPECT_EQ(e.problem(), "arrays and objects nest deeper than 64 levels") << key;
                EXPECT_EQ(e.source(), "deep.json");
            }
        }
    }
    EXPECT_EQ(GameDataCtx::commandsAvailable, 7);

    // At the limit a definition still reads (the top object is the first level).
    std::string star = R"({"starCondition": {"star_2": "no_of_cst>=1", "x": )" +
                       std::string(MapDataInfo::kMaxStageDepth - 2, '[') +
                       std::string(MapDataInfo::kMaxStageDepth - 2, ']') + "}}";
    // The top object and the starCondition object take two levels and the arrays the other
    // kMaxStageDepth - 2, which is exactly the limit.
    MapDataInfo atLimit = MapDataInfo::Parse(star);
    EXPECT_EQ(Json::parse(atLimit.GetConditionJson())["star_2"], "no_of_cst>=1");
    MapDataInfo preset = MapDataInfo::Parse(nested("presetCommand", MapDataInfo::kMaxStageDepth - 1));
    // The outermost array holds one element, the next array. Preset entries that are not objects
    // are thus accepted when the stage is read.
    EXPECT_EQ(preset.GetPresetCommands().size(), 1u);
    // The shipped definition nests far less.
    EXPECT_NO_THROW(MapDataInfo::Parse(kFullDefinition));

    // A document parsed elsewhere (the server's answer) is measured before anything copies it.
    Json deep = Json::array();
    Json* inner = &deep;
    // Each turn appends an empty array to the innermost one and steps into it, so the nesting is
    // built without recursion. The pointer stays valid because no array gets a second element that
    // could move the first.
    for (int i = 0; i < 100000; ++i) inner = &inner->emplace_back(Json::array());
    Json document = Json::object();
    // Moved and not copied, since a copy would itself walk down all 100000 levels.
    document["presetCommand"] = std::move(deep);
    EXPECT_THROW(MapDataInfo{document}, StageDefinitionError);
}

TEST_F(MapDataInfoTest, LoadsAFileAndNamesTheFileInItsErrors) {
    testsupport::TempDir tmp("velmora-mapdata");
    const std::filesystem::path& dir = tmp.path();
    auto good = dir / "good.json";
    auto bad = dir / "bad.json";
    auto huge = dir / "huge.json";
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // Load opens the file.
    std::ofstream(good) << R"({"stageMap": [{"posX": 1, "typeId": 1}], "limitation": [{"typeId": 13, "limitCount": 6}]})";
    std::ofstream(bad) << "{\n\"stageMap\": [,]\n}";
    // The padding alone is as long as the cap, so the text around it takes the file over. It is
    // otherwise valid JSON, which leaves its size as the reason for the refusal.
    std::ofstream(huge) << "{\"stageMap\": [], \"x\": \"" << std::string(MapDataInfo::kMaxDefinitionBytes, 'x') << "\"}";

    MapDataInfo map = MapDataInfo::Load(good);
    ASSERT_EQ(map.GetStageFloor().size(), 1u);
    EXPECT_EQ(GameDataCtx::commandsAvailable, 6);

    // Returns the message, or "accepted" when the file loads. Another type of exception is not
    // caught and fails the test.
    auto problemOf = [](const std::filesystem::path& p) {
        try {
            MapDataInfo::Load(p);
        } catch (const StageDefinitionError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(problemOf(bad).rfind(bad.generic_string() + ":2:14: not a JSON document: ", 0), 0u) << problemOf(bad);
    EXPECT_EQ(problemOf(dir / "missing.json"), (dir / "missing.json").generic_string() + ": no such file");
    EXPECT_EQ(problemOf(dir), dir.generic_string() + ": is a directory, not a file");
    EXPECT_EQ(problemOf(huge), huge.generic_string() + ": larger than 4 MiB (the most this file may hold)");
    // A device has no useful size to ask for beforehand, so the cap must also hold while the bytes
    // are being read.
    EXPECT_EQ(problemOf("/dev/zero"), "/dev/zero: larger than 4 MiB (the most this file may hold)")
        << "an endless file stops at the cap";
}

// A stage holding more than the game can show is refused, naming the limit; one at each limit is
// read (and quickly: the limits keep set-up and play bounded).
TEST_F(MapDataInfoTest, StagesBeyondWhatTheGameCanShowAreRefusedNamingTheLimit) {
    // Builds a list of n entries by calling make with 0 to n - 1, so a maker can place its entry
    // by its index.
    auto entries = [](std::size_t n, auto make) {
        Json list = Json::array();
        for (std::size_t i = 0; i < n; ++i) list.push_back(make(static_cast<int>(i)));
        return list;
    };
    // Lays the tiles out in rows of 64, so index 65 lands at 1,1 and no two share a place. This
    // way the limit on the number of tiles is met without touching the limit per place.
    auto tile = [](int i) { return Json{{"posX", i % 64}, {"posY", i / 64}, {"posZ", 0}, {"typeId", 1}}; };
    auto sameTile = [](int) { return Json{{"posX", 3}, {"posY", 3}, {"posZ", 0}, {"typeId", 1}}; };
    auto crystal = [](int i) { return Json{{"typeId", 1}, {"pos1X", i % 64}, {"pos1Y", i / 64}, {"pos1Z", 0}}; };
    auto robot = [](int i) { return Json{{"startPosX", i}, {"endPosX", i}}; };
    // The kinds run from 1 to 12 and then start over, which keeps clear of 13, the total limit.
    auto limit = [](int i) { return Json{{"typeId", 1 + i % 12}, {"limitCount", 3}}; };
    auto block = [](int) { return Json{{"type", 7}}; };
    auto loop = [](Json commands) { return Json{{"type", 10}, {"count", 2}, {"commands", std::move(commands)}}; };
    auto function = [](Json commands) { return Json{{"type", 14}, {"count", 2}, {"commands", std::move(commands)}}; };
    struct Case {
        const char* key;
        Json value;
        const char* refusal;  // nullptr: read
    };
    // Most limits are tried at the edge and beyond it. Blocks inside a loop count together with
    // the loop, so one loop around kMaxPresetBlocks blocks is one too many. Two loops inside each
    // other are read and three are refused, but a function around two loops is read: it does not
    // count as a level.
    const Case cases[] = {
        {"stageMap", entries(MapDataInfo::kMaxTiles, tile), nullptr},
        {"stageMap", entries(MapDataInfo::kMaxTiles + 1, tile), "\"stageMap\" holds 4097 tiles; a stage holds at most 4096"},
        {"stageMap", entries(MapDataInfo::kMaxTilesOnOnePlace, sameTile), nullptr},
        {"stageMap", entries(MapDataInfo::kMaxTilesOnOnePlace + 1, sameTile), "more than 4 tiles at 3,3,0; a stage holds at most 4 on one place"},
        {"stageMap", entries(MapDataInfo::kMaxTiles, sameTile), "more than 4 tiles at 3,3,0"},
        {"additonal", entries(MapDataInfo::kMaxObjects, crystal), nullptr},
        {"additonal", entries(10000, crystal), "\"additonal\" holds 10000 objects; a stage holds at most 1024"},
        {"players", entries(MapDataInfo::kMaxRobots, robot), nullptr},
        {"players", entries(MapDataInfo::kMaxRobots + 1, robot), "\"players\" holds 9 robots; a stage holds at most 8"},
        {"limitation", entries(MapDataInfo::kMaxLimitations, limit), nullptr},
        {"limitation", entries(20000, limit), "\"limitation\" holds 20000 limitation entries; a stage holds at most 64"},
        {"presetCommand", entries(MapDataInfo::kMaxPresetBlocks, block), nullptr},
        {"presetCommand", entries(5000, block), "\"presetCommand\" holds more than 256 blocks"},
        {"presetCommand", Json::array({loop(entries(MapDataInfo::kMaxPresetBlocks, block))}),
         "\"presetCommand\" holds more than 256 blocks"},
        {"presetCommand", Json::array({loop(Json::array({loop(Json::array({block(0)}))}))}), nullptr},
        {"presetCommand", Json::array({loop(Json::array({loop(Json::array({loop(Json::array())}))}))}),
         "nests a loop or if 3 levels deep; a loop or if stands inside at most 1 loop or if"},
        {"presetCommand", Json::array({function(Json::array({loop(Json::array({loop(Json::array())}))}))}), nullptr},
    };
    for (const Case& c : cases) {
        Json stage = Json::object();
        stage[c.key] = c.value;
        // Stands for a stage that raised no refusal, so an unexpected one shows up in the
        // comparison below with its full message.
        std::string problem = "read";
        try {
            MapDataInfo::Parse(stage.dump(), "s.json");
        } catch (const StageDefinitionError& e) {
            problem = e.what();
        }
        if (c.refusal) {
            EXPECT_EQ(problem.rfind("s.json: ", 0), 0u) << problem;
            // Looked for anywhere in the message, because some of the expected texts are just a
            // part of it.
            EXPECT_NE(problem.find(c.refusal), std::string::npos) << c.key << ": " << problem;
        } else {
            EXPECT_EQ(problem, "read") << c.key << " of " << c.value.size();
        }
    }
}
