#pragma once

// A small game scene for tile-world tests: a StageMapManager with a tile-type table and object
// templates built here (each with the components and trigger volumes a scene's would carry),
// a stage result, and a stand-in for the robot's trigger volume.

#include "core/BaseCrystalAndWater.h"
#include "core/BreakFloorCube.h"
#include "core/BrokenTile.h"
#include "core/CollectableItem.h"
#include "core/EndFlag.h"
#include "core/FireTile.h"
#include "core/FloorSwitchesAndDoor.h"
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "progression/StageResult.h"
#include "support/GameState.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace engine

namespace world_test {

using engine::GameObject;
using engine::Vector3;

// Tile kinds of the fixture's tile-type table.
inline constexpr int kFloorKind = 1;
inline constexpr int kBrokenKind = 2;
inline constexpr int kWaterKind = 3;

using testsupport::SourceDir;

// Every stage definition shipped in content/, in name order.
inline std::vector<std::filesystem::path> ContentStages() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(SourceDir() / "content", ec))
        if (entry.path().extension() == ".json") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

inline engine::Collider* AddVolume(GameObject* g, bool trigger, Vector3 size = {0.8f, 0.6f, 0.8f},
                                   Vector3 center = {0, 0.3f, 0}) {
    auto* c = g->AddComponent<engine::Collider>();
    c->isTrigger = trigger;
    c->size = size;
    c->center = center;
    return c;
}

// Stands where a robot stands and reacts to what its volume meets the way the robot does for
// the world's objects: a switch opens its door, leaving a broken tile breaks it.
class TouchProbe : public engine::Component {
public:
    std::vector<std::string> entered;
    std::vector<std::string> exited;

    void OnTriggerEnter(engine::Collider& other) override {
        const std::string& name = other.gameObject()->name;
        entered.push_back(name);
        if (name.find("Switch") != std::string::npos)
            if (auto* pair = other.gameObject()->GetComponentInParent<FloorSwitchesAndDoor>()) pair->SwitchHit();
    }
    void OnTriggerExit(engine::Collider& other) override {
        const std::string& name = other.gameObject()->name;
        exited.push_back(name);
        if (name.find("BrokenFloor") != std::string::npos)
            if (auto* tile = other.gameObject()->GetComponentInParent<BrokenTile>()) tile->BreakFloor();
    }
    bool Entered(std::string_view name) const {
        for (auto& n : entered)
            if (n == name) return true;
        return false;
    }
    bool Exited(std::string_view name) const {
        for (auto& n : exited)
            if (n == name) return true;
        return false;
    }
};

// The objects under a container, in order.
inline std::vector<GameObject*> ChildrenOf(const engine::Ref<GameObject>& container) {
    std::vector<GameObject*> out;
    if (container)
        for (auto& c : container->children()) out.push_back(c.get());
    return out;
}

// ---- Templates ----

inline GameObject* MakeFloorTemplate() {
    GameObject* t = GameObject::CreateTemplate("Floor");
    AddVolume(t, false, {1, 1, 1}, {0, -0.5f, 0});
    return t;
}

inline GameObject* MakeWaterTemplate() { return GameObject::CreateTemplate("Water"); }

// A broken tile: a solid block, its "BrokenFloor" volume and the hidden falling block.
inline GameObject* MakeBrokenTileTemplate() {
    GameObject* t = GameObject::CreateTemplate("BrokenTile");
    AddVolume(t, false, {1, 1, 1}, {0, -0.5f, 0});
    auto* tile = t->AddComponent<BrokenTile>();
    AddVolume(GameObject::Create("BrokenFloor", t), true);
    GameObject* cube = GameObject::Create("FallingCube", t);
    cube->AddComponent<BreakFloorCube>();
    cube->AddComponent<engine::Rigidbody>();
    AddVolume(cube, false, {0.5f, 0.5f, 0.5f}, {0, 0, 0});
    cube->SetActive(false);
    tile->cubeToDestroyFloor = cube;
    return t;
}

// A crystal whose crystal part carries the volume volumeName ("collectable" or "badCrystal")
// and whose closed box carries "magicBox".
inline GameObject* MakeCrystalTemplate(const std::string& name, const std::string& volumeName) {
    GameObject* t = GameObject::CreateTemplate(name);
    auto* item = t->AddComponent<CollectableItem>();
    GameObject* crystalObject = GameObject::Create("CrystalObject", t);
    GameObject* crystal = GameObject::Create("Crystal", crystalObject);
    item->crystalAnimator = crystal->AddComponent<engine::Animator>();
    AddVolume(GameObject::Create(volumeName, crystalObject), true);
    GameObject* ball = GameObject::Create("BallEffect", crystalObject);
    GameObject* box = GameObject::Create("CrystalBox", t);
    AddVolume(GameObject::Create("magicBox", box), true);
    GameObject* effect = GameObject::Create("CollectEffect", t);
    effect->SetActive(false);
    GameObject* message = GameObject::Create("PickUpMessage", t);
    item->pickUpMessageAnimator = message->AddComponent<engine::Animator>();
    message->SetActive(false);
    item->crystal = crystal;
    item->crystalObject = crystalObject;
    item->crystalBox = box;
    item->ballEffect = ball;
    item->collectEffect = effect;
    item->pickUpMessage = message;
    return t;
}

