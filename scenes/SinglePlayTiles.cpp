#include "scenes/SinglePlayTiles.h"

#include "core/StageMapManager.h"
#include "engine/GameObject.h"
#include "engine/RenderHint.h"
#include "model/GameDataCtx.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using Place = std::pair<int, int>;  // a tile's column (x, y) on the map, whatever its height

Place PlaceOf(engine::Vector3 stage) { return {static_cast<int>(std::lround(stage.x)), static_cast<int>(std::lround(stage.y))}; }

}  // namespace

void SinglePlayTiles::LateUpdate() {
    auto* map = GetComponent<StageMapManager>();
    engine::GameObject* tiles = map ? map->tilesParent.get() : nullptr;
    if (!tiles) return;
    const auto& children = tiles->children();
    const void* first = children.empty() ? nullptr : children.front().get();
    const void* last = children.empty() ? nullptr : children.back().get();
    if (children.size() == seenCount_ && first == seenFirst_ && last == seenLast_) return;
    seenCount_ = children.size();
    seenFirst_ = first;
    seenLast_ = last;
    HideUnreachable();
}

void SinglePlayTiles::HideUnreachable() {
    auto* map = GetComponent<StageMapManager>();
    const auto& starts = map->mapDataInfo.playerPositionList;
    if (!GameDataCtx::isSinglePlayer || starts.size() < 2) return;
    // Steps and jumps go to a side neighbour only, so what the first robot can reach lies in
    // the group of tiles joined side to side with its start.
    std::set<Place> floor;
    for (const MapTileInfo& tile : map->mapDataInfo.GetStageFloor()) floor.insert(PlaceOf(tile.position));
    std::set<Place> reached;
    std::vector<Place> open{PlaceOf({starts.front().x, starts.front().y, starts.front().z})};
    while (!open.empty()) {
        const Place p = open.back();
        open.pop_back();
        if (!floor.count(p) || !reached.insert(p).second) continue;
        open.insert(open.end(), {{p.first + 1, p.second}, {p.first - 1, p.second}, {p.first, p.second + 1}, {p.first, p.second - 1}});
    }
    if (reached.empty()) return;  // a start off the floor: nothing to go by
    for (const auto& tile : map->tilesParent->children()) {
        const engine::Vector3 scene = tile->transform.localPosition;
        if (reached.count(PlaceOf({scene.x, scene.z, scene.y}))) continue;
        for (auto* hint : tile->GetComponentsInChildren<engine::RenderHint>(true)) hint->SetEnabled(false);
    }
}
