// The desktop renderer on the game scene, drawn by this machine's OpenGL (Mesa's software
// rasteriser here): an 8 x 8 map on three levels with crystals, magic boxes, a switch and its
// door, and four robots walking at 1280 x 720; a 24 x 24 map on four levels at 1920 x 1080; the
// content's stage 4 at 1280 x 720. Reports frames per second of drawn frames, and the time of the
// frame's game logic alone (the same frame loop with drawing switched off). The "cpu" column
// is the CPU time of all the process's threads (the rasteriser's included) per frame. Where the
// driver counts them, "kfrag", "kvert" and "ktri" are the fragments shaded, the vertices shaded
// and the triangles set up per frame, in thousands: the work of a frame, whatever the load of
// the machine.
#include "app/desktop/StageSession.h"
#include "core/AnimationType.h"
#include "core/PlayerController.h"
#include "core/StageMapManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RenderBackend.h"
#include "render/GL.h"
#include "render/GLBackend.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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

// A stage of side x side tiles; with levels > 1 the floor rises in 6 x 6 terraces. One robot, or
// four (one in each corner of the first terrace).
std::string TerracedStage(int side, int levels, int robots = 1) {
    Json tiles = Json::array();
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            const int z = levels > 1 && (x >= 4 || y >= 4) ? (x / 6 + y / 6) % levels : 0;
            tiles.push_back({{"posX", x}, {"posY", y}, {"posZ", z}, {"typeId", 1}});
        }
    Json stage = Json::object();
    Json players = Json::array();
    const int corners[4][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
    for (int i = 0; i < robots; ++i)
        players.push_back({{"startPosX", corners[i][0]}, {"startPosY", corners[i][1]}, {"startPosZ", 0},
                           {"startRotation", 1 + i}, {"endPosX", 1 + i % 2}, {"endPosY", 1 + i / 2}, {"endPosZ", 0}});
    stage["players"] = players;
    stage["stageMap"] = tiles;
    stage["additonal"] = Json::array();
    stage["limitation"] = Json::array({Json{{"typeId", 7}, {"limitCount", -1}}, Json{{"typeId", 13}, {"limitCount", 10}}});
    stage["totalNoOfCrystal"] = 0;
    return stage.dump();
}

std::string ContentStage(const char* file) {
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/content/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game scene of one stage in the one hidden window of the run (resized for each stage).
struct Scene {
    render::GLBackend* window = nullptr;
    std::unique_ptr<StageSession> session;
    std::string key, error;

    bool Open(const std::string& name, const std::string& stageText, int width, int height) {
        if (key == name) return error.empty();
        key = name;
        error.clear();
        session.reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A window of another size is made anew: the offscreen driver keeps a surface at the
        // size it was made, whatever the window is resized to.
        if (window && (window->width() != width || window->height() != height)) {
            engine::Renderer::SetBackend(nullptr);
            delete window;
            window = nullptr;
        }
        if (!window) {
            render::GLBackend::Options o;
            o.width = width;
            o.height = height;
            o.visible = false;
            o.vsync = false;
            window = render::GLBackend::Create(o, &error).release();
            if (!window) return false;
        }
        engine::Engine::Reset();
        engine::Debug::SetEcho(false);
        window->SyncScreenSize();
        engine::Renderer::SetBackend(std::make_unique<render::GLBackendRef>(window));
        StageSession::Options so;
        so.stageText = stageText;
        so.language = 0;  // English
        session = std::make_unique<StageSession>(so);
        session->OpenGameScene();
        if (!session->ok() || !engine::Engine::RunUntil(&StageSession::StageReady, 30)) {
            error = "the game scene did not set the stage up";
            return false;
        }
        engine::Engine::RunFrames(3);
        // Every robot of the scene on the map, walking.
        for (auto& robot : StageMapManager::instance->playerControllers) {
            if (!robot) continue;
            robot->gameObject()->SetActive(true);
            robot->PlayAnimation(AnimationType::Walk);
        }
        engine::Engine::RunFrames(2);
        // A look at what is measured: VELMORA_BENCH_SHOT=picture.png keeps one frame of each
        // stage (its name put before the extension).
        if (const char* shot = std::getenv("VELMORA_BENCH_SHOT"); shot && *shot) {
            std::string path = shot;
            const auto dot = path.rfind('.');
            path.insert(dot == std::string::npos ? path.size() : dot, "-" + name);
            window->SetDrawing(true);
            engine::Engine::Frame();
            window->Capture().SavePng(path);
        }
        return true;
    }
};

// Pipeline statistics over the frames between Begin() and End(), where the driver has them.
class PipelineCounts {
public:
    PipelineCounts() {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n && !available_; ++i) {
            const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            available_ = name && std::strcmp(name, "GL_ARB_pipeline_statistics_query") == 0;
        }
        if (available_) glGenQueries(3, queries_);
    }
    ~PipelineCounts() {
        if (available_) glDeleteQueries(3, queries_);
    }
    PipelineCounts(const PipelineCounts&) = delete;
    PipelineCounts& operator=(const PipelineCounts&) = delete;
    void Begin() {
        for (int i = 0; available_ && i < 3; ++i) glBeginQuery(kTargets[i], queries_[i]);
    }
    // Into the counters, per frame.
    void End(benchmark::State& state) {
        if (!available_) return;
        const char* names[3] = {"kfrag", "kvert", "ktri"};
        for (int i = 0; i < 3; ++i) {
            glEndQuery(kTargets[i]);
            GLuint64 v = 0;
            glGetQueryObjectui64v(queries_[i], GL_QUERY_RESULT, &v);
            if (state.iterations() > 0)
                state.counters[names[i]] = static_cast<double>(v) / 1e3 / static_cast<double>(state.iterations());
        }
    }

private:
    static constexpr GLenum kTargets[3] = {GL_FRAGMENT_SHADER_INVOCATIONS_ARB, GL_VERTEX_SHADER_INVOCATIONS_ARB,
                                           GL_CLIPPING_INPUT_PRIMITIVES_ARB};
    bool available_ = false;
    GLuint queries_[3] = {};
};

