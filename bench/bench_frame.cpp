// The logic of one headless frame of the real game scene while a robot walks its program: the
// whole scene (world, interface, editing canvas) as the desktop game and velmora-cli build it.
// A frame is Engine::Frame(): tasks, the fixed steps (physics and triggers), updates, input.
#include "app/cli/HeadlessSession.h"
#include "app/cli/ObservedAccountManager.h"
#include "app/play/ProgramPlacer.h"
#include "collab/MultiplayerManager.h"
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/UISelectable.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/Scenes.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

using engine::Engine;

namespace {

constexpr int kQuestion = 9001;

// A floor of side x side tiles; with levels > 1 the floor rises in 6 x 6 terraces.
std::string Stage(int side, int levels) {
    std::ostringstream os;
    os << R"({"players": [{"startPosX": 0, "startPosY": 0, "startPosZ": 0, "startRotation": 1,)"
       << R"( "endPosX": )" << side - 1 << R"(, "endPosY": )" << side - 1 << R"(, "endPosZ": 0}], "stageMap": [)";
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            const int z = levels > 1 && (x >= 4 || y >= 4) ? (x / 6 + y / 6) % levels : 0;
            os << (x || y ? ", " : "") << R"({"posX": )" << x << R"(, "posY": )" << y << R"(, "posZ": )" << z
               << R"(, "typeId": 1})";
        }
    os << R"(], "additonal": [], "limitation": [{"typeId": 7, "limitCount": -1}, {"typeId": 6, "limitCount": -1},)"
       << R"( {"typeId": 10, "limitCount": 1}, {"typeId": 13, "limitCount": 10}], "totalNoOfCrystal": 0})";
    return os.str();
}

// The robot walks a small square for ever, in its corner of the map.
constexpr const char* kProgram = "LP_Linf(F,F,F,TR)";

struct Play {
    HeadlessSession session;
    bool ok = false;
    std::string failed;
    void fail(const char* what) { failed = what; }

    Play(int side, int levels) {
        ObservedAccountManager* account = ObservedAccountManager::Install();
        account->SetChosenStageId(kQuestion);
        account->SetChosenStageNum(1);
        account->SetChosenLevelKey(1);
        account->SetPlayerNumber(0);
        account->SetRoomId("null");
        GameDataCtx::isSinglePlayer = true;
        GameDataCtx::isShowTutorial = false;
        if (!Scenes::CacheStageAsQuestion(kQuestion, Stage(side, levels))) { fail("cache"); return; }
        Scenes::RegisterAll();
        engine::SceneManager::LoadScene(GameSceneBuilder::kSceneName);
        if (!Engine::RunUntil([] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); },
                              30))
            { fail("setup"); return; }
        Engine::RunFrames(3);
        CommandManager* cm = CommandManager::instance;
        ProgramPlacer placer(*cm, [](float seconds) { Engine::RunFor(seconds); });
        if (!placer.Place(Panel::MainPanel, ParseCommandNotation(kProgram).commands, "bench").empty()) { fail("place"); return; }
        Engine::RunFrames(2);
        engine::GameObject* run = MultiplayerManager::instance->runButtonSingle.get();
        if (!run || !run->activeInHierarchy()) { fail("run button"); return; }
        engine::Input::Click(run);
        Engine::RunFrames(30);
        ok = !cm->mainRunTask.done();
        if (!ok) fail("program ended");
    }
};

void FrameWhileWalking(benchmark::State& state, int side, int levels) {
    Play play(side, levels);
    if (!play.ok) {
        state.SkipWithError(("the stage did not start running: " + play.failed).c_str());
        return;
    }
    for (auto _ : state) Engine::Frame();
    state.counters["objects"] = static_cast<double>(engine::World::ObjectCount());
    state.counters["components"] = static_cast<double>(engine::World::AllComponents().size());
    if (CommandManager::instance->mainRunTask.done()) state.SkipWithError("the program stopped during the run");
}

void BM_FrameOneRobot64x64(benchmark::State& state) { FrameWhileWalking(state, 64, 1); }
BENCHMARK(BM_FrameOneRobot64x64)->Unit(benchmark::kMicrosecond);

void BM_FrameOneRobot24x24x4(benchmark::State& state) { FrameWhileWalking(state, 24, 4); }
BENCHMARK(BM_FrameOneRobot24x24x4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
