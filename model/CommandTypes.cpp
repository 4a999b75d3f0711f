/*
 * Maps commands and If conditions to label keys. The returned views point at string literals, so
 * they stay valid for the whole run, and a value without a case gives an empty view.
 */
#include "model/CommandTypes.h"

// If and both function calls have no case here, so callers must expect an empty key for them.
std::string_view CommandLabelKey(CommandActions command) {
    switch (command) {
        case CommandActions::Up: return "NORTH";
        case CommandActions::Down: return "SOUTH";
        case CommandActions::Left: return "WEST";
        case CommandActions::Right: return "EAST";
        case CommandActions::RotateLeft: return "TURN_LEFT";
        case CommandActions::RotateRight: return "TURN_RIGHT";
        case CommandActions::Forward: return "FORWARD";
        case CommandActions::Collect: return "COLLECT";
        case CommandActions::Jump: return "JUMP";
        case CommandActions::Loop: return "LOOP";
        case CommandActions::Stop: return "STOP";
        default: return "";
    }
}

// The default also catches a number cast to the enum that names no condition.
std::string_view IfConditionLabelKey(IfTypeEnum condition) {
    switch (condition) {
        case IfTypeEnum::GoodCrystal: return "GOOD_CRYSTAL";
        case IfTypeEnum::CanGoLeft: return "CAN_GO_LEFT";
        case IfTypeEnum::CanGoRight: return "CAN_GO_RIGHT";
        case IfTypeEnum::CantGoForward: return "CANT_GO_FORWARD";
        default: return "";
    }
}