inline GameObject* MakeFlagTemplate(int index) {
    GameObject* t = GameObject::CreateTemplate("EndFlag" + std::to_string(index));
    auto* flag = t->AddComponent<EndFlag>();
    AddVolume(GameObject::Create(EndFlag::kVolumeName, t), true);
    flag->flagCloth = GameObject::Create("FlagCloth", t);
    t->transform.localScale = {2, 2, 2};  // the builder must put flags at scale 1
    return t;
}

inline GameObject* MakeSwitchPairTemplate(int index) {
    GameObject* t = GameObject::CreateTemplate("SwitchAndDoor" + std::to_string(index));
    auto* pair = t->AddComponent<FloorSwitchesAndDoor>();
    GameObject* sw = GameObject::Create("FloorSwitch", t);
    AddVolume(sw, true);
    GameObject* door = GameObject::Create("Door", t);
    pair->switchObject = sw;
    pair->doorObject = door;
    pair->doorAnimator = door->AddComponent<engine::Animator>();
    return t;
}

inline GameObject* MakeFireTemplate() {
    GameObject* t = GameObject::CreateTemplate("FireTile");
    t->AddComponent<FireTile>();
    AddVolume(GameObject::Create("Fire", t), true);
    GameObject::Create("Flame", t);
    return t;
}

// ---- The scene ----

class WorldTest : public ::testing::Test {
protected:
    StageMapManager* map = nullptr;
    StageResult* result = nullptr;

    void SetUp() override {
        testsupport::ResetGameState();
        result = GameObject::Create("StageResult")->AddComponent<StageResult>();
        map = GameObject::Create("StageMapManager")->AddComponent<StageMapManager>();
        map->tileTypes = {{"Floor", MakeFloorTemplate()}, {"Broken", MakeBrokenTileTemplate()},
                          {"Water", MakeWaterTemplate()}};
        map->goodCrystalPrefab = MakeCrystalTemplate("GoodCrystal", "collectable");
        map->badCrystalPrefab = MakeCrystalTemplate("BadCrystal", "badCrystal");
        map->firePrefab = MakeFireTemplate();
        SetFlagTemplates(5);
        SetSwitchTemplates(4);
    }

    void TearDown() override { testsupport::ResetGameState(); }

    // Marks a program as running or not on the scene's command manager (made when there is
    // none). Its flag reads the other way round: true while no program runs.
    static void SetProgramRunning(bool running) {
        if (!CommandManager::instance) GameObject::Create("CommandManager")->AddComponent<CommandManager>();
        CommandManager::instance->areCommandsRunning = !running;
    }

    void SetFlagTemplates(int count) {
        map->endPointPrefabs.clear();
        for (int i = 0; i < count; ++i) map->endPointPrefabs.emplace_back(MakeFlagTemplate(i));
    }
    void SetSwitchTemplates(int count) {
        map->switchAndDoorPrefabs.clear();
        for (int i = 0; i < count; ++i) map->switchAndDoorPrefabs.emplace_back(MakeSwitchPairTemplate(i));
    }

    // Parses a definition and builds the tiles; objects are left to the test.
    void Load(std::string_view json) {
        map->mapDataInfo = MapDataInfo::Parse(json, "test stage");
        map->GenerateMapTiles();
    }
    void LoadFile(const std::filesystem::path& file) {
        map->mapDataInfo = MapDataInfo::Load(file);
        map->GenerateMapTiles();
    }

    // A robot-sized trigger volume standing on stage position p.
    TouchProbe* SpawnProbe(Vector3 stagePosition) {
        GameObject* g = GameObject::Create("Player");
        AddVolume(g, true, {0.5f, 0.5f, 0.5f});
        g->transform.localPosition = StageMapManager::ScenePosition(stagePosition);
        return g->AddComponent<TouchProbe>();
    }
    // Moves the probe and lets the physics see it there.
    static void MoveProbe(TouchProbe* probe, Vector3 stagePosition) {
        probe->gameObject()->transform.localPosition = StageMapManager::ScenePosition(stagePosition);
        engine::Engine::RunFrames(3);
    }
};

}  // namespace world_test
