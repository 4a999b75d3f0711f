// Star conditions: the "starCondition" object of a stage (SetStarCondition) and the condition
// texts themselves (EvaluateConditions), against counts taken from the input's first bytes.

#include "FuzzInput.h"

#include "core/StarConditionManager.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StarConditionCounts counts;
    auto take = [&](int& out) {
        if (size == 0) return;
        out = static_cast<int8_t>(*data);
        ++data;
        --size;
    };
    take(counts.numberOfCommands);
    take(counts.numberOfCrystals);
    take(counts.function1Count);
    take(counts.function2Count);
    for (int i = 0; i < 2; ++i) {
        LoopConditionJson loop;
        take(loop.loopCount);
        take(loop.loopCommandCount);
        counts.loopConditions.push_back(loop);
        IfConditionJson test;
        take(test.ifConditionId);
        take(test.ifCommandCount);
        counts.ifConditions.push_back(test);
    }
    std::string_view text = fuzz::Text(data, size);

    StarConditionManager manager;
    (void)manager.EvaluateConditions(text, counts);

    manager.SetStarCondition(std::string(text));
    int stars = manager.CheckResultStarCondition(counts);
    FUZZ_CHECK(stars >= 1 && stars <= 3);

    // The same text as the two conditions of a stage.
    manager.starCondition2String = std::string(text.substr(0, text.size() / 2));
    manager.starCondition3String = std::string(text.substr(text.size() / 2));
    stars = manager.CheckResultStarCondition(counts);
    FUZZ_CHECK(stars >= 1 && stars <= 3);
    return 0;
}
