#pragma once

#include "model/CommandTypes.h"
#include "model/PanelLayout.h"
#include "shell/WordKeys.h"

#include <string>
#include <vector>

class CommandHistory;
class CommandManager;
namespace engine {
class GameObject;
}

// What the editing canvas is made of, for the scene that holds it (and for tests).
struct EditingCanvas {
    engine::GameObject* canvas = nullptr;
    CommandManager* commandManager = nullptr;
    engine::GameObject* palette = nullptr;   // the palette, "ButtonsContainer"
    engine::GameObject* reader = nullptr;    // the panels' frame, "CommandsReader"
    engine::GameObject* backdrop = nullptr;  // the dimmed backdrop behind an open chooser
    engine::GameObject* models = nullptr;    // the hidden model blocks, "CommandsAnswerContainer"
    engine::GameObject* closeFunctionOneButton = nullptr;
    engine::GameObject* closeFunctionTwoButton = nullptr;
    engine::GameObject* clearButton = nullptr;
    engine::GameObject* undoButton = nullptr;
    engine::GameObject* redoButton = nullptr;
    CommandHistory* history = nullptr;

    // The palette entry of a command, or nullptr.
    engine::GameObject* PaletteEntry(CommandActions command) const;
};

// Builds the game scene's editing canvas: the palette of command blocks, the main panel and the
// two function panels (each a scroll view with a mask, a top zone and a content area), the
// block templates with their chooser lists, the hidden model blocks and the dimmed backdrop, and
// the CommandManager wired to all of them.
//
// Names and layers the editor relies on: the panels' content areas are named "...CommandsParent"
// and the zones above them "...1stChildCollider" (layer 8); placed blocks are on layer 9; a
// Loop's or If's bottom edge is its child "BottomCollider"; the blocks inside a Loop stand in
// "LoopChildParent", inside an If in "IfChildParent".
class EditingCanvasBuilder {
public:
    // Sizes of the canvas (units of a 1920 x 1080 reference screen).
    static constexpr float kPanelContentWidth = 520;
    static constexpr float kViewportHeight = panellayout::kMainPanelViewportHeight;
    static constexpr float kTopZoneHeight = 60;
    // The language key of the If block's word (its header and its palette entry).
    static constexpr const char* kIfWordKey = WordKeys::If;

    // Builds the canvas under parent (at the root when none).
    static EditingCanvas Build(engine::GameObject* parent = nullptr);

    // The placed-block template of a command, registered as a resource under
    // "Prefabs/Commands/" + its name; made on first use.
    static engine::GameObject* BlockTemplate(CommandActions command);
    // "ForwardCommand", "LoopCommand", "FunctionOneCommand", ...
    static std::string BlockName(CommandActions command);
    // The palette's commands, in palette order.
    static const std::vector<CommandActions>& PaletteCommands();
};
