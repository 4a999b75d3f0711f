#pragma once

#include "model/StarConditionCounts.h"
#include "model/StarConditionKeys.h"
#include "model/StarConditionRules.h"
#include "engine/Component.h"

#include <array>
#include <string>
#include <string_view>

// Holds the star conditions of the current stage and gives a won stage its 1 to 3 stars.
//
// A condition is one or more sub-conditions joined by "&&". A sub-condition is a key
// (no_of_cmds, no_of_cst, loop, if, fcn1, fcn2), for loop and if followed by "(" selector ")",
// then an operator and a whole number: no_of_cmds<=10, loop(3)>=1, loop(k)>=1, if(n)=0.
// Only the first character of a selector counts: a digit, "n" (any) or "k" (the endless loop).
class StarConditionManager : public engine::Component {
public:
    // The scene's manager; set when it wakes, cleared when it is destroyed.
    static inline StarConditionManager* instance = nullptr;

    // Looked for in this order, so "<=" and ">=" are found before "<", ">" and "=".
    static constexpr std::array<std::string_view, 5> operatorsArray = starconditions::kOperators;

    std::string starCondition2String;
    std::string starCondition3String;

    void Awake() override;
    void OnDestroy() override;

    // Keeps "star_2" and "star_3" of a "starCondition" object given as JSON text. A text that is
    // not such an object leaves both empty.
    void SetStarCondition(const std::string& presetConditionJson);

    // The stars of a won stage: 1, 2 or 3.
    int CheckResultStarCondition(const StarConditionCounts& counts) const;

    // The same from the program's counters. The dictionaries map a loop count or if condition to
    // its LoopConditionJson / IfConditionJson (any map-like container of those).
    template <class LoopDict, class IfDict>
    int CheckResultStarCondition(int numberOfCommands, int numberOfCrystals, const LoopDict& loopConditionDict,
                                 const IfDict& ifConditionDict, int function1Count, int function2Count) const {
        StarConditionCounts counts;
        counts.numberOfCommands = numberOfCommands;
        counts.numberOfCrystals = numberOfCrystals;
        for (const auto& [key, entry] : loopConditionDict) counts.loopConditions.push_back(entry);
        for (const auto& [key, entry] : ifConditionDict) counts.ifConditions.push_back(entry);
        counts.function1Count = function1Count;
        counts.function2Count = function2Count;
        return CheckResultStarCondition(counts);
    }

    // Whether every sub-condition of a condition text holds.
    bool EvaluateConditions(std::string_view condition, const StarConditionCounts& counts) const;

    // Whether one sub-condition holds. operationIndex is the position of its operator in
    // operatorsArray; loopOrIfValue is the selector of loop and if (possibly empty).
    bool IsConditionMet(const StarConditionCounts& counts, int operationIndex, ConditionKeys condition,
                        int conditionValue, std::string_view loopOrIfValue) const;

private:
    // Writes a note of the condition test ("k does not exist in loop"), under the test's name.
    static void IsConditionMet(std::string_view note);
};
