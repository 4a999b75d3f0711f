#pragma once

#include <string_view>

// The identifier of a command block. Also the "actionId", "type" and "commandId" of the JSON forms.
enum class CommandActions : int {
    Up = 1,            // face +y and step forward
    Down = 2,          // face -y and step forward
    Left = 3,          // face -x and step forward
    Right = 4,         // face +x and step forward
    RotateLeft = 5,
    RotateRight = 6,
    Forward = 7,
    Collect = 8,
    Jump = 9,
    Loop = 10,
    If = 11,
    Stop = 12,         // do nothing for one step
    TotalCommands = 13,  // not a block: the key of the total limit in a stage definition
    FunctionOne = 14,  // call function panel 1
    FunctionTwo = 15,  // call function panel 2
};

// Panels, as telemetry names them and as a panel is chosen for serialising. Same values as Panel.
enum class PanelType : int { MainPanel = 0, FunctionOne = 1, FunctionTwo = 2 };
enum class Panel : int { MainPanel = 0, FunctionOne = 1, FunctionTwo = 2 };

// How deep a block stands: directly in a panel, inside one loop or if, inside a loop or if that is
// itself inside one. Nothing stands deeper.
enum class BlockParent : int { RootParent = 0, OneLoopOrIf = 1, TwoLoopOrIf = 2 };

enum class LoopTypeEnum : int {
    LoopCountOne = 1,
    LoopCountTwo = 2,
    LoopCountThree = 3,
    LoopCountFour = 4,
    LoopCountFive = 5,
    LoopCountInfinity = 999,  // the endless loop; it runs 999 times
};

enum class IfTypeEnum : int { GoodCrystal = 1, CanGoLeft = 2, CanGoRight = 3, CantGoForward = 4 };

// The kind of step asked of the tile world.
enum class Action : int { Walking = 0, Jumping = 1 };

// The result of a position search through a block list.
struct TraverseReturn {
    int count = 0;
    bool isFound = false;
};

constexpr bool IsLoopOrIf(CommandActions command) {
    return command == CommandActions::Loop || command == CommandActions::If;
}

constexpr bool IsFunctionCall(CommandActions command) {
    return command == CommandActions::FunctionOne || command == CommandActions::FunctionTwo;
}

// Whether value names a loop count: 1..5 or 999.
constexpr bool IsLoopTypeValue(int value) { return (value >= 1 && value <= 5) || value == 999; }

// Whether value names an if condition: 1..4.
constexpr bool IsIfTypeValue(int value) { return value >= 1 && value <= 4; }

// A loop count read from outside: 1..5 and 999 stay, anything else is a single pass.
constexpr LoopTypeEnum ToLoopTypeEnum(int value) {
    return IsLoopTypeValue(value) ? static_cast<LoopTypeEnum>(value) : LoopTypeEnum::LoopCountOne;
}

// The localization key a block is labelled with; "" for the blocks that carry no text label.
std::string_view CommandLabelKey(CommandActions command);

// The localization key of an if condition; "" for a value that is no condition.
std::string_view IfConditionLabelKey(IfTypeEnum condition);
