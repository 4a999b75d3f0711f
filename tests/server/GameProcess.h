#pragma once

// A student's game as its own process (`velmora-cli join`), and the small four-lane stage the
// class tests give every game, with a way to its flag for each player.

#include "support/GameProcess.h"
#include "support/TestDirs.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace collabtest {

using testsupport::GameProcess;

// A stage of four lanes, robot k starting on (3k + 1, 0) facing +y; its flag is one tile north
// and one tile to the side `side` (-1 west, +1 east), with the two tiles between, so that each of
// the players' programs below wins on any lane.
inline nlohmann::ordered_json FourLaneStage(int side) {
    using Json = nlohmann::ordered_json;
    Json players = Json::array(), tiles = Json::array();
    for (int k = 0; k < 4; ++k) {
        const int x = 3 * k + 1;
        players.push_back({{"startPosX", x}, {"startPosY", 0}, {"startPosZ", 0}, {"startRotation", 1},
                           {"endPosX", x + side}, {"endPosY", 1}, {"endPosZ", 0}});
        for (const auto& t : {std::array<int, 2>{x, 0}, {x, 1}, {x + side, 0}})
            tiles.push_back({{"posX", t[0]}, {"posY", t[1]}, {"posZ", 0}, {"typeId", 1}});
    }
    Json limits = Json::array();
    for (int type : {5, 6, 7}) limits.push_back({{"typeId", type}, {"limitCount", -1}});
    limits.push_back({{"typeId", 13}, {"limitCount", 6}});
    return {{"players", players}, {"stageMap", tiles}, {"additonal", Json::array()}, {"limitation", limits},
            {"starCondition", {{"star_1", ""}, {"star_2", ""}, {"star_3", ""}}}, {"presetCommand", Json::array()},
            {"isArModeOn", 0}, {"totalNoOfCrystal", 0}};
}

// Four ways to the flag of such a lane, and the facing each ends with (yaw of +y is 0, +x 90,
// -x 270): along the lane then across, or across then along, with turns on the way.
struct Way {
    std::string program;
    int yaw;
};
inline Way WayTo(int side, int player) {
    const std::string toward = side > 0 ? "TR" : "TL", back = side > 0 ? "TL" : "TR";
    const int acrossYaw = side > 0 ? 90 : 270;
    switch (player) {
        case 0: return {"F," + toward + ",F", acrossYaw};
        case 1: return {toward + ",F," + back + ",F", 0};
        case 2: return {toward + "," + back + ",F," + toward + ",F", acrossYaw};
        default: return {back + "," + toward + "," + toward + ",F," + back + ",F", 0};
    }
}

}  // namespace collabtest
