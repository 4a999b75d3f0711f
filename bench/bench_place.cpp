// Placing a program into the real game scene's main panel, block by block through the palette as
// a player (and velmora-cli) does: press the palette entry, release over the panel. Measures the
// whole placement of N blocks in a fresh scene; linear placement keeps the time per block flat.
#include "app/cli/HeadlessSession.h"
#include "app/cli/ObservedAccountManager.h"
#include "app/play/ProgramPlacer.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/Scenes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using engine::Engine;

namespace {

// Every iteration builds a fresh Scene, lets ProgramPlacer put a generated program into its main
// panel, checks the block count and tears the scene down, with only the placing timed. This id
// ties the setup together: the generated stage is cached under it and the account's chosen stage
// is set to it before the scene loads.
constexpr int kQuestion = 9002;

// A 6 x 6 floor; step-forward, loop and every other block unlimited.
std::string Stage() {
    std::string tiles;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            tiles += std::string(tiles.empty() ? "" : ", ") + R"({"posX": )" + std::to_string(x) + R"(, "posY": )" +
                     std::to_string(y) + R"(, "posZ": 0, "typeId": 1})";
    return R"({"players": [{"startPosX": 0, "startPosY": 0, "startPosZ": 0, "startRotation": 1, "endPosX": 5,)"
           R"( "endPosY": 5, "endPosZ": 0}], "stageMap": [)" +
           tiles +
           R"(], "additonal": [], "limitation": [{"typeId": 7, "limitCount": -1}, {"typeId": 6, "limitCount": -1},)"
           R"( {"typeId": 10, "limitCount": -1}, {"typeId": 13, "limitCount": -1}], "totalNoOfCrystal": 0})";
}

// Holds the session for one iteration. An early return from the constructor leaves ok false, so
// callers must check it before using the scene.
struct Scene {
    std::unique_ptr<HeadlessSession> session;
    bool ok = false;
    Scene() {
        session = std::make_unique<HeadlessSession>();
        ObservedAccountManager* account = ObservedAccountManager::Install();
        account->SetChosenStageId(kQuestion);
        account->SetChosenStageNum(1);
        account->SetChosenLevelKey(1);
        account->SetPlayerNumber(0);
        account->SetRoomId("null");
        GameDataCtx::isSinglePlayer = true;
        GameDataCtx::isShowTutorial = false;
        // The stage has to be cached before LoadScene, since the wait below is for that stage to
        // become ready.
        if (!Scenes::CacheStageAsQuestion(kQuestion, Stage())) return;
        Scenes::RegisterAll();
        engine::SceneManager::LoadScene(GameSceneBuilder::kSceneName);
        ok = Engine::RunUntil([] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); }, 30);
        if (ok) Engine::RunFrames(3);
    }
};

std::string Program(int blocks, bool nested) {
    // Flat: F,TR,F,TR,...; nested: loops of ten blocks.
    std::string text;
    for (int i = 0; i < blocks;) {
        if (!text.empty()) text += ",";
        // A loop costs 11 blocks: the loop itself and the ten inside it. For 100 blocks this gives
        // nine loops (99 blocks) and a single TR, as i is then 99 and odd; 1001 gives exactly 91
        // loops.
        if (nested && blocks - i >= 11) {
            text += "LP_L2(F,TR,F,TR,F,TR,F,TR,F,TR)";
            i += 11;
        } else {
            text += i % 2 ? "TR" : "F";
            ++i;
        }
    }
    return text;
}

void Place(benchmark::State& state, bool nested) {
    const int blocks = static_cast<int>(state.range(0));
    // Parsed once, outside the loop, so reading the notation is not measured.
    const auto program = ParseCommandNotation(Program(blocks, nested)).commands;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        if (!scene->ok) {
            state.SkipWithError("the stage did not set up");
            return;
        }
        // The placer advances the engine through this callback, so the frames it runs while
        // placing belong to the measured time.
        ProgramPlacer placer(*CommandManager::instance, [](float seconds) { Engine::RunFor(seconds); });
        state.ResumeTiming();
        std::string error = placer.Place(Panel::MainPanel, program, "bench");
        state.PauseTiming();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        // An empty error is not taken as proof: the panel must hold the requested number, with
        // loops and their contents both counted.
        if (CommandManager::CountCommands(CommandManager::instance->mainPanel.get()) != blocks) {
            state.SkipWithError("the panel does not hold every block");
            return;
        }
        // Left to the end of the loop body, the scene would be destroyed after timing resumes, and
        // its teardown would be measured.
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["blocks"] = blocks;
}

void BM_PlaceFlatProgram(benchmark::State& state) { Place(state, false); }
// From 100 to 1000 blocks, linear placement should take about ten times as long.
BENCHMARK(BM_PlaceFlatProgram)->Arg(12)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PlaceProgramOfLoops(benchmark::State& state) { Place(state, true); }
BENCHMARK(BM_PlaceProgramOfLoops)->Arg(100)->Arg(1001)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
