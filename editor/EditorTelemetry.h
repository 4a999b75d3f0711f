#pragma once

#include "model/CommandTypes.h"
#include "editor/CommandManager.h"
#include "engine/Singleton.h"
#include "telemetry/MicroBehaviourManager.h"

#include <string>

// Names the editor's tracker events carry.
class EditorTelemetry {
public:
    // "cmd_type" of a block: "up", "rotate_left", "function_one", ...
    static std::string CmdTypeName(CommandActions command);
    // "panel_type" of a panel: "main_panel", "function_one", "function_two".
    static std::string PanelTypeName(PanelType panel);

    // Calls record(micro-behaviour manager, the open panel, the block's position in it, the
    // answers of all panels) when both the manager and the command manager exist.
    template <class Record>
    static void WithAnswers(engine::GameObject* block, Record record) {
        CommandManager* manager = CommandManager::instance;
        MicroBehaviourManager* mb = engine::Singleton<MicroBehaviourManager>::Instance();
        if (!manager || !mb) return;
        CommandManager::PanelAnswers answers = manager->GetAllAnswers();
        record(*mb, static_cast<MicroBehaviourEnum::Panel>(manager->GetCurrentPanelInMicroBehaviorEquivalent()),
               manager->GetCurrentPositionInPanel(block), answers);
    }
};
