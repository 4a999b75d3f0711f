#pragma once

#include "solver/Interpreter.h"
#include "solver/Program.h"
#include "solver/Stage.h"

#include <string>

namespace solver {

struct SearchOptions {
    int stars = 3;             // the win must earn at least this many stars
    double maxSeconds = 10;    // wall-clock budget of the search
    int maxBlocks = 12;        // no program with more blocks in the main panel is tried
};

struct SearchResult {
    bool found = false;
    bool complete = false;  // every smaller program was tried: the program found is a shortest one
    // The blocks added after the stage's preset ones; when fillsPreset, the whole main panel
    // instead (the preset blocks with blocks put into their empty Loops and Ifs).
    Program program;
    bool fillsPreset = false;
    int stars = 0;
    int blocks = 0;         // the main panel's blocks, preset ones included, as the game counts them
    int steps = 0;
    std::string reason;     // why nothing was found
    long long programsTried = 0;
    long long statesSeen = 0;
};

// A shortest program (fewest blocks in the main panel, then fewest commands run) that wins the
// stage with the stars asked for, whatever the magic boxes hold, within the stage's limits:
// the palette's blocks and counts, the panels' totals, the nesting rule, the preset blocks.
// Blocks are added after the preset ones and into the preset Loops and Ifs that are empty.
SearchResult Solve(const Stage& stage, const SearchOptions& options = {});

}  // namespace solver
