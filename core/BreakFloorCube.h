#pragma once

#include "engine/Component.h"
#include "engine/Physics.h"
#include "engine/Task.h"

// The block that falls onto a broken tile. It hides itself shortly after it lands.
class BreakFloorCube : public engine::Component, public engine::CollisionHandler {
public:
    static constexpr float kHideDelay = 0.1f;

    void OnCollisionEnter(engine::Collider& other) override;
    bool hasLanded() const { return landed_; }

private:
    engine::Task HideSoon();
    bool landed_ = false;
};
