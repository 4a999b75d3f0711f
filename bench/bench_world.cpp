// Building the tile world of a large stage: a 24 x 24 map on four height levels with floor,
// broken, rock and water tiles, crystals, bad crystals, magic boxes, switches with doors, fires and
// the goal, on the game scene's own templates.

#include "model/MapDataInfo.h"
#include "core/StageMapManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "scenes/GameSceneBuilder.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

using engine::GameObject;

constexpr int kSide = 24;
constexpr int kLevels = 4;
constexpr int kSwitchTemplates = GameSceneBuilder::kSwitchPairCount;

std::string BigStage() {
    std::ostringstream os;
    os << R"({"players": [{"startPosX": 0, "startPosY": 0, "startPosZ": 0, "startRotation": 4,)"
       << R"( "endPosX": 23, "endPosY": 23, "endPosZ": 3}], "stageMap": [)";
    bool first = true;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            int z = (x / 6 + y / 6) % kLevels;
            int kind = (x * 7 + y * 3) % 11 == 0 ? 2 : (x * 5 + y) % 17 == 0 ? 3 : 1;
            os << (first ? "" : ", ") << R"({"posX": )" << x << R"(, "posY": )" << y << R"(, "posZ": )" << z
               << R"(, "typeId": )" << kind << "}";
            first = false;
        }
    os << R"(], "additonal": [)";
    first = true;
    auto add = [&](int kind, int x, int y, int x2 = 0, int y2 = 0) {
        int z = (x / 6 + y / 6) % kLevels, z2 = (x2 / 6 + y2 / 6) % kLevels;
        os << (first ? "" : ", ") << R"({"typeId": )" << kind << R"(, "pos1X": )" << x << R"(, "pos1Y": )" << y
           << R"(, "pos1Z": )" << z << R"(, "pos2X": )" << x2 << R"(, "pos2Y": )" << y2 << R"(, "pos2Z": )" << z2
           << "}";
        first = false;
    };
    for (int i = 0; i < 20; ++i) add(1, (i * 5) % kSide, (i * 11 + 1) % kSide);
    for (int i = 0; i < kSwitchTemplates; ++i) add(2, 2 + i * 5, 20, 3 + i * 5, 22);
    for (int i = 0; i < 8; ++i) add(3, (i * 3 + 2) % kSide, (i * 7 + 5) % kSide);
    for (int i = 0; i < 12; ++i) add(4, (i * 13 + 4) % kSide, (i * 5 + 9) % kSide);
    for (int i = 0; i < 10; ++i) add(5, (i * 17 + 6) % kSide, (i * 3 + 14) % kSide);
    os << R"(], "limitation": [{"typeId": 13, "limitCount": 20}], "totalNoOfCrystal": 7})";
    return os.str();
}

// The game scene's own world half: its tile-type table and object templates.
StageMapManager* MakeScene() {
    engine::Engine::Reset();
    return GameSceneBuilder::BuildStageMap(GameObject::Create("World"));
}

void Build(StageMapManager* map) {
    map->GenerateMapTiles();
    map->CreateObjectsInMap();
    map->CreateFireInMap();
}

// Parse the definition and build the whole world into a fresh scene, as applying a new stage does.
void BM_ParseAndBuildStage(benchmark::State& state) {
    const std::string text = BigStage();
    size_t tiles = 0, objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StageMapManager* map = MakeScene();
        state.ResumeTiming();
        map->mapDataInfo = MapDataInfo::Parse(text, "bench stage");
        Build(map);
        benchmark::DoNotOptimize(map->mapTilesData.data());
        state.PauseTiming();
        tiles = map->mapTilesData.size();
        objects = engine::World::ObjectCount();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["objects"] = static_cast<double>(objects);
    engine::Engine::Reset();
}
BENCHMARK(BM_ParseAndBuildStage)->Unit(benchmark::kMillisecond);

// Rebuild an already parsed stage in a running scene, as a reset after a run does: the old
// objects are destroyed and the broken tiles redrawn. The frame in between (which frees the
// old objects) is not timed.
void BM_RebuildStage(benchmark::State& state) {
    StageMapManager* map = MakeScene();
    map->mapDataInfo = MapDataInfo::Parse(BigStage(), "bench stage");
    Build(map);
    engine::Engine::Frame();
    for (auto _ : state) {
        map->CreateObjectsInMap();
        map->ResetBreakableTile();
        benchmark::DoNotOptimize(map->brokenTilesList.data());
        state.PauseTiming();
        engine::Engine::Frame();
        state.ResumeTiming();
    }
    engine::Engine::Reset();
}
BENCHMARK(BM_RebuildStage)->Unit(benchmark::kMillisecond);

// A whole column scan per query: the robot asks before every step.
void BM_CheckTile(benchmark::State& state) {
    StageMapManager* map = MakeScene();
    map->mapDataInfo = MapDataInfo::Parse(BigStage(), "bench stage");
    map->GenerateMapTiles();
    int i = 0;
    for (auto _ : state) {
        int x = i % kSide, y = (i / kSide) % kSide;
        benchmark::DoNotOptimize(map->CheckTile(x, y, 1, (i & 1) ? Action::Jumping : Action::Walking));
        ++i;
    }
    engine::Engine::Reset();
}
BENCHMARK(BM_CheckTile);

}  // namespace

BENCHMARK_MAIN();
