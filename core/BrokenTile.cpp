/*
 * Places the falling block once, then on BreakFloor() shows it and marks the tile unwalkable in
 * the stage map.
 */
#include "core/BrokenTile.h"

#include "core/StageMapManager.h"
#include "editor/CommandManager.h"

void BrokenTile::Start() { PlaceCube(); }

void BrokenTile::PlaceCube() {
    // The flag keeps a later call from lifting a block that has already dropped.
    if (cubePlaced_ || !cubeToDestroyFloor) return;
    cubePlaced_ = true;
    float height = transform().position().y;
    cubeToDestroyFloor->transform.localPosition = {0, height + kCubeHeightAboveTile, 0};
}

void BrokenTile::BreakFloor() {
    if (!IsProgramRunning()) return;
    // Covers a call that arrives before Start(); otherwise it changes nothing.
    PlaceCube();
    if (cubeToDestroyFloor) cubeToDestroyFloor->SetActive(true);
    // The map is addressed in stage coordinates, so the local position is converted first.
    engine::Vector3 tile = StageMapManager::StagePosition(transform().localPosition);
    if (StageMapManager* world = StageMapManager::instance)
        world->UpdateTileWalkable(tile, false);
    else
        QVLOG_Important("no stage map to close the broken tile in", Log::Category::General);
}

bool BrokenTile::IsProgramRunning() {
    const CommandManager* commands = CommandManager::instance;
    return commands && !commands->areCommandsRunning;
}

void BrokenTile::RemapReferences(const engine::CloneMap& map) { map.Remap(cubeToDestroyFloor); }
