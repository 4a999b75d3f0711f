/*
 * Keeps the condition part of an If block consistent when it is locked, copied or destroyed.
 */
#include "editor/IfActionBlock.h"

#include "editor/CommandManager.h"
#include "editor/EditorLayout.h"

int IfActionBlock::GetConditionByTypeEnum(int value) { return value >= 2 && value <= 4 ? value : 1; }

void IfActionBlock::SetIsLocked(bool value) {
    isIfConditionLock = value;
    if (engine::GameObject* lock = ifConditionLock.get()) lock->SetActive(value);
}

// A Ref field added to the class needs its line here too, or a copied block would keep pointing
// into the block it was copied from.
void IfActionBlock::RemapReferences(const engine::CloneMap& map) {
    map.Remap(ifItems);
    map.Remap(ifChildParent);
    map.Remap(ifImage);
    map.Remap(ifConditionText);
    map.Remap(ifButtonsContainer);
    map.Remap(ifButtonsContainerParent);
    map.Remap(bottomLine);
    map.Remap(ifConditionLock);
    for (auto& button : conditionsObject) map.Remap(button);
}

void IfActionBlock::OnDestroy() {
    engine::GameObject* list = ifButtonsContainer.get();
    // A closed list stands inside the block and goes with it.
    if (!list || EditorLayout::IsSelfOrDescendant(list, gameObject())) return;
    // An open list hangs under the manager's backdrop, outside this block, so it has to be
    // destroyed separately.
    engine::GameObject::Destroy(list);
    CommandManager* manager = CommandManager::instance;
    if (!manager) return;
    manager->ifContainerOpen = false;
    if (engine::GameObject* backdrop = manager->tempLoopContainer.get()) backdrop->SetActive(false);
}
