/*
 * The first collision starts one 0.1 second countdown to deactivation; landed_ makes later
 * contacts do nothing.
 */
#include "core/BreakFloorCube.h"

#include "engine/GameObject.h"

void BreakFloorCube::OnCollisionEnter(engine::Collider& other) {
    if (landed_) return;
    landed_ = true;
    StartCoroutine(HideSoon());
}

engine::Task BreakFloorCube::HideSoon() {
    co_await engine::WaitForSeconds(kHideDelay);
    gameObject()->SetActive(false);
}
