#include "editor/LoopActionBlock.h"

#include "core/CommandTypes.h"

int LoopActionBlock::GetLoopCountByTypeEnum(int value) { return static_cast<int>(ToLoopTypeEnum(value)); }

void LoopActionBlock::SetIsLocked(bool value) {
    isLoopNumberLock = value;
    if (engine::GameObject* lock = loopNumberLock.get()) lock->SetActive(value);
}

void LoopActionBlock::RemapReferences(const engine::CloneMap& map) {
    map.Remap(loopItems);
    map.Remap(loopChildParent);
    map.Remap(loopNumber);
    map.Remap(loopButtonsContainer);
    map.Remap(loopButtonsContainerParent);
    map.Remap(bottomLine);
    map.Remap(loopNumberLock);
}
