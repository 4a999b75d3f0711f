#pragma once

#include "solver/Program.h"
#include "solver/Stage.h"

// Help for a child whose program does not win yet, worked out by the solver from the child's
// own main panel and the stage: which top-level block is the first to go wrong (the first one
// after which no win can be reached within the limits, or whose move goes wrong on the map), and
// a block that fits in its place.
struct Hint {
    enum class Kind {
        AlreadyWins,    // the program wins as it stands
        WrongBlock,     // block `blockIndex` is the first after which no win is reachable
        MissingBlocks,  // every block is fine, more are needed at the end (blockIndex: the panel's size)
        NoneFound,      // no win was found within the limits, not even from an empty panel
    };
    Kind kind = Kind::NoneFound;
    int blockIndex = -1;
    bool hasFitting = false;
    solver::Block fitting;  // what fits at blockIndex (a Loop's or If's blocks included)
};

struct HintLimits {
    double secondsPerSearch = 0.5;  // each search of the solver stops after this
    int extraBlocks = 8;            // blocks a search may add after the child's ones
};

// Searches a few times (a binary search over the child's blocks); at most about
// log2(blocks) + 2 searches, each bounded by limits.secondsPerSearch. Pure: may run off the frame.
Hint FindHint(const solver::Stage& stage, const solver::Program& program, const HintLimits& limits = {});
