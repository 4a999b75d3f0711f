#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <vector>

// Developer mode in the game scene: every robot is shown, and in collaborative play the camera
// takes the developer's placement.
class InGameDeveloperMode : public engine::Component {
public:
    engine::Ref<engine::GameObject> playersContainer;  // holds the robots
    engine::Ref<engine::GameObject> cameraObject;
    // Entry 0: the camera's local position; entry 1: its local rotation (Euler angles, degrees).
    std::vector<engine::Vector3> cameraValues;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;
};
