// The logic of one headless frame of the real game scene while a robot walks its program: the
// whole scene (world, interface, editing canvas) as the desktop game and velmora-cli build it.
// A frame is Engine::Frame(): tasks, the fixed steps (physics and triggers), updates, input.
// The four-robot case is a started collaborative room whose shared run walks every robot.
#include "app/cli/HeadlessSession.h"
#include "app/cli/ObservedAccountManager.h"
#include "app/play/ProgramPlacer.h"
#include "app/play/RoomStart.h"
#include "collab/MultiplayerManager.h"
#include "model/CollaborationAnswerJson.h"
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "core/PlayerController.h"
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

// A floor of side x side tiles; with levels > 1 the floor rises in 6 x 6 terraces. The robots
// start in the flat 4 x 4 corner, two tiles apart, facing north; their flags lie out of reach.
std::string Stage(int side, int levels, int robots = 1) {
    std::ostringstream os;
    os << R"({"players": [)";
    for (int i = 0; i < robots; ++i)
        os << (i ? ", " : "") << R"({"startPosX": )" << 2 * (i % 2) << R"(, "startPosY": )" << 2 * (i / 2)
           << R"(, "startPosZ": 0, "startRotation": 1, "endPosX": )" << side - 1 - i << R"(, "endPosY": )" << side - 1
           << R"(, "endPosZ": 0})";
    os << R"(], "stageMap": [)";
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

// Four players in a started room; the shared run gives each robot a long shuttle (a step north,
// a turn about, a step back, a turn about), played in lock-step rounds.
struct SharedPlay {
    HeadlessSession session;
    std::string failed;
    static constexpr int kRobots = 4;
    static constexpr int kFirstId = 701;

    SharedPlay(int side, int levels) {
        ObservedAccountManager* account = ObservedAccountManager::Install();
        account->SetChosenStageId(kQuestion);
        account->SetChosenStageNum(1);
        account->SetChosenLevelKey(1);
        GameDataCtx::isShowTutorial = false;
        std::string room = R"({"roomID": "bench-room", "roomInfo": {"map": "bench", "level": "1"},)"
                           R"( "roomStatus": "IN_GAME", "roomNum": 1, "playerList": [)";
        for (int i = 0; i < kRobots; ++i)
            room += std::string(i ? ", " : "") + R"({"amsID": )" + std::to_string(kFirstId + i) + R"(, "name": "P)" +
                    std::to_string(i) + R"(", "gender": "M", "online": "true", "role": "player"})";
        room += R"(], "questionID": )" + std::to_string(kQuestion) + R"(, "missionNum": 1})";
        if (std::string why = roomstart::SaveStartedRoom(room, kFirstId); !why.empty()) { failed = why; return; }
        if (!Scenes::CacheStageAsQuestion(kQuestion, Stage(side, levels, kRobots))) { failed = "cache"; return; }
        Scenes::RegisterAll();
        engine::SceneManager::LoadScene(GameSceneBuilder::kSceneName);
        if (!Engine::RunUntil([] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); },
                              30))
            { failed = "setup"; return; }
        Engine::RunFrames(3);
        std::string moves;
        const char* cycle[] = {"F", "TR", "TR"};
        for (int i = 0; i < 30000; ++i) moves += std::string(i ? "," : "") + cycle[i % 3];
        CollaborationAnswerJson shared;
        for (int i = 0; i < kRobots; ++i) shared.playerCommands.push_back({kFirstId + i, ParseCommandNotation(moves).commands});
        if (std::string why = roomstart::StartSharedRun(shared.ToJsonText()); !why.empty()) { failed = why; return; }
        Engine::RunFor(5);  // past "ready, go" and a few rounds
        if (Robots().size() != kRobots) failed = "the scene has " + std::to_string(Robots().size()) + " robots";
    }

    static std::vector<PlayerController*> Robots() {
        std::vector<PlayerController*> out;
        for (auto& robot : CommandManager::instance->playerControllers)
            if (robot && robot->gameObject()->activeInHierarchy()) out.push_back(robot.get());
        return out;
    }
};

// Where the robots stand, to tell that they walk.
std::vector<engine::Vector3> Positions() {
    std::vector<engine::Vector3> at;
    for (PlayerController* robot : SharedPlay::Robots()) at.push_back(robot->transform().position());
    return at;
}

void BM_FrameFourRobotsWalking24x24x4(benchmark::State& state) {
    SharedPlay play(24, 4);
    if (!play.failed.empty()) {
        state.SkipWithError(("the shared run did not start: " + play.failed).c_str());
        return;
    }
    // Every robot must change its place within a couple of rounds, before and after the timing.
    auto walks = [] {
        const auto before = Positions();
        int moved = 0;
        for (int frame = 0; frame < 120 && moved < SharedPlay::kRobots; ++frame) {
            Engine::Frame();
            const auto now = Positions();
            moved = 0;
            for (size_t i = 0; i < now.size(); ++i) moved += !(now[i] == before[i]);
        }
        return moved == SharedPlay::kRobots;
    };
    if (!walks()) {
        state.SkipWithError("the robots do not walk");
        return;
    }
    for (auto _ : state) Engine::Frame();
    state.counters["robots"] = static_cast<double>(SharedPlay::Robots().size());
    state.counters["objects"] = static_cast<double>(engine::World::ObjectCount());
    if (!walks()) state.SkipWithError("the robots stopped walking during the run");
}
BENCHMARK(BM_FrameFourRobotsWalking24x24x4)->Unit(benchmark::kMicrosecond);

void BM_FrameOneRobot64x64(benchmark::State& state) { FrameWhileWalking(state, 64, 1); }
BENCHMARK(BM_FrameOneRobot64x64)->Unit(benchmark::kMicrosecond);

void BM_FrameOneRobot24x24x4(benchmark::State& state) { FrameWhileWalking(state, 24, 4); }
BENCHMARK(BM_FrameOneRobot24x24x4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
