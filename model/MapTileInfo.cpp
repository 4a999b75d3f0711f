/*
 * Builds a floor tile from whole coordinates and sets its walkable flag once, so changing
 * tileTypeId later does not update isTileWalkable.
 */
#include "model/MapTileInfo.h"

#include <algorithm>

MapTileInfo::MapTileInfo(int x, int y, int z, int tileId)
    : position(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
      tileTypeId(tileId),
      isTileWalkable(IsWalkableKind(tileId)) {}

bool MapTileInfo::IsWalkableKind(int tileId) {
    return std::find(walkableTilesArray.begin(), walkableTilesArray.end(), tileId) != walkableTilesArray.end();
}