Scene& TheScene() {
    static Scene* scene = new Scene();  // lives as long as the process, like the window
    return *scene;
}

void DrawnFrames(benchmark::State& state, const std::string& name, const std::string& stage, int width, int height) {
    Scene& s = TheScene();
    if (!s.Open(name, stage, width, height)) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.window->SetDrawing(true);
    PipelineCounts counts;
    counts.Begin();
    for (auto _ : state) {
        engine::Engine::Frame();
        s.window->Present();
    }
    counts.End(state);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.window->lastDrawCalls();
}

// The 8 x 8 map of four robots at 1280 x 720.
void BM_GameSceneDrawnFrame(benchmark::State& state) { DrawnFrames(state, "four-robots", FourRobotStage(), 1280, 720); }
BENCHMARK(BM_GameSceneDrawnFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_GameSceneLogicOnly(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.Open("four-robots", FourRobotStage(), 1280, 720)) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.window->SetDrawing(false);
    for (auto _ : state) engine::Engine::Frame();
    s.window->SetDrawing(true);
}
BENCHMARK(BM_GameSceneLogicOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A 24 x 24 map on four levels at 1920 x 1080 (goal: 60 frames a second or more).
void BM_Terraces24x24x4At1920x1080(benchmark::State& state) {
    DrawnFrames(state, "terraces", TerracedStage(24, 4), 1920, 1080);
}
BENCHMARK(BM_Terraces24x24x4At1920x1080)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime()->UseRealTime();

// The game logic of a frame with four robots walking on the 24 x 24 map of four levels
// (goal: under 0.1 ms).
void BM_LogicFourRobots24x24x4(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.Open("terraces-four-robots", TerracedStage(24, 4, 4), 1280, 720)) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.window->SetDrawing(false);
    for (auto _ : state) engine::Engine::Frame();
    s.window->SetDrawing(true);
    state.counters["robots"] = static_cast<double>(StageMapManager::instance->playerControllers.size());
}
BENCHMARK(BM_LogicFourRobots24x24x4)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The content's stage 4 at 1280 x 720, uncapped (goal: 200 frames a second or more).
void BM_Stage4At1280x720(benchmark::State& state) {
    DrawnFrames(state, "stage-4", ContentStage("stage_04_the_secret_switch.json"), 1280, 720);
}
BENCHMARK(BM_Stage4At1280x720)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
