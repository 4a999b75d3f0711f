#pragma once

#include "engine/Component.h"

// A decorative ring that spins about the vertical axis.
class RingRotate : public engine::Component {
public:
    float rotateSpeed = -15.0f;  // degrees per second

    void Update() override;
};
