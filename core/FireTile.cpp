/*
 * Blinks the object's children: OnEnable shows the current state and starts the coroutine that
 * toggles it.
 */
#include "core/FireTile.h"

#include "engine/GameObject.h"

#include <vector>

void FireTile::OnEnable() {
    Show(isFireOn);
    StartCoroutine(Flicker());
}

engine::Task FireTile::Flicker() {
    co_await engine::WaitForSeconds(kFirstToggleDelay);
    for (;;) {
        isFireOn = !isFireOn;
        Show(isFireOn);
        co_await engine::WaitForSeconds(kToggleInterval);
    }
}

void FireTile::Show(bool on) {
    // Gathered as Refs first, so the loop does not depend on the child list while SetActive runs.
    std::vector<engine::Ref<engine::GameObject>> parts;
    for (auto& child : gameObject()->children()) parts.emplace_back(child.get());
    for (auto& part : parts)
        if (part) part->SetActive(on);
}
