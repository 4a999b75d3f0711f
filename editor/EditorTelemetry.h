#pragma once

#include "core/CommandTypes.h"

#include <string>

// Names the editor's tracker events carry.
class EditorTelemetry {
public:
    // "cmd_type" of a block: "up", "rotate_left", "function_one", ...
    static std::string CmdTypeName(CommandActions command);
    // "panel_type" of a panel: "main_panel", "function_one", "function_two".
    static std::string PanelTypeName(PanelType panel);
};
