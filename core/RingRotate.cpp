/*
 * Turns the object about the vertical by frame time, renormalizing so rounding errors don't build
 * up.
 */
#include "core/RingRotate.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

void RingRotate::Update() {
    auto& t = transform();
    float degrees = rotateSpeed * engine::Time::deltaTime();
    t.SetRotation((engine::Quaternion::AngleAxis(degrees, engine::Vector3::up()) * t.rotation()).normalized());
}
