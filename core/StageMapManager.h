#pragma once

#include "core/CommandTypes.h"
#include "core/MapDataInfo.h"
#include "core/MapTileInfo.h"
#include "core/TilePositionAttribute.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>
#include <vector>

// One entry of the scene's tile-type table: entry k - 1 draws tile kind k.
struct TileType {
    std::string name;
    engine::Ref<engine::GameObject> tilePrefab;
};

// The manager of the game scene. This header holds the tile world (the floor model the robots
// ask before every step, and the builders of the stage's objects); the scene set-up lives in
// its own source file and adds its fields and operations here.
//
// Stage positions are (x, y, z) with z the height; a scene position is (x, z, y).
class StageMapManager : public Quorvane::LogableMonoBahaviour {
public:
    // The scene's manager; set when it wakes, cleared when it is destroyed.
    static inline StageMapManager* instance = nullptr;

    // ---- Tile world ----

    // Every floor tile of the stage in definition order; the live walkability flags are these.
    std::vector<MapTileInfo> mapTilesData;
    // Entry k - 1 draws tile kind k; entry 1 is the broken tile that ResetBreakableTile redraws.
    std::vector<TileType> tileTypes;
    // The drawn broken tiles (kind 2), in creation order.
    std::vector<engine::Ref<engine::GameObject>> brokenTilesList;
    // Whether the last jump query that found a tile one level away found it one level up.
    bool isItJumpUp = true;
    MapDataInfo mapDataInfo;

    // ---- Object templates ----

    engine::Ref<engine::GameObject> goodCrystalPrefab;
    engine::Ref<engine::GameObject> badCrystalPrefab;
    engine::Ref<engine::GameObject> firePrefab;
    // Four collaborative flags (one per player slot), then the single-player flag.
    std::vector<engine::Ref<engine::GameObject>> endPointPrefabs;
    // One switch-and-door pair per entry; a stage uses at most this many pairs.
    std::vector<engine::Ref<engine::GameObject>> switchAndDoorPrefabs;

    // ---- Containers (made under this object when the scene gives none) ----

    engine::Ref<engine::GameObject> tilesParent;
    engine::Ref<engine::GameObject> crystalsParent;
    engine::Ref<engine::GameObject> magicBoxesParent;
    engine::Ref<engine::GameObject> switchesParent;
    engine::Ref<engine::GameObject> firesParent;
    engine::Ref<engine::GameObject> endPointsParent;

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // ---- World queries and updates ----

    // Whether the first tile at exactly (x, y, z) is walkable; false when there is none.
    bool PlayerCanEnterTile(int x, int y, int z) const;
    // What a walk or a jump from height posZ onto column (posX, posY) meets. Only the first tile
    // of the column counts; an empty column is water.
    TilePositionAttribute CheckTile(int posX, int posY, int posZ, Action action);
    // Sets the walkability of every tile at exactly tilePosition.
    void UpdateTileWalkable(engine::Vector3 tilePosition, bool flag);
    // Redraws every broken tile fresh, walkable again.
    void ResetBreakableTile();

    // ---- Builders ----

    // The tile half of the map visual: takes the tiles of mapDataInfo as the world's tile list
    // and draws them. In single-player play the tile under the first goal is left undrawn (the
    // flag stands there) but stays in the model.
    void GenerateMapTiles();
    // Crystals, magic boxes, goal flags, then switches with doors.
    void CreateObjectsInMap();
    // Crystals lying on the map; tells the stage result how many good ones there are.
    void CreateStarsInMap();
    // Magic boxes, shuffled by the engine's random stream; the first GetTotalNumOfGoodCrystal()
    // of the shuffled positions hold good crystals. Tells the stage result that count.
    void CreateMagicBoxInMap();
    // Goal flags: template n + 4 for the n-th goal in single-player play, template n otherwise.
    void CreateEndPointInMap();
    // Switch-and-door pair i from template i; every door starts closed.
    void CreateSwitchesInMap();
    void CreateFireInMap();
    // Hides the closed box of every magic box; the crystal inside keeps its visibility.
    void RemoveMagicBoxBoxes();

    static constexpr engine::Vector3 ScenePosition(engine::Vector3 stage) { return {stage.x, stage.z, stage.y}; }
    static constexpr engine::Vector3 StagePosition(engine::Vector3 scene) { return {scene.x, scene.z, scene.y}; }

private:
    engine::GameObject* Container(engine::Ref<engine::GameObject>& slot, const char* name);
    engine::GameObject* DrawTile(int tileTypeId, engine::Vector3 scenePosition);
    engine::GameObject* PlaceObject(const engine::Ref<engine::GameObject>& prefab, engine::Vector3 scenePosition,
                                    engine::GameObject* parent, const char* what);
};
