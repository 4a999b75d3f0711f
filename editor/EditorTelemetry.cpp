/*
 * Turns command and panel enum values into the fixed lowercase strings that event data carries,
 * one switch for each enum. A value that matches no case falls out of its switch and is returned
 * as its decimal number, so a caller gets non-empty text either way.
 */
#include "editor/EditorTelemetry.h"

std::string EditorTelemetry::CmdTypeName(CommandActions command) {
    switch (command) {
        case CommandActions::Up: return "up";
        case CommandActions::Down: return "down";
        case CommandActions::Left: return "left";
        case CommandActions::Right: return "right";
        case CommandActions::RotateLeft: return "rotate_left";
        case CommandActions::RotateRight: return "rotate_right";
        case CommandActions::Forward: return "forward";
        case CommandActions::Collect: return "collect";
        case CommandActions::Jump: return "jump";
        case CommandActions::Loop: return "loop";
        case CommandActions::If: return "if";
        case CommandActions::Stop: return "stop";
        case CommandActions::TotalCommands: return "total_commands";
        case CommandActions::FunctionOne: return "function_one";
        case CommandActions::FunctionTwo: return "function_two";
    }
    // The switch has no default label, so a compiler that checks enum switches can point out an
    // enumerator added without a name.
    return std::to_string(static_cast<int>(command));
}

std::string EditorTelemetry::PanelTypeName(PanelType panel) {
    switch (panel) {
        case PanelType::MainPanel: return "main_panel";
        case PanelType::FunctionOne: return "function_one";
        case PanelType::FunctionTwo: return "function_two";
    }
    return std::to_string(static_cast<int>(panel));
}
