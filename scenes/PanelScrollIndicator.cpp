/*
 * Keeps a scrollbar in step with a list by comparing their heights after each frame's updates.
 */
#include "scenes/PanelScrollIndicator.h"

#include "engine/GameObject.h"
#include "engine/UIGeometry.h"

void PanelScrollIndicator::LateUpdate() {
    engine::ScrollRect* list = scroll.get();
    engine::Scrollbar* indicator = bar.get();
    if (!list || !indicator || !list->content || !list->viewport) return;
    const float window = engine::UI::LocalSize(list->viewport.get()).y;
    const float length = engine::UI::LocalSize(list->content.get()).y;
    // Half a unit of slack absorbs rounding: 600.3 in a window of 600 still counts as fitting.
    const bool longer = length > window + 0.5f;
    if (indicator->gameObject()->activeSelf() != longer) indicator->gameObject()->SetActive(longer);
    if (!longer) return;
    indicator->SetSize(window / length);
    // Mirrors the list's position without running the bar's own change listeners.
    indicator->SetValueWithoutNotify(list->verticalNormalizedPosition());
}

void PanelScrollIndicator::RemapReferences(const engine::CloneMap& map) {
    map.Remap(scroll);
    map.Remap(bar);
}
