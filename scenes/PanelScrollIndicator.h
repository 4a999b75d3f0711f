#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"

// Shows how far a panel's list is scrolled when it is longer than its window: a bar beside the
// window whose thumb is the visible share of the list. Hidden while the whole list shows.
class PanelScrollIndicator : public engine::Component {
public:
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::Scrollbar> bar;

    void LateUpdate() override;
    void RemapReferences(const engine::CloneMap& map) override;
};
