/*
 * Ties a floor switch to the walkability of the door's tile. InitObjectPosition places both
 * objects and closes the tile; SwitchHit plays the door's opening and opens the tile again.
 * Without a stage map the tile step is replaced by a log message.
 */
#include "core/FloorSwitchesAndDoor.h"

#include "core/StageMapManager.h"

void FloorSwitchesAndDoor::InitObjectPosition(engine::Vector3 switchPos, engine::Vector3 targetPos) {
    if (switchObject) switchObject->transform.localPosition = StageMapManager::ScenePosition(switchPos);
    if (doorObject) doorObject->transform.localPosition = StageMapManager::ScenePosition(targetPos);
    if (StageMapManager* world = StageMapManager::instance)
        world->UpdateTileWalkable(targetPos, false);
    else
        QVLOG_Important("no stage map to close the door's tile in", Log::Category::General);
}

void FloorSwitchesAndDoor::SwitchHit() {
    if (doorAnimator) doorAnimator->Play(kDoorOpenState);
    if (!doorObject) {
        QVLOG_Important("the switch has no door", Log::Category::General);
        return;
    }
    // The tile is not stored but worked out from the door's local position, so the door object
    // must still stand where it was placed.
    engine::Vector3 tile = StageMapManager::StagePosition(doorObject->transform.localPosition);
    if (StageMapManager* world = StageMapManager::instance)
        world->UpdateTileWalkable(tile, true);
    else
        QVLOG_Important("no stage map to open the door's tile in", Log::Category::General);
}

void FloorSwitchesAndDoor::RemapReferences(const engine::CloneMap& map) {
    map.Remap(switchObject);
    map.Remap(doorObject);
    map.Remap(doorAnimator);
}
