#pragma once

#include "model/CommandsAvailable.h"
#include "model/MapTileInfo.h"
#include "engine/Math.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A stage definition turned into typed lists. Reads leniently: a missing key, or a value of the
// wrong type, reads as 0, false or an empty array; positions (and start directions) beyond
// +-16777216 stop there, so that each converts back to the same int. Refused (StageDefinitionError)
// are only a document that is not JSON at all, whose top level is not an object, that nests arrays
// and objects deeper than kMaxStageDepth levels, or that holds more than the game can show (the
// limits below, each named in its message).
class MapDataInfo {
public:
    static constexpr int kMaxStageDepth = 64;
    // A definition's text may be this long (a file, a cached copy, a reply).
    static constexpr std::size_t kMaxDefinitionBytes = 4u << 20;
    // What a stage may hold. Far beyond any stage made for the game, and small enough that
    // setting it up and every step of play stay quick.
    static constexpr std::size_t kMaxTiles = 4096;          // "stageMap" entries
    static constexpr std::size_t kMaxTilesOnOnePlace = 4;    // "stageMap" entries with the same position
    static constexpr std::size_t kMaxObjects = 1024;         // "additonal" entries (crystals, boxes, fires, ...)
    static constexpr std::size_t kMaxRobots = 8;             // "players" entries
    static constexpr std::size_t kMaxLimitations = 64;       // "limitation" entries
    static constexpr std::size_t kMaxPresetBlocks = 256;     // "presetCommand" blocks, nested ones included
    // A preset loop or if may stand inside one loop or if, not deeper, as in the editor.
    static constexpr int kMaxPresetNesting = 2;

    std::vector<MapTileInfo> stageFloor;              // "stageMap", then one goal tile per robot
    std::vector<engine::Vector4> playerPositionList;  // start tile and start direction code per robot
    std::vector<engine::Vector3> playerEndPointsList;
    std::vector<engine::Vector3> floorSwitchList;
    std::vector<engine::Vector3> collectablePositionList;
    std::vector<engine::Vector3> magicBoxPositionList;
    std::vector<engine::Vector3> badCrystalPositionList;
    std::vector<engine::Vector3> firePositionList;
    std::vector<engine::Vector3> doorSwitchList;      // the n-th door belongs to the n-th switch
    std::vector<CommandsAvailable> commandsAvailableList;
    int entireCommandsSizeList = 0;
    nlohmann::ordered_json presetCommands = nlohmann::ordered_json::array();
    bool isArModeOn = false;
    int goodCrystalCount = 0;
    std::string starConditionJson;  // "" when the stage has no star-condition object

    MapDataInfo() = default;
    // Fills every field from a parsed definition and sets GameDataCtx::commandsAvailable when
    // the definition has a total limit. Throws StageDefinitionError when mapNode is not an object
    // or nests too deeply.
    explicit MapDataInfo(const nlohmann::ordered_json& mapNode, std::string_view source = {});

    // Parses the text of a definition; source names it in error messages (a file name, say).
    static MapDataInfo Parse(std::string_view text, std::string_view source = {});
    static MapDataInfo Load(const std::filesystem::path& file);

    // The start yaw in degrees for a "startRotation" direction code: 2 down (180), 3 left (270),
    // 4 right (90), anything else up (0).
    static float YawOfDirection(int directionCode);

    const std::string& GetConditionJson() const { return starConditionJson; }
    int GetCommandsSizeLimit() const { return entireCommandsSizeList; }
    const std::vector<CommandsAvailable>& GetCommandsAvailableList() const { return commandsAvailableList; }
    const std::vector<MapTileInfo>& GetStageFloor() const { return stageFloor; }
    std::vector<MapTileInfo>& GetStageFloor() { return stageFloor; }
    const std::vector<engine::Vector3>& GetCollectablePosition() const { return collectablePositionList; }
    const std::vector<engine::Vector3>& GetMagicBoxPosition() const { return magicBoxPositionList; }
    std::vector<engine::Vector3>& GetMagicBoxPosition() { return magicBoxPositionList; }  // shuffled in place
    const std::vector<engine::Vector3>& GetBadCrystalPosition() const { return badCrystalPositionList; }
    const std::vector<engine::Vector3>& GetFirePositionList() const { return firePositionList; }
    const std::vector<engine::Vector4>& GetPlayersPosition() const { return playerPositionList; }
    const std::vector<engine::Vector3>& GetEndPositions() const { return playerEndPointsList; }
    const std::vector<engine::Vector3>& GetSwitchsPosition() const { return floorSwitchList; }
    const std::vector<engine::Vector3>& GetDoorsPosition() const { return doorSwitchList; }
    const nlohmann::ordered_json& GetPresetCommands() const { return presetCommands; }
    // Good crystals hidden in the magic boxes; 0 on a stage without a box.
    int GetTotalNumOfGoodCrystal() const { return magicBoxPositionList.empty() ? 0 : goodCrystalCount; }
    bool GetIsArModeOn() const { return isArModeOn; }
};
