#pragma once

#include "engine/Ref.h"
#include "engine/UISelectable.h"

class IfActionBlock;
class LoopActionBlock;

// A button of a Loop or If block: the tap on its count or condition, or one entry of its
// chooser list. It keeps its block by handle, because an open list stands under the backdrop,
// outside the block.
class BlockSettingButton : public engine::Selectable {
public:
    enum class Kind { OpenLoopCount, LoopCount, OpenIfCondition, IfCondition };

    Kind kind = Kind::LoopCount;
    int value = 0;  // the count or the condition an entry chooses
    engine::Ref<LoopActionBlock> loop;
    engine::Ref<IfActionBlock> condition;

    void OnPointerClick(engine::PointerEventData& e) override;
    void RemapReferences(const engine::CloneMap& map) override;
};
