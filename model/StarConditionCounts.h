#pragma once

#include <vector>

// How many Loop blocks with one loop count (a LoopTypeEnum value: 1..5, 999 endless) the main panel has.
struct LoopConditionJson {
    int loopCount = 0;
    int loopCommandCount = 0;
};

// How many If blocks with one condition (an IfTypeEnum value: 1..4) the main panel has.
struct IfConditionJson {
    int ifConditionId = 0;
    int ifCommandCount = 0;
};

// What the star conditions look at once a stage is won: the finished program and the run.
struct StarConditionCounts {
    int numberOfCommands = 0;  // blocks in the main panel, nested ones included
    int numberOfCrystals = 0;  // good crystals collected in the run
    std::vector<LoopConditionJson> loopConditions;  // one entry per loop count
    std::vector<IfConditionJson> ifConditions;      // one entry per if condition
    int function1Count = 0;  // FunctionOne call blocks in the main panel
    int function2Count = 0;  // FunctionTwo call blocks in the main panel
};
