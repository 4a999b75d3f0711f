#pragma once

#include "core/CommandTypes.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UIGraphics.h"

// A block of the palette. It never moves itself: taking it makes a copy of dragBlockPrefab that
// is dropped into a panel. It keeps the remaining number of uses of its command.
class ActionBlocks : public engine::Component {
public:
    // The count an unlimited command keeps (and every block has before a stage sets it).
    static constexpr int kUnlimitedCount = 999;

    CommandActions commandAction = CommandActions::Forward;
    bool isLightUp = false;

    engine::Ref<engine::GameObject> dragBlockPrefab;   // the placed-block template a press copies
    engine::Ref<engine::GameObject> commandLimitObjet; // the badge with the remaining count
    engine::Ref<engine::Label> commandLimit;           // the number on the badge

    bool dragging = false;
    engine::Ref<engine::GameObject> createdObject;  // the copy being dragged
    float timeClicked = 0;                          // seconds held since the drag began
    bool isCreateByClick = false;                   // the press counts as a tap (function blocks)
    int countLimit = kUnlimitedCount;               // remaining uses
    engine::Vector3 mouseDownPos;

    // The stage's limit for this command (-1 = unlimited). Function calls ignore it. An
    // unlimited count hides the badge for good.
    void SetCountLimit(int count);
    // One use given back; function calls keep their count.
    void AddCountToLimit();
    // One use taken; only FunctionOne keeps its count.
    void DeductCountToLimit();

    void RemapReferences(const engine::CloneMap& map) override;

private:
    void WriteBadge();
};
