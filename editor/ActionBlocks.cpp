#include "editor/ActionBlocks.h"

#include <string>

int ActionBlocks::ReadStageLimit(int limit) {
    if (limit == -1) return -1;
    return limit < 0 ? 0 : limit;
}

void ActionBlocks::SetStageLimit(int limit) {
    if (IsFunctionCall(commandAction)) return;
    limit = ReadStageLimit(limit);
    stageLimit = limit == -1 ? kUnlimitedCount : limit;
    SetCountLimit(limit);
}

void ActionBlocks::SetCountLimit(int count) {
    if (IsFunctionCall(commandAction)) return;
    // A count is never negative: 0 is used up, -1 is no limit.
    countLimit = count == -1 ? kUnlimitedCount : (count < 0 ? 0 : count);
    WriteBadge();
    if (countLimit == kUnlimitedCount)
        if (engine::GameObject* badge = commandLimitObjet.get()) badge->SetActive(false);
}

void ActionBlocks::AddCountToLimit() {
    if (IsFunctionCall(commandAction)) return;
    // Preset blocks took no use: giving one of them back must not offer more than the stage allows.
    if (countLimit < stageLimit) ++countLimit;
    WriteBadge();
}

void ActionBlocks::DeductCountToLimit() {
    if (commandAction == CommandActions::FunctionOne) return;
    if (countLimit > 0) --countLimit;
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
