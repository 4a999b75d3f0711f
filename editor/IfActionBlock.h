#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/UIGraphics.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The condition part of an If block; it sits on the same object as the block's ActionBlocksAnswer.
// The blocks it runs are the children of ifChildParent, in order.
class IfActionBlock : public engine::Component {
public:
    engine::Ref<engine::GameObject> ifItems;        // the block's body
    engine::Ref<engine::GameObject> ifChildParent;  // holds the blocks inside
    int ifConditionEnum = 1;                        // an IfTypeEnum value
    engine::Ref<engine::Image> ifImage;             // shows the chosen condition's picture
    engine::Ref<engine::Label> ifConditionText;     // shows the chosen condition's words on the block
    std::vector<std::string> ifConditionImages;     // sprite names, one per condition, in condition order

    engine::Ref<engine::GameObject> ifButtonsContainer;        // the if-condition list
    engine::Ref<engine::GameObject> ifButtonsContainerParent;  // the list's home inside the block
    engine::Ref<engine::GameObject> bottomLine;                // the closing bar
    engine::Ref<engine::GameObject> ifConditionLock;           // the lock picture over the condition
    bool isIfConditionLock = false;
    std::vector<engine::Ref<engine::GameObject>> conditionsObject;  // the list's buttons, in condition order
    bool isFirstConditionSet = false;

    // 2, 3 and 4 stay, anything else becomes 1.
    static int GetConditionByTypeEnum(int value);

    // Stores the lock and shows the lock picture exactly when locked.
    void SetIsLocked(bool value);

    void RemapReferences(const engine::CloneMap& map) override;
    // A block removed while its list is open (the stage restarts under it) takes the list and
    // the backdrop with it, so that the editor does not stay closed.
    void OnDestroy() override;

    // ---- choosing the condition (IfActionBlockChooser.cpp) ----

    // The top padding of the list's grid (the scene lays the buttons out with it).
    static constexpr float kListTopOffset = 105;

    // The open list was moved to lie wholly on the screen.
    bool needToAdjustContainer = false;

    // The stage's "condition" array: which conditions may be chosen; the first shown is preset.
    void PresetCondition(const nlohmann::ordered_json& conditions);
    void ShowCondition(const nlohmann::ordered_json& conditions);
    void SetCondition(int chosenConditionEnum);
    // Writes the chosen condition's words (those of its list entry) on the block.
    void ShowConditionWords();
    void Start() override { ShowConditionWords(); }
    // The list's words follow the language; the block's copy of them follows the list.
    void LateUpdate() override { ShowConditionWords(); }
    // The tap on the condition.
    void OpenConditionPanel();
    // Closes the condition list.
    void CloseLoopCounterPanel();
};
