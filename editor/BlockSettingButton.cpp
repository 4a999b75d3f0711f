/*
 * Passes a tap on a Loop or If block's button to that block, to open its chooser or set the
 * carried value.
 */
#include "editor/BlockSettingButton.h"

#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/GameObject.h"

void BlockSettingButton::OnPointerClick(engine::PointerEventData&) {
    if (!IsInteractable()) return;
    switch (kind) {
        case Kind::OpenLoopCount:
            if (LoopActionBlock* l = loop.get()) l->OpenLoopCounterPanel();
            break;
        case Kind::LoopCount:
            if (LoopActionBlock* l = loop.get()) l->SetLoopCount(value);
            break;
        case Kind::OpenIfCondition:
            if (IfActionBlock* c = condition.get()) c->OpenConditionPanel();
            break;
        case Kind::IfCondition:
            if (IfActionBlock* c = condition.get()) c->SetCondition(value);
            break;
    }
}

void BlockSettingButton::RemapReferences(const engine::CloneMap& map) {
    // After cloning, the copied button must point at the copied block; otherwise its taps would
    // change the block it was cloned from.
    map.Remap(loop);
    map.Remap(condition);
}
