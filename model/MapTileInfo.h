#pragma once

#include "engine/Math.h"

#include <array>

// One floor tile of a stage, in tile units (x, y on the ground, z the height level).
struct MapTileInfo {
    engine::Vector3 position;
    int tileTypeId = 0;  // the tile kind; also picks entry tileTypeId - 1 of the scene's tile types
    bool isTileWalkable = false;
    // The kinds a robot may stand on when the stage starts: a floor tile and a broken tile.
    static constexpr std::array<int, 2> walkableTilesArray{1, 2};

    MapTileInfo() = default;
    MapTileInfo(int x, int y, int z, int tileId);

    static bool IsWalkableKind(int tileId);
};
