/*
 * Keeps a placed block's lock tube in step with its lock and nesting depth, and carries its
 * references over to a clone.
 */
#include "editor/ActionBlocksAnswer.h"

#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"

void ActionBlocksAnswer::UpdateIsLocked(bool value) {
    isLocked = value;
    // The tube's parent is switched, not the tube itself.
    if (engine::GameObject* tube = tubeLock.get())
        if (engine::GameObject* holder = tube->parent()) holder->SetActive(value);
}

void ActionBlocksAnswer::AdjustTubeLock(BlockParent parent) {
    engine::GameObject* tube = tubeLock.get();
    if (!tube) return;
    switch (parent) {
        case BlockParent::RootParent: tube->rect.sizeDelta.x = kTubeWidthRoot; break;
        case BlockParent::OneLoopOrIf: tube->rect.sizeDelta.x = kTubeWidthOneLoopOrIf; break;
        case BlockParent::TwoLoopOrIf: tube->rect.sizeDelta.x = kTubeWidthTwoLoopOrIf; break;
    }
}

BlockParent ActionBlocksAnswer::GetBlockParent() const {
    int level = 0;
    // Starts at the parent, so a Loop does not count itself.
    for (engine::GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
        if (g->GetComponent<LoopActionBlock>() || g->GetComponent<IfActionBlock>()) ++level;
    // The cast relies on RootParent being 0 and OneLoopOrIf 1; a depth of 3 still gives
    // TwoLoopOrIf.
    return level >= 2 ? BlockParent::TwoLoopOrIf : static_cast<BlockParent>(level);
}

void ActionBlocksAnswer::RemapReferences(const engine::CloneMap& map) {
    map.Remap(line);
    map.Remap(arrowHighlight);
    map.Remap(lockImage);
    map.Remap(chainLockImage);
    map.Remap(tubeLock);
    map.Remap(mishapMark);
    map.Remap(lastParent);
    map.Remap(actionImage);
    map.Remap(actionText);
}
