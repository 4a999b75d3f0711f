// The tile world of the game scene: the floor model and the builders of the stage's objects.

#include "core/CollectableItem.h"
#include "core/FloorSwitchesAndDoor.h"
#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "engine/Random.h"
#include "progression/StageResult.h"

#include <optional>
#include <string>
#include <utility>

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

// Tiles of this kind are also kept in brokenTilesList, so that ResetBreakableTile can draw them
// anew. Kinds count from 1, so kind 2 takes its template from tileTypes[1].
constexpr int kBrokenTileKind = 2;
// Where a switch-and-door pair stands; its switch and door are placed relative to it.
constexpr Vector3 kSwitchPairPosition{0.047f, 0.0f, -0.021f};
// The single-player goal flag follows the four collaborative ones in the template array.
constexpr size_t kSinglePlayerFlagOffset = 4;

// The child pointers are copied before the first Destroy, so the loop does not walk a list that
// Destroy might change. The container itself stays for reuse.
void DestroyChildren(GameObject* container) {
    if (!container) return;
    std::vector<GameObject*> doomed;
    doomed.reserve(container->children().size());
    for (auto& child : container->children()) doomed.push_back(child.get());
    for (GameObject* g : doomed) GameObject::Destroy(g);
}

std::string Describe(Vector3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

void StageMapManager::Awake() {
    if (instance && instance != this)
        QVLOG_Important("a second stage map manager takes over the scene", Log::Category::General);
    instance = this;
}

void StageMapManager::OnDestroy() {
    // After a takeover the earlier manager may be destroyed later, and it must not clear the newer
    // one's registration.
    if (instance == this) instance = nullptr;
}

// A template or container reference added to the class needs its own line here, or the map never
// gets to see it.
void StageMapManager::RemapReferences(const engine::CloneMap& map) {
    for (auto& t : tileTypes) map.Remap(t.tilePrefab);
    for (auto& r : brokenTilesList) map.Remap(r);
    map.Remap(goodCrystalPrefab);
    map.Remap(badCrystalPrefab);
    map.Remap(firePrefab);
    for (auto& r : endPointPrefabs) map.Remap(r);
    for (auto& r : switchAndDoorPrefabs) map.Remap(r);
    map.Remap(tilesParent);
    map.Remap(crystalsParent);
    map.Remap(magicBoxesParent);
    map.Remap(switchesParent);
    map.Remap(firesParent);
    map.Remap(endPointsParent);
}

// ---------------------------------------------------------------------------------------------
// World queries and updates

bool StageMapManager::PlayerCanEnterTile(int x, int y, int z) const {
    const Vector3 at{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    // Stage coordinates are compared exactly, without tolerance. The first match decides, and a
    // position without a tile cannot be entered.
    for (const MapTileInfo& tile : mapTilesData)
        if (tile.position == at) return tile.isTileWalkable;
    return false;
}

// Finds the first tile in the column at posX, posY, whatever its height, and judges the move by
// that tile's z against posZ. Each branch then returns, so a second tile in the same column is not
// consulted. A jump of one level also records its direction in isItJumpUp, even when the answer is
// Water.
TilePositionAttribute StageMapManager::CheckTile(int posX, int posY, int posZ, Action action) {
    using A = TilePositionAttribute;
    const float x = static_cast<float>(posX);
    const float y = static_cast<float>(posY);
    const float level = static_cast<float>(posZ);
    for (const MapTileInfo& tile : mapTilesData) {
        if (tile.position.x != x || tile.position.y != y) continue;
        const float z = tile.position.z;
        const bool w = tile.isTileWalkable;
        // With level 1, a walkable tile at z 2 is a Wall, at z 1 Walkable and at z 0 a Fall. One
        // that is not walkable is Water at any height.
        if (action == Action::Walking) {
            if (z == level) return w ? A::Walkable : A::Water;
            if (z > level) return w ? A::Wall : A::Water;
            return w ? A::Fall : A::Water;
        }
        // Reached by any action other than Walking. A jump has to change level, so a tile at the
        // same height ends it even when walkable.
        if (z == level) return A::JumpInPlaceAndDie;
        if (z == level + 1) {
            isItJumpUp = true;
            return w ? A::Walkable : A::Water;
        }
        if (z == level - 1) {
            isItJumpUp = false;
            return w ? A::Walkable : A::Water;
        }
        // With whole levels, only differences of two or more get here: from level 1, z 3 is a Wall
        // and z -1 a Fall. isItJumpUp keeps its earlier value.
        if (z > level + 1) return w ? A::Wall : A::Water;
        return w ? A::Fall : A::Water;
    }
    return A::Water;
}

void StageMapManager::UpdateTileWalkable(Vector3 tilePosition, bool flag) {
    for (MapTileInfo& tile : mapTilesData)
        if (tile.position == tilePosition) tile.isTileWalkable = flag;
}

void StageMapManager::ResetBreakableTile() {
    std::vector<Ref<GameObject>> old;
    old.swap(brokenTilesList);
    std::vector<Vector3> positions;
    positions.reserve(old.size());
    for (auto& ref : old) {
        GameObject* tile = ref.get();
        if (!tile) continue;
        // Read before Destroy, and in local coordinates because DrawTile sets localPosition.
        positions.push_back(tile->transform.localPosition);
        GameObject::Destroy(tile);
    }
    for (Vector3 p : positions) {
        // mapTilesData holds stage positions, so the scene position is converted back.
        // UpdateTileWalkable compares exactly, so StagePosition has to undo ScenePosition without
        // a rounding error.
        UpdateTileWalkable(StagePosition(p), true);
        if (GameObject* fresh = DrawTile(kBrokenTileKind, p)) brokenTilesList.emplace_back(fresh);
    }
}

// ---------------------------------------------------------------------------------------------
// Builders

GameObject* StageMapManager::Container(Ref<GameObject>& slot, const char* name) {
    // An assigned container is kept; the name matters only when one has to be created under this
    // manager's object.
    if (!slot) slot = Ref<GameObject>(GameObject::Create(name, gameObject()));
    return slot.get();
}

GameObject* StageMapManager::DrawTile(int tileTypeId, Vector3 scenePosition) {
    // Kinds run from 1 to the number of tile types, so kind 1 maps to index 0. Kind 0 must be
    // turned away, as its index would be -1.
    const bool known = tileTypeId >= 1 && static_cast<size_t>(tileTypeId) <= tileTypes.size();
    GameObject* prefab = known ? tileTypes[tileTypeId - 1].tilePrefab.get() : nullptr;
    if (!prefab) {
        QVLOG_Minor("no tile template for kind " + std::to_string(tileTypeId) + " at " + Describe(scenePosition),
                    Log::Category::General);
        return nullptr;
    }
    GameObject* tile = GameObject::Instantiate(prefab, Container(tilesParent, "Tiles"));
    if (tile) tile->transform.localPosition = scenePosition;
    return tile;
}

// Shared by the builders of everything but the tiles. The result is null when the template is
// missing, so callers that go on using the object test it first. The position goes through
// SetPosition, whereas DrawTile writes localPosition.
GameObject* StageMapManager::PlaceObject(const Ref<GameObject>& prefab, Vector3 scenePosition, GameObject* parent,
                                         const char* what) {
    GameObject* original = prefab.get();
    if (!original) {
        QVLOG_Important(std::string("no template for the ") + what, Log::Category::General);
        return nullptr;
    }
    GameObject* object = GameObject::Instantiate(original, parent);
    if (object) object->transform.SetPosition(scenePosition);
    return object;
}

void StageMapManager::GenerateMapTiles() {
    mapTilesData.clear();
    // Cleared along with the old floor, so that ResetBreakableTile does not work on references to
    // its tiles.
    brokenTilesList.clear();
    std::optional<Vector3> goal;
    if (!mapDataInfo.GetEndPositions().empty()) goal = ScenePosition(mapDataInfo.GetEndPositions().front());
    DestroyChildren(Container(tilesParent, "Tiles"));

    const bool singlePlayer = GameDataCtx::isSinglePlayer;
    const auto& floor = mapDataInfo.GetStageFloor();
    mapTilesData.reserve(floor.size());
    for (const MapTileInfo& tile : floor) {
        mapTilesData.push_back(tile);
        const Vector3 p = ScenePosition(tile.position);
        // The goal tile is already in mapTilesData here, so queries still find it; only its
        // drawing is left out. Just the first end position counts for this.
        if (singlePlayer && goal && p == *goal) continue;
        GameObject* drawn = DrawTile(tile.tileTypeId, p);
        if (drawn && tile.tileTypeId == kBrokenTileKind) brokenTilesList.emplace_back(drawn);
    }
}

// Each builder empties its own container first, so another call replaces the objects instead of
// doubling them. Fires are not among them; CreateFireInMap needs its own call.
void StageMapManager::CreateObjectsInMap() {
    CreateStarsInMap();
    CreateMagicBoxInMap();
    CreateEndPointInMap();
    CreateSwitchesInMap();
}

void StageMapManager::CreateStarsInMap() {
    GameObject* parent = Container(crystalsParent, "Crystals");
    DestroyChildren(parent);
    const auto& good = mapDataInfo.GetCollectablePosition();
    // Counted from the stage data, not from the objects placed, so a missing template does not
    // lower it. Bad crystals are left out.
    if (StageResult::instance) StageResult::instance->totalStarsInMap = static_cast<int>(good.size());

    auto place = [&](const Ref<GameObject>& prefab, Vector3 position, const char* what) {
        GameObject* g = PlaceObject(prefab, ScenePosition(position), parent, what);
        if (!g) return;
        g->transform.SetRotation(engine::Quaternion::identity());
        // The same templates serve the magic boxes, where the box is shown and the crystal hidden;
        // a loose crystal needs its box hidden.
        if (auto* item = g->GetComponent<CollectableItem>(); item && item->crystalBox) item->crystalBox->SetActive(false);
    };
    for (Vector3 p : good) place(goodCrystalPrefab, p, "good crystal");
    for (Vector3 p : mapDataInfo.GetBadCrystalPosition()) place(badCrystalPrefab, p, "bad crystal");
}

void StageMapManager::CreateMagicBoxInMap() {
    GameObject* parent = Container(magicBoxesParent, "MagicBoxes");
    DestroyChildren(parent);

    auto& boxes = mapDataInfo.GetMagicBoxPosition();
    const int count = static_cast<int>(boxes.size());
    for (int i = 0; i < count; ++i) {
        // Place i swaps with a random place from i onward, reordering the very list the getter
        // returns. Range has to leave out count, since boxes[count] is past the end.
        int j = engine::Random::Range(i, count);
        std::swap(boxes[i], boxes[j]);
    }

    const int goodCount = mapDataInfo.GetTotalNumOfGoodCrystal();
    if (StageResult::instance) StageResult::instance->SetTotalNumberOfGoodCrystal(goodCount);

    int k = 0;
    for (Vector3 p : boxes) {
        ++k;
        // The shuffle makes this simple cut random: with 5 boxes and a goodCount of 2, k 1 and 2
        // are good and 3 to 5 bad. A goodCount above the number of boxes makes them all good.
        const bool good = k <= goodCount;
        GameObject* g = PlaceObject(good ? goodCrystalPrefab : badCrystalPrefab, ScenePosition(p), parent,
                                    good ? "good crystal" : "bad crystal");
        if (!g) continue;
        g->transform.SetRotation(engine::Quaternion::identity());
        if (auto* item = g->GetComponent<CollectableItem>()) {
            if (item->crystalBox) item->crystalBox->SetActive(true);
            if (item->crystalObject) item->crystalObject->SetActive(false);
        }
    }
}

void StageMapManager::CreateEndPointInMap() {
    GameObject* parent = Container(endPointsParent, "EndPoints");
    DestroyChildren(parent);
    const size_t offset = GameDataCtx::isSinglePlayer ? kSinglePlayerFlagOffset : 0;
    const auto& ends = mapDataInfo.GetEndPositions();
    for (size_t n = 0; n < ends.size(); ++n) {
        // In single-player mode the first end takes template 4; otherwise ends 0 to 3 take
        // templates 0 to 3.
        const size_t index = n + offset;
        if (index >= endPointPrefabs.size()) break;
        if (GameObject* flag = PlaceObject(endPointPrefabs[index], ScenePosition(ends[n]), parent, "goal flag"))
            flag->transform.localScale = Vector3::one();
    }
}

void StageMapManager::CreateSwitchesInMap() {
    GameObject* parent = Container(switchesParent, "SwitchesAndDoors");
    DestroyChildren(parent);
    const auto& switches = mapDataInfo.GetSwitchsPosition();
    const auto& doors = mapDataInfo.GetDoorsPosition();
    for (size_t i = 0; i < switches.size(); ++i) {
        // Switch i uses template i, so once one index is out of range the rest are too and the
        // loop can stop.
        if (i >= switchAndDoorPrefabs.size()) {
            QVLOG_Important("the stage has " + std::to_string(switches.size()) + " switches but the scene only " +
                                std::to_string(switchAndDoorPrefabs.size()) + " switch templates",
                            Log::Category::General);
            break;
        }
        GameObject* pair = PlaceObject(switchAndDoorPrefabs[i], kSwitchPairPosition, parent, "switch and door");
        if (!pair) continue;
        auto* logic = pair->GetComponent<FloorSwitchesAndDoor>();
        if (!logic) {
            QVLOG_Important("switch template " + std::to_string(i) + " has no switch", Log::Category::General);
            continue;
        }
        // Switch i belongs with door i. Both go in as the map data has them, without
        // ScenePosition, and a switch without a door gets the zero vector.
        logic->InitObjectPosition(switches[i], i < doors.size() ? doors[i] : Vector3::zero());
    }
}

void StageMapManager::CreateFireInMap() {
    GameObject* parent = Container(firesParent, "Fires");
    DestroyChildren(parent);
    for (Vector3 p : mapDataInfo.GetFirePositionList()) PlaceObject(firePrefab, ScenePosition(p), parent, "fire");
}

// Hides the boxes but keeps the objects, so a repeated call does no harm. Loose crystals stand in
// another container and are not touched.
void StageMapManager::RemoveMagicBoxBoxes() {
    GameObject* parent = Container(magicBoxesParent, "MagicBoxes");
    for (auto& child : parent->children())
        if (auto* item = child->GetComponent<CollectableItem>(); item && item->crystalBox)
            item->crystalBox->SetActive(false);
}
