// A stage definition as it comes from the server or a file: parsed, its star conditions set and
// evaluated, its preset program read. Only StageDefinitionError may leave the parser.

#include "FuzzInput.h"

#include "model/AnswerJSON.h"
#include "model/MapDataInfo.h"
#include "model/StageDefinitionError.h"
#include "core/StarConditionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapDataInfo info;
    try {
        info = MapDataInfo::Parse(fuzz::Text(data, size), "fuzz");
    } catch (const StageDefinitionError& e) {
        FUZZ_CHECK(e.what() != nullptr);
        return 0;
    }
    FUZZ_CHECK(info.GetStageFloor().size() >= info.GetPlayersPosition().size());
    // Nothing beyond what the game can show is read.
    FUZZ_CHECK(info.GetPlayersPosition().size() <= MapDataInfo::kMaxRobots);
    FUZZ_CHECK(info.GetStageFloor().size() <= MapDataInfo::kMaxTiles + MapDataInfo::kMaxRobots);
    FUZZ_CHECK(info.GetCollectablePosition().size() + info.GetMagicBoxPosition().size() +
                   info.GetBadCrystalPosition().size() + info.GetFirePositionList().size() +
                   info.GetSwitchsPosition().size() <= MapDataInfo::kMaxObjects);
    FUZZ_CHECK(info.GetCommandsAvailableList().size() <= MapDataInfo::kMaxLimitations);
    FUZZ_CHECK(info.GetSwitchsPosition().size() == info.GetDoorsPosition().size());
    for (const auto& tile : info.GetStageFloor()) FUZZ_CHECK(tile.isTileWalkable == MapTileInfo::IsWalkableKind(tile.tileTypeId));
    // A robot takes its start tile and direction back as ints (UBSan reports a float out of range).
    for (const auto& p : info.GetPlayersPosition()) {
        int x = static_cast<int>(p.x), y = static_cast<int>(p.y), z = static_cast<int>(p.z);
        FUZZ_CHECK(static_cast<float>(x) == p.x && static_cast<float>(y) == p.y && static_cast<float>(z) == p.z);
        (void)MapDataInfo::YawOfDirection(static_cast<int>(p.w));
    }
    for (const auto& t : info.GetStageFloor())
        FUZZ_CHECK(static_cast<float>(static_cast<int>(t.position.x)) == t.position.x &&
                   static_cast<float>(static_cast<int>(t.position.z)) == t.position.z);

    StarConditionManager stars;
    stars.SetStarCondition(info.GetConditionJson());
    StarConditionCounts counts;
    counts.numberOfCommands = static_cast<int>(info.GetStageFloor().size());
    int result = stars.CheckResultStarCondition(counts);
    FUZZ_CHECK(result >= 1 && result <= 3);

    nlohmann::ordered_json holder = nlohmann::ordered_json::object();
    holder["p"] = info.GetPresetCommands();
    (void)ReadAnswerList(holder, "p");
    return 0;
}
