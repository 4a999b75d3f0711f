#pragma once

#include "model/AnswerJSON.h"
#include "model/CommandTypes.h"
#include "model/StarConditionCounts.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace solver {

// One block of a program as the interpreter walks it.
struct Block {
    CommandActions command = CommandActions::Stop;
    int count = 1;      // Loop: 1..5 or 999
    int condition = 0;  // If: 1..4 (any other value is tested as "cannot go forward")
    std::vector<Block> children;

    bool operator==(const Block&) const = default;
};
using BlockList = std::vector<Block>;

// The three panels of a program.
struct Program {
    BlockList main, functionOne, functionTwo;

    bool operator==(const Program&) const = default;
};

// A panel read from its written blocks; the children of call blocks are not the call's own
// (a call runs the function panel) and are left out.
BlockList FromAnswers(const std::vector<AnswerJSON>& answers);
std::vector<AnswerJSON> ToAnswers(const BlockList& list);

// Blocks in a list, every Loop and If counted once together with every block inside it.
int CountBlocks(const BlockList& list);
// How deeply Loops and Ifs nest in a list (0 when there are none).
int NestingDepth(const BlockList& list);
// How many blocks of one command a list holds, nested ones included.
int CountCommand(const BlockList& list, CommandActions command);

// What the star conditions read from the main panel: its block count, its Loops by count, its
// Ifs by condition and its function calls (numberOfCrystals is left 0).
StarConditionCounts ProgramCounts(const BlockList& main);

// The panels a stage's preset blocks fill before the player starts, with the function panels'
// block limits they set (left alone when the preset names none).
struct PresetLayout {
    Program program;
    std::vector<bool> mainLocked;  // per top-level block of the main panel: cannot be moved or removed
    int functionOneLimit = -2;     // -2: not set by the preset
    int functionTwoLimit = -2;
};
PresetLayout LayOutPreset(const nlohmann::ordered_json& presetCommands);

}  // namespace solver
