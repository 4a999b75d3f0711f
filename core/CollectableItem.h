#pragma once

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

// A good or a bad crystal, lying on the map or closed inside a magic box. The template holds
// the trigger volumes the robot recognises as children: "collectable" (a good crystal),
// "badCrystal" (a bad one) and "magicBox" (the closed box).
class CollectableItem : public Quorvane::LogableMonoBahaviour {
public:
    // The camera the pick-up message turns towards, found by this name.
    static constexpr const char* kCameraName = "Main Camera";

    engine::Ref<engine::GameObject> crystal;        // the crystal itself: its look and scale
    engine::Ref<engine::GameObject> crystalBox;     // the closed box of a magic box
    engine::Ref<engine::GameObject> crystalObject;  // the crystal shown when the box is open
    engine::Ref<engine::GameObject> collectEffect;
    engine::Ref<engine::GameObject> ballEffect;
    engine::Ref<engine::Animator> crystalAnimator;
    engine::Ref<engine::GameObject> pickUpMessage;
    engine::Ref<engine::Animator> pickUpMessageAnimator;

    // Shows the collect effect when isShowEffect, and the pick-up message facing the camera.
    void CollectCrystal(bool isShowEffect);
    // The crystal a robot stands on: "Crystal_Ready".
    void PlayCrystalReady();
    // Opens a magic box: its crystal is shown and the box hidden.
    void OpenMagicBox();
    // Back to the resting look: "Crystal_Normal", no ball effect, scale 3.
    void ChangeBallToCrystal();

    void RemapReferences(const engine::CloneMap& map) override;
};
