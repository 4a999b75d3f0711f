// The runner's collaborative run: one simulated minute of four robots playing their moves in
// lock-step rounds of 0.8 s on a small tile world, stepped headless at 60 frames a second.
#include "collab/GameSocket.h"
#include "model/CollaborationAnswerJson.h"
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "core/PlayerController.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "progression/StageResult.h"

#include <benchmark/benchmark.h>

#include <string>

using engine::Engine;
using engine::GameObject;

namespace {

constexpr int kRobots = 4;
constexpr float kSimulatedSeconds = 60.0f;

// Four lanes two tiles long, one robot at the foot of each, facing north; the flags stand out of
// reach so that nobody wins.
std::string FourLaneStage() {
    std::string players, tiles;
    // Lane i stands at x = 2 * i, so the lanes are at x = 0, 2, 4 and 6 with an empty column
    // between neighbours. Tiles exist at y 0 and 1 only, while the flag is at y 5.
    for (int i = 0; i < kRobots; ++i) {
        const std::string x = std::to_string(2 * i);
        // The comma operator makes this one statement, so the if covers both separators.
        if (i) players += ",", tiles += ",";
        players += R"({"startPosX":)" + x + R"(,"startPosY":0,"startPosZ":0,"startRotation":1,"endPosX":)" + x +
                   R"(,"endPosY":5,"endPosZ":0})";
        tiles += R"({"posX":)" + x + R"(,"posY":0,"posZ":0,"typeId":1},{"posX":)" + x + R"(,"posY":1,"posZ":0,"typeId":1})";
    }
    return R"({"players":[)" + players + R"(],"stageMap":[)" + tiles +
           R"(],"additonal":[],"limitation":[],"starCondition":{},"presetCommand":[],"isArModeOn":0,"totalNoOfCrystal":0})";
}

GameObject* Template(const char* name, bool withVolume) {
    GameObject* t = GameObject::CreateTemplate(name);
    if (withVolume) {
        // With its centre half a unit down, the unit box spans y from -1 to 0: its top face lies
        // at the height of the object's origin.
        auto* volume = t->AddComponent<engine::Collider>();
        volume->size = {1, 1, 1};
        volume->center = {0, -0.5f, 0};
    }
    return t;
}

// Walk up, turn about, walk back, turn about: the robot shuttles on its lane for the whole minute.
std::string Moves() {
    std::string moves;
    // 60 s in rounds of 0.8 s is 75 rounds. The cast drops any fraction, and the extra round keeps
    // the moves from running out before the minute ends.
    const int rounds = static_cast<int>(kSimulatedSeconds / CommandManager::kLockStepRoundTime) + 1;
    const char* cycle[] = {"F", "TR", "TR"};
    // Moves 0, 1 and 2 are F, TR, TR and move 3 is F again, now facing back, so a robot is at its
    // first tile with its first heading again after six moves.
    for (int i = 0; i < rounds; ++i) moves += std::string(i ? "," : "") + cycle[i % 3];
    return moves;
}

struct Scene {
    CommandManager* commands = nullptr;
    std::string sharedProgram;

    Scene() {
        Engine::Reset();
        engine::Preferences::DeleteAll();
        GameDataCtx::ResetToStartValues();
        // Must follow ResetToStartValues, which could otherwise overwrite it.
        GameDataCtx::isSinglePlayer = false;

        GameObject::Create("StageResult")->AddComponent<StageResult>();
        auto* map = GameObject::Create("StageMapManager")->AddComponent<StageMapManager>();
        // The templates and the parsed stage have to be in place before GenerateMapTiles and
        // CreateObjectsInMap build from them.
        map->tileTypes = {{"Floor", Template("Floor", true)}};
        for (int i = 0; i < 5; ++i) map->endPointPrefabs.emplace_back(Template("EndFlag", false));
        map->mapDataInfo = MapDataInfo::Parse(FourLaneStage(), "bench stage");
        map->GenerateMapTiles();
        map->CreateObjectsInMap();

        GameObject* holder = GameObject::Create("CommandManager");
        commands = holder->AddComponent<CommandManager>();
        commands->mainPanel = GameObject::Create("MainCommandsParent");
        commands->functionOne = GameObject::Create("FunctionOneCommandsParent");
        commands->functionTwo = GameObject::Create("FunctionTwoCommandsParent");

        RoomDetailsJson room;
        CollaborationAnswerJson shared;
        const auto moves = ParseCommandNotation(Moves()).commands;
        // Indexed by robot below, so the stage must list at least kRobots players. FourLaneStage
        // writes exactly that many, in lane order.
        const auto& starts = map->mapDataInfo.GetPlayersPosition();
        for (int i = 0; i < kRobots; ++i) {
            GameObject* g = GameObject::Create("Player" + std::to_string(i));
            auto* volume = g->AddComponent<engine::Collider>();
            volume->isTrigger = true;
            volume->size = {0.5f, 0.5f, 0.5f};
            auto* robot = g->AddComponent<PlayerController>();
            robot->playerObject = GameObject::Create("Body", g);
            // The id 100 + i ties a robot to its room entry and its commands: robot 2 is 102 here,
            // in playerList and in playerCommands. Change all three together.
            robot->SetPlayerValue(i, 100 + i);
            robot->SaveInitPosition(starts[i]);
            commands->playerControllers.emplace_back(robot);
            room.playerList.push_back({100 + i, "P" + std::to_string(i), "M", "true", "player"});
            shared.playerCommands.push_back({100 + i, moves});
        }
        engine::Singleton<GameSocket>::Instance()->savedStartGameJson = room;
        // Turned into text once here, so the timed loop does not pay for building it.
        sharedProgram = shared.ToJsonText();
        Engine::RunFrames(2);
    }
    ~Scene() { Engine::Reset(); }
};

void BM_FourRobotLockStepMinute(benchmark::State& state) {
    Scene scene;
    long long frames = 0;
    for (auto _ : state) {
        // An ordered_json made from a std::string is a JSON string holding the text, not the
        // parsed object.
        scene.commands->ReadyToRunCommands(nlohmann::ordered_json(scene.sharedProgram));
        // The frame counter is read before and after the run because the scene, and the engine's
        // clock with it, is shared by the iterations.
        const int start = engine::Time::frameCount();
        Engine::RunFor(kSimulatedSeconds);
        frames += engine::Time::frameCount() - start;
    }
    // A counter without flags is shown as given, so the mean per iteration is worked out here:
    // about 3600 for 60 s at 60 frames a second.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
}
BENCHMARK(BM_FourRobotLockStepMinute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
