// A star condition read into its parts: each with its key, what it wants and what the program
// had, and whether it holds. The whole condition holds exactly when every part does.

#include "model/StarConditionRules.h"

#include <gtest/gtest.h>

namespace {

using starconditions::ConditionPart;

// One program serves all cases; the pairs give an argument and how many blocks use it. loop(3)
// finds 2, loop(k) the 1 under 999, and loop(n) adds them up to 3; if(n) likewise gets 1 + 2 = 3.
// Nothing is set for the second function, so fcn2 counts 0.
StarConditionCounts Program() {
    StarConditionCounts counts;
    counts.numberOfCommands = 6;
    counts.numberOfCrystals = 1;
    counts.loopConditions = {{3, 2}, {999, 1}};  // two loops of 3, one endless loop
    counts.ifConditions = {{4, 1}, {1, 2}};
    counts.function1Count = 2;
    return counts;
}

TEST(StarConditionParts, EachPartSaysWhatItWantsWhatTheProgramHadAndWhetherItHolds) {
    struct Expected {
        ConditionKeys key;
        int wanted, actual;
        bool met;
    };
    struct Case {
        const char* condition;
        std::vector<Expected> parts;
    };
    // Equal numbers do not always hold: loop(3)>2 and fcn1<2 both want 2 and have 2, but their
    // comparisons are strict.
    const Case cases[] = {
        {"no_of_cmds<=5", {{ConditionKeys::no_of_cmds, 5, 6, false}}},
        {"no_of_cst>=1&&no_of_cmds<=6",
         {{ConditionKeys::no_of_cst, 1, 1, true}, {ConditionKeys::no_of_cmds, 6, 6, true}}},
        {"loop(k)>=1&&loop(n)=4&&loop(3)>2",
         {{ConditionKeys::loop, 1, 1, true}, {ConditionKeys::loop, 4, 3, false}, {ConditionKeys::loop, 2, 2, false}}},
        {"if(4)>=1&&if(n)>=2", {{ConditionKeys::ifCondition, 1, 1, true}, {ConditionKeys::ifCondition, 2, 3, true}}},
        {"fcn1<2&&fcn2=0", {{ConditionKeys::fcn1, 2, 2, false}, {ConditionKeys::fcn2, 0, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const std::vector<ConditionPart> parts = starconditions::Parts(c.condition, Program());
        ASSERT_EQ(parts.size(), c.parts.size());
        bool all = true;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(parts[i].known);
            EXPECT_EQ(parts[i].key, c.parts[i].key) << i;
            EXPECT_EQ(parts[i].wanted, c.parts[i].wanted) << i;
            EXPECT_EQ(parts[i].actual, c.parts[i].actual) << i;
            EXPECT_EQ(parts[i].met, c.parts[i].met) << i;
            all = all && parts[i].met;
        }
        // Evaluate has to agree with the parts joined by "and", so one part that fails makes the
        // whole condition fail.
        EXPECT_EQ(starconditions::Evaluate(c.condition, Program()), all);
    }
}

TEST(StarConditionParts, APieceWithoutAKnownKeyIsUnknownAndNeverHolds) {
    // The unknown piece is last in each condition, and empty text still gives one part. bananas=0
    // would hold if an unknown key simply counted as 0.
    for (const char* condition : {"", "crystals>=1", "no_of_cst>=1&&bananas=0"}) {
        SCOPED_TRACE(condition);
        const std::vector<ConditionPart> parts = starconditions::Parts(condition, Program());
        // Stops the test here if there are no parts, since back() on an empty vector is undefined.
        ASSERT_FALSE(parts.empty());
        EXPECT_FALSE(parts.back().known);
        EXPECT_FALSE(parts.back().met);
        EXPECT_FALSE(starconditions::Evaluate(condition, Program()));
    }
}

}  // namespace
