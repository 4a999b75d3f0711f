// The desktop renderer on the game scene: an 8 x 8 map on three levels with crystals, magic
// boxes, a switch and its door, and four robots walking, drawn at 1280 x 720 by this machine's
// OpenGL (Mesa's software rasteriser here). Reports frames per second of drawn frames, and the
// time of the frame's game logic alone (the same frame loop with drawing switched off).
#include "app/desktop/StageSession.h"
#include "core/AnimationType.h"
#include "core/PlayerController.h"
#include "core/StageMapManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RenderBackend.h"
#include "render/GLBackend.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

std::string FourRobotStage() {
    Json stage = Json::object();
    auto height = [](int x, int y) { return (x >= 5 ? 1 : 0) + (y >= 6 ? 1 : 0); };
    Json players = Json::array();
    const int starts[4][2] = {{0, 0}, {7, 0}, {0, 7}, {7, 7}};
    for (int i = 0; i < 4; ++i) {
        int x = starts[i][0], y = starts[i][1];
        players.push_back({{"startPosX", x}, {"startPosY", y}, {"startPosZ", height(x, y)}, {"startRotation", 1 + i},
                           {"endPosX", 3 + i % 2}, {"endPosY", 3 + i / 2}, {"endPosZ", 0}});
    }
    stage["players"] = players;
    Json tiles = Json::array();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int kind = (x == 2 && y == 5) ? 2 : (x == 6 && y == 2) ? 3 : 1;
            tiles.push_back({{"posX", x}, {"posY", y}, {"posZ", height(x, y)}, {"typeId", kind}});
        }
    stage["stageMap"] = tiles;
    Json objects = Json::array();
    auto add = [&](int type, int x, int y) {
        objects.push_back({{"typeId", type}, {"pos1X", x}, {"pos1Y", y}, {"pos1Z", height(x, y)}});
    };
    add(1, 1, 2);
    add(1, 4, 6);
    add(4, 2, 2);
    add(4, 6, 5);
    add(5, 5, 1);
    objects.push_back({{"typeId", 2}, {"pos1X", 1}, {"pos1Y", 5}, {"pos1Z", 0}, {"pos2X", 3}, {"pos2Y", 1}, {"pos2Z", 0}});
    stage["additonal"] = objects;
    stage["limitation"] = Json::array({Json{{"typeId", 7}, {"limitCount", -1}}, Json{{"typeId", 13}, {"limitCount", 20}}});
    stage["starCondition"] = {{"star_1", ""}, {"star_2", ""}, {"star_3", ""}};
    stage["totalNoOfCrystal"] = 2;
    return stage.dump();
}

// One game scene for every benchmark of the run, in one hidden window.
struct Scene {
    render::GLBackend* window = nullptr;
    std::unique_ptr<StageSession> session;
    std::string error;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        render::GLBackend::Options o;
        o.width = 1280;
        o.height = 720;
        o.visible = false;
        o.vsync = false;
        window = render::GLBackend::Create(o, &error).release();
        if (!window) return;
        engine::Engine::Reset();
        engine::Debug::SetEcho(false);
        window->SyncScreenSize();
        engine::Renderer::SetBackend(std::make_unique<render::GLBackendRef>(window));
        StageSession::Options so;
        so.stageText = FourRobotStage();
        so.language = 0;  // English
        session = std::make_unique<StageSession>(so);
        session->OpenGameScene();
        if (!session->ok() || !engine::Engine::RunUntil(&StageSession::StageReady, 30)) {
            error = "the game scene did not set the stage up";
            return;
        }
        engine::Engine::RunFrames(3);
        // Every robot of the scene on the map, walking.
        for (auto& robot : StageMapManager::instance->playerControllers) {
            if (!robot) continue;
            robot->gameObject()->SetActive(true);
            robot->PlayAnimation(AnimationType::Walk);
        }
        engine::Engine::RunFrames(2);
        // A look at what is measured: VELMORA_BENCH_SHOT=picture.png keeps one frame.
        if (const char* shot = std::getenv("VELMORA_BENCH_SHOT"); shot && *shot) {
            engine::Engine::Frame();
            window->Capture().SavePng(shot);
        }
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene();  // lives as long as the process, like the window
    return *scene;
}

void BM_GameSceneDrawnFrame(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.window || !s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.window->SetDrawing(true);
    for (auto _ : state) {
        engine::Engine::Frame();
        s.window->Present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.window->lastDrawCalls();
}
BENCHMARK(BM_GameSceneDrawnFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_GameSceneLogicOnly(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.window || !s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.window->SetDrawing(false);
    for (auto _ : state) engine::Engine::Frame();
    s.window->SetDrawing(true);
}
BENCHMARK(BM_GameSceneLogicOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
