#pragma once

#include "model/AnswerJSON.h"
#include "model/CommandTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CommandManager;
namespace engine {
class GameObject;
}

// Places a written program into the game scene's panels the way a player does: for every block
// the palette entry of its command is pressed (which makes the dragged copy), the insertion
// point is the spot the copy would be held over (the end of the panel, the head of a Loop or
// If, or right after the block before it inside one), and the entry is released there; loop
// counts and if conditions are then chosen from the block's own list.
class ProgramPlacer {
public:
    // Blocks a program given from outside may have (one panel, nested blocks counted): far more
    // than any stage allows, few enough that placing them stays quick.
    static constexpr std::size_t kMaxBlocks = 500;
    // "" when blocks is within kMaxBlocks, else "NAME: N blocks; a program holds at most 500".
    static std::string CheckSize(const std::string& name, const std::vector<AnswerJSON>& blocks);
    // Advances the game by some simulated seconds (panel switches take a moment).
    using Advance = std::function<void(float seconds)>;

    ProgramPlacer(CommandManager& manager, Advance advance) : manager_(manager), advance_(std::move(advance)) {}

    // Appends blocks to a panel; "" on success, else what went wrong and where (name names
    // the program in the message, e.g. "--program").
    std::string Place(Panel panel, const std::vector<AnswerJSON>& blocks, const std::string& name);
    // Makes the panel hold the whole program: the blocks already there (a stage's preset) stand
    // for the program's blocks they match, in order (same block, loop count and condition, the
    // same for what they hold), and only the others are placed. "" on success, else what went
    // wrong and where (also when the panel holds a block the program does not have there).
    std::string Complete(Panel panel, const std::vector<AnswerJSON>& blocks, const std::string& name);

private:
    std::string PlaceList(engine::GameObject* list, engine::GameObject* container,
                          const std::vector<AnswerJSON>& blocks, const std::string& where);
    std::string PlaceBlock(engine::GameObject* list, engine::GameObject* insertionPoint, const AnswerJSON& block,
                           const std::string& where, engine::GameObject*& placed);
    void OpenPanel(Panel panel);
    std::string PlaceInPanel(Panel panel, const std::vector<AnswerJSON>& blocks, const std::string& name);

    CommandManager& manager_;
    Advance advance_;
    bool keepPresent_ = false;  // Complete: blocks already in a list stand for the program's
};
