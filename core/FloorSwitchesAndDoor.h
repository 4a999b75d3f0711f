#pragma once

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

// A floor switch and the door it opens. The switch's trigger volume (a name containing
// "Switch") is a child of the object holding this component; the door stands on a tile that
// is closed to the robots until the switch is hit.
class FloorSwitchesAndDoor : public Quorvane::LogableMonoBahaviour {
public:
    static constexpr const char* kDoorOpenState = "Door_open";

    engine::Ref<engine::GameObject> switchObject;
    engine::Ref<engine::GameObject> doorObject;
    engine::Ref<engine::Animator> doorAnimator;

    // Places the switch and the door at the scene positions of the stage positions switchPos and
    // targetPos, relative to this object, and closes the door's tile.
    void InitObjectPosition(engine::Vector3 switchPos, engine::Vector3 targetPos);
    // Opens the door and its tile.
    void SwitchHit();

    void RemapReferences(const engine::CloneMap& map) override;
};
