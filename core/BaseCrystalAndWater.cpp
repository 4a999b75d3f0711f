/*
 * Restarts the base's two animations from their reset state, skipping an unset animator, and
 * redirects both references when the object is cloned.
 */
#include "core/BaseCrystalAndWater.h"

#include "engine/GameObject.h"

void BaseCrystalAndWater::ResetCrystalAnimation() {
    if (crystalAnimator) crystalAnimator->Play(kResetState);
    if (waterAnimator) waterAnimator->Play(kResetState);
}

void BaseCrystalAndWater::RemapReferences(const engine::CloneMap& map) {
    map.Remap(crystalAnimator);
    map.Remap(waterAnimator);
}
