// A stage definition built into the tile world of a headless scene: tiles, crystals, magic boxes,
// goal flags, switches with doors and fires, then a few frames of the physics and queries of
// every tile column the definition names.

#include "FuzzInput.h"

#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "model/StageDefinitionError.h"
#include "core/StageMapManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "scenes/GameSceneBuilder.h"

using engine::GameObject;

namespace {

// The game scene's own world half: its tile-type table and object templates.
StageMapManager* MakeScene() {
    engine::Engine::Reset();
    GameDataCtx::ResetToStartValues();
    return GameSceneBuilder::BuildStageMap(GameObject::Create("World"));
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
