#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Ref.h"

// The planet base under the map: its crystal and its water.
class BaseCrystalAndWater : public engine::Component {
public:
    static constexpr const char* kResetState = "ResetPlanet";

    engine::Ref<engine::Animator> crystalAnimator;
    engine::Ref<engine::Animator> waterAnimator;

    // Plays "ResetPlanet" on the crystal and on the water.
    void ResetCrystalAnimation();

    void RemapReferences(const engine::CloneMap& map) override;
};
