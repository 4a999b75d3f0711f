#pragma once

#include "engine/Component.h"

// One drifting cloud of a stage map: it moves left by its speed every frame and is removed once
// it has left the map.
class StageMapClouds : public engine::Component {
public:
    static constexpr float kMinSpeed = 1.0f;
    static constexpr float kMaxSpeed = 6.0f;
    static constexpr float kLevelOneEnd = -23000.0f;
    static constexpr float kLevelTwoEnd = -27000.0f;

    float speed = 0;  // units per frame, drawn when the cloud starts
    bool isStopped = false;

    void Start() override;
    void Update() override;

private:
    float end_ = kLevelOneEnd;
};
