#include "editor/ActionBlocks.h"

#include <string>

void ActionBlocks::SetCountLimit(int count) {
    if (IsFunctionCall(commandAction)) return;
    countLimit = count == -1 ? kUnlimitedCount : count;
    WriteBadge();
    if (countLimit == kUnlimitedCount)
        if (engine::GameObject* badge = commandLimitObjet.get()) badge->SetActive(false);
}

void ActionBlocks::AddCountToLimit() {
    if (IsFunctionCall(commandAction)) return;
    ++countLimit;
    WriteBadge();
}

void ActionBlocks::DeductCountToLimit() {
    if (commandAction == CommandActions::FunctionOne) return;
    --countLimit;
    WriteBadge();
}

void ActionBlocks::WriteBadge() {
    if (engine::Label* label = commandLimit.get()) label->text = std::to_string(countLimit);
}

void ActionBlocks::RemapReferences(const engine::CloneMap& map) {
    map.Remap(dragBlockPrefab);
    map.Remap(commandLimitObjet);
    map.Remap(commandLimit);
    map.Remap(createdObject);
}
