/*
 * Normalises a Loop block's count, shows its lock, and clears up the count list when the block is
 * destroyed.
 */
#include "editor/LoopActionBlock.h"

#include "model/CommandTypes.h"
#include "editor/CommandManager.h"
#include "editor/EditorLayout.h"

int LoopActionBlock::GetLoopCountByTypeEnum(int value) { return static_cast<int>(ToLoopTypeEnum(value)); }

void LoopActionBlock::SetIsLocked(bool value) {
    isLoopNumberLock = value;
    if (engine::GameObject* lock = loopNumberLock.get()) lock->SetActive(value);
}

// A Ref field added to the class needs a line here too, or a clone would keep pointing at the
// source block's object.
void LoopActionBlock::RemapReferences(const engine::CloneMap& map) {
    map.Remap(loopItems);
    map.Remap(loopChildParent);
    map.Remap(loopNumber);
    map.Remap(loopButtonsContainer);
    map.Remap(loopButtonsContainerParent);
    map.Remap(bottomLine);
    map.Remap(loopNumberLock);
    map.Remap(loopPassBadge);
    map.Remap(loopPass);
}

void LoopActionBlock::OnDestroy() {
    engine::GameObject* list = loopButtonsContainer.get();
    // A closed list stands inside the block and goes with it.
    if (!list || EditorLayout::IsSelfOrDescendant(list, gameObject())) return;
    // An open list hangs under the manager's backdrop, outside this block, so it would outlive the
    // block if it were not destroyed here.
    engine::GameObject::Destroy(list);
    CommandManager* manager = CommandManager::instance;
    if (!manager) return;
    manager->loopContainerOpen = false;
    if (engine::GameObject* backdrop = manager->tempLoopContainer.get()) backdrop->SetActive(false);
}
