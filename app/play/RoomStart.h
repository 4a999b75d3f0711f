#pragma once

#include <nlohmann/json.hpp>

#include <string>

// A collaborative room handed to the game without its server: the room's "start_game" record
// saved as the socket saves it, with this device's player named by account id. The game scene
// then places one robot per player and shows the room's players, as in a started game.
namespace roomstart {

// Empty when the room is saved; otherwise what is wrong with the record (nothing is saved).
std::string SaveStartedRoom(const std::string& startGameText, int ownAmsId);

// The shared run of the room (a "simulation_start" record), run as the socket would run it once
// the stage is up. Empty when it has started; otherwise why not.
std::string StartSharedRun(const std::string& simulationText);

}  // namespace roomstart
