// A stage definition built into the tile world of a headless scene: tiles, crystals, magic boxes,
// goal flags, switches with doors and fires, then a few frames of the physics and queries of
// every tile column the definition names.

#include "FuzzInput.h"

#include "core/BreakFloorCube.h"
#include "core/BrokenTile.h"
#include "core/CollectableItem.h"
#include "core/EndFlag.h"
#include "core/FireTile.h"
#include "core/FloorSwitchesAndDoor.h"
#include "core/GameDataCtx.h"
#include "core/MapDataInfo.h"
#include "core/StageDefinitionError.h"
#include "core/StageMapManager.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

using engine::GameObject;

namespace {

void AddVolume(GameObject* g, bool trigger) {
    auto* c = g->AddComponent<engine::Collider>();
    c->isTrigger = trigger;
}

GameObject* Crystal(const char* name, const char* volume) {
    GameObject* t = GameObject::CreateTemplate(name);
    auto* item = t->AddComponent<CollectableItem>();
    GameObject* shown = GameObject::Create("CrystalObject", t);
    GameObject* crystal = GameObject::Create("Crystal", shown);
    item->crystalAnimator = crystal->AddComponent<engine::Animator>();
    AddVolume(GameObject::Create(volume, shown), true);
    GameObject* box = GameObject::Create("CrystalBox", t);
    AddVolume(GameObject::Create("magicBox", box), true);
    item->crystal = crystal;
    item->crystalObject = shown;
    item->crystalBox = box;
    item->ballEffect = GameObject::Create("BallEffect", shown);
    item->collectEffect = GameObject::Create("CollectEffect", t);
    item->pickUpMessage = GameObject::Create("PickUpMessage", t);
    return t;
}

StageMapManager* MakeScene() {
    engine::Engine::Reset();
    GameDataCtx::ResetToStartValues();
    auto* map = GameObject::Create("StageMapManager")->AddComponent<StageMapManager>();
    GameObject* floor = GameObject::CreateTemplate("Floor");
    AddVolume(floor, false);
    GameObject* broken = GameObject::CreateTemplate("BrokenTile");
    AddVolume(broken, false);
    auto* tile = broken->AddComponent<BrokenTile>();
    AddVolume(GameObject::Create("BrokenFloor", broken), true);
    GameObject* cube = GameObject::Create("FallingCube", broken);
    cube->AddComponent<BreakFloorCube>();
    cube->AddComponent<engine::Rigidbody>();
    AddVolume(cube, false);
    cube->SetActive(false);
    tile->cubeToDestroyFloor = cube;
    map->tileTypes = {{"Floor", floor}, {"Broken", broken}, {"Water", GameObject::CreateTemplate("Water")}};
    map->goodCrystalPrefab = Crystal("GoodCrystal", "collectable");
    map->badCrystalPrefab = Crystal("BadCrystal", "badCrystal");
    GameObject* fire = GameObject::CreateTemplate("FireTile");
    fire->AddComponent<FireTile>();
    AddVolume(GameObject::Create("Fire", fire), true);
    map->firePrefab = fire;
    for (int i = 0; i < 5; ++i) {
        GameObject* flag = GameObject::CreateTemplate("EndFlag" + std::to_string(i));
        flag->AddComponent<EndFlag>()->flagCloth = GameObject::Create("FlagCloth", flag);
        AddVolume(GameObject::Create("endPoint", flag), true);
        map->endPointPrefabs.emplace_back(flag);
    }
    for (int i = 0; i < 4; ++i) {
        GameObject* pair = GameObject::CreateTemplate("SwitchAndDoor" + std::to_string(i));
        auto* logic = pair->AddComponent<FloorSwitchesAndDoor>();
        logic->switchObject = GameObject::Create("FloorSwitch", pair);
        AddVolume(logic->switchObject.get(), true);
        logic->doorObject = GameObject::Create("Door", pair);
        logic->doorAnimator = logic->doorObject->AddComponent<engine::Animator>();
        map->switchAndDoorPrefabs.emplace_back(pair);
    }
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapDataInfo info;
    try {
        info = MapDataInfo::Parse(fuzz::Text(data, size), "fuzz");
    } catch (const StageDefinitionError&) {
        return 0;
    }
    StageMapManager* map = MakeScene();
    map->mapDataInfo = std::move(info);
    map->GenerateMapTiles();
    map->CreateObjectsInMap();
    map->CreateFireInMap();
    map->RemoveMagicBoxBoxes();
    engine::Engine::RunFrames(2);
    for (const auto& t : map->mapDataInfo.GetStageFloor()) {
        int x = static_cast<int>(t.position.x), y = static_cast<int>(t.position.y), z = static_cast<int>(t.position.z);
        (void)map->CheckTile(x, y, z, Action::Walking);
        (void)map->CheckTile(x, y, z, Action::Jumping);
        (void)map->PlayerCanEnterTile(x, y, z);
    }
    for (const auto& s : map->mapDataInfo.GetSwitchsPosition()) map->UpdateTileWalkable(s, true);
    map->ResetBreakableTile();
    map->CreateObjectsInMap();  // a reset after a run rebuilds the objects
    engine::Engine::RunFrames(1);
    engine::Engine::Reset();
    return 0;
}
