// Reading a large stage definition: a 24 x 24 floor on four height levels with every object
// kind, four robots, a full palette, star conditions and a preset program.
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kSide = 24;

Json GeneratedStage() {
    Json stage = Json::object();
    // Terraces of 6 x 6 tiles that climb along the diagonal and wrap after level 3: (0, 0) is on
    // 0, (23, 0) on 3, and (23, 23) on (3 + 3) % 4 = 2.
    auto height = [](int x, int y) { return (x / 6 + y / 6) % 4; };

    Json players = Json::array();
    const int corners[4][2] = {{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}};
    for (int i = 0; i < 4; ++i) {
        int sx = corners[i][0], sy = corners[i][1];
        // The four goals form the 2 x 2 block in the middle, (11, 11) to (12, 12). It straddles a
        // terrace corner, so their levels are 2, 3, 3 and 0.
        int ex = kSide / 2 - 1 + i % 2, ey = kSide / 2 - 1 + i / 2;
        players.push_back({{"startPosX", sx}, {"startPosY", sy}, {"startPosZ", height(sx, sy)}, {"startRotation", 1 + i},
                           {"endPosX", ex}, {"endPosY", ey}, {"endPosZ", height(ex, ey)}});
    }
    stage["players"] = players;

    Json tiles = Json::array();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Kind 2 is tested first and wins where both sums divide evenly, as at (0, 0). At (1,
            // 13) the first sum is 46, giving kind 2; at (5, 3) only the second divides, 58 by 29,
            // giving kind 3.
            int kind = (x * 7 + y * 3) % 23 == 0 ? 2 : (x * 5 + y * 11) % 29 == 0 ? 3 : 1;
            tiles.push_back({{"posX", x}, {"posY", y}, {"posZ", height(x, y)}, {"typeId", kind}});
        }
    stage["stageMap"] = tiles;

    Json objects = Json::array();
    for (int i = 0; i < 60; ++i) {
        // Positions repeat every 24 objects, so a tile can hold up to three. Their kinds differ,
        // because 24 and 48 are not multiples of 5: objects 0 and 24 share (0, 0) as kinds 1 and
        // 5.
        int x = (i * 7) % kSide, y = (i * 11) % kSide;
        int kind = 1 + i % 5;
        Json entry{{"typeId", kind}, {"pos1X", x}, {"pos1Y", y}, {"pos1Z", height(x, y)}};
        if (kind == 2) {
            // The second position wraps round to stay on the map: object 26 at (14, 22) leads to
            // (17, 3). Its height is computed anew, since it may lie on another terrace.
            int dx = (x + 3) % kSide, dy = (y + 5) % kSide;
            entry.update(Json{{"pos2X", dx}, {"pos2Y", dy}, {"pos2Z", height(dx, dy)}});
        }
        objects.push_back(entry);
    }
    stage["additonal"] = objects;

    Json limits = Json::array();
    // Ids divisible by 3 get -1 and the others their own number, so 6 gets -1 and 7 gets 7. Id 13
    // is left out because it is added below with its own count.
    for (int command : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15})
        limits.push_back({{"typeId", command}, {"limitCount", command % 3 == 0 ? -1 : command}});
    limits.push_back({{"typeId", 13}, {"limitCount", 30}});
    stage["limitation"] = limits;

    stage["starCondition"] = {{"star_1", ""},
                              {"star_2", "no_of_cst>=5&&loop(n)>=1"},
                              {"star_3", "no_of_cmds<=20&&if(1)>=1&&fcn1>=1"},
                              {"star_1_display", {{"en_US", "Reach the flags"}, {"zh_HK", ""}, {"zh_CN", ""}}}};
    Json condition = Json::array();
    for (int i = 0; i < 4; ++i) condition.push_back({{"isShow", i < 2}});
    // The first entry nests three deep, 10 around 11 around 8. Some entries omit keys that others
    // carry.
    stage["presetCommand"] = Json::array(
        {{{"type", 10}, {"isLocked", true}, {"count", 3}, {"isCountLocked", false},
          {"commands", Json::array({{{"type", 7}}, {{"type", 11}, {"condition", condition}, {"commands", Json::array({{{"type", 8}}})}}})}},
         {{"type", 14}, {"count", 6}, {"inMain", false}, {"commands", Json::array({{{"type", 9}}, {{"type", 6}}})}}});
    stage["isArModeOn"] = 1;
    stage["totalNoOfCrystal"] = 6;
    return stage;
}

void BM_ParseStageText(benchmark::State& state) {
    // Built once outside the loop, so the timing covers parsing the text and reading the stage.
    // BM_ReadParsedStage starts from the document instead, leaving the text parsing out.
    const std::string text = GeneratedStage().dump();
    for (auto _ : state) {
        MapDataInfo map = MapDataInfo::Parse(text);
        benchmark::DoNotOptimize(map.stageFloor.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["tiles"] = static_cast<double>(MapDataInfo::Parse(text).stageFloor.size());
    state.counters["bytes"] = static_cast<double>(text.size());
    // Leaves the shared game data at its start values for the next benchmark in this process.
    GameDataCtx::ResetToStartValues();
}
BENCHMARK(BM_ParseStageText)->Unit(benchmark::kMicrosecond);

void BM_ReadParsedStage(benchmark::State& state) {
    const Json document = GeneratedStage();
    for (auto _ : state) {
        MapDataInfo map(document);
        benchmark::DoNotOptimize(map.stageFloor.data());
    }
    GameDataCtx::ResetToStartValues();
}
BENCHMARK(BM_ReadParsedStage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
