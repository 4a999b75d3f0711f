// Hints from the solver: the first block of the child's program after which no win can be
// reached, and a block that fits there.
#include "editor/HintFinder.h"

#include "model/CommandNotation.h"
#include "solver/Interpreter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// A corridor of five floor tiles going north from (0,0) to the goal at (0,4), with water on both
// sides of the third tile. Forward, the turns and Jump are offered.
solver::Stage Corridor() {
    nlohmann::ordered_json stage;
    stage["players"].push_back({{"startPosX", 0}, {"startPosY", 0}, {"startPosZ", 0}, {"startRotation", 1},
                                {"endPosX", 0}, {"endPosY", 4}, {"endPosZ", 0}});
    for (int y = 0; y <= 4; ++y) stage["stageMap"].push_back({{"posX", 0}, {"posY", y}, {"posZ", 0}, {"typeId", 1}});
    stage["stageMap"].push_back({{"posX", -1}, {"posY", 2}, {"posZ", 0}, {"typeId", 4}});
    stage["stageMap"].push_back({{"posX", 1}, {"posY", 2}, {"posZ", 0}, {"typeId", 4}});
    stage["additonal"] = nlohmann::ordered_json::array();
    stage["limitation"] = nlohmann::ordered_json::array(
        {{{"typeId", 13}, {"limitCount", 10}}, {{"typeId", 7}, {"limitCount", -1}}, {{"typeId", 5}, {"limitCount", -1}},
         {{"typeId", 6}, {"limitCount", -1}}, {{"typeId", 9}, {"limitCount", -1}}});
    stage["starCondition"] = {{"star_1", ""}, {"star_2", ""}, {"star_3", ""}};
    stage["presetCommand"] = nlohmann::ordered_json::array();
    stage["isArModeOn"] = 0;
    stage["totalNoOfCrystal"] = 0;
    return solver::Stage::FromText(stage.dump(), "corridor");
}

solver::Program Main(const std::string& notation) {
    if (notation.empty()) return {};
    CommandNotationResult parsed = ParseCommandNotation(notation);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return solver::Program{solver::FromAnswers(parsed.commands), {}, {}};
}

// A budget no run reaches keeps the result from depending on how busy the machine is.
HintLimits Unhurried() {
    HintLimits limits;
    limits.secondsPerSearch = 1e6;
    return limits;
}

TEST(HintFinder, TheFirstBlockAfterWhichNoWinIsReachableAndWhatFitsThere) {
    const solver::Stage stage = Corridor();
    ASSERT_EQ(solver::Play(stage, Main("F,F,F,F")).ending, solver::Ending::Won);

    struct Row {
        const char* program;
        Hint::Kind kind;
        int blockIndex;
    };
    const Row rows[] = {
        // One block wrong: after the turn at the water's edge (a turn back would still do) the Forward
        // walks into the water.
        {"F,F,TL,F,F", Hint::Kind::WrongBlock, 3},
        // Two blocks wrong: the turn still leaves a way back (turn again); the Forward after it
        // walks off the edge and is the first block after which nothing wins.
        {"F,TR,F,F,F", Hint::Kind::WrongBlock, 2},
        // A jump on flat floor is wrong at once, whatever follows.
        {"F,J,F,F", Hint::Kind::WrongBlock, 1},
        // Fine so far, too short.
        {"F,F", Hint::Kind::MissingBlocks, 2},
        {"", Hint::Kind::MissingBlocks, 0},
    };
    for (const Row& row : rows) {
        const solver::Program program = Main(row.program);
        const Hint hint = FindHint(stage, program, Unhurried());
        EXPECT_EQ(hint.kind, row.kind) << row.program;
        EXPECT_EQ(hint.blockIndex, row.blockIndex) << row.program;
        ASSERT_TRUE(hint.hasFitting) << row.program;
        // The block that fits, put in place of the wrong one, leaves a win reachable again: the
        // blocks before it and the fitting one are a good start.
        solver::Program start = program;
        start.main.resize(static_cast<size_t>(row.blockIndex));
        start.main.push_back(hint.fitting);
        const Hint after = FindHint(stage, start, Unhurried());
        EXPECT_TRUE(after.kind == Hint::Kind::MissingBlocks || after.kind == Hint::Kind::AlreadyWins)
            << row.program << " then " << FormatCommandNotation(solver::ToAnswers(start.main));
        if (row.kind == Hint::Kind::WrongBlock) {
            EXPECT_NE(hint.fitting, program.main[static_cast<size_t>(row.blockIndex)]) << row.program;
        }
    }
}

// A child who follows every hint: the Jump is wrong first, then the Forward off the edge; the
// blocks that fit them, then the one missing at the end, make a program that wins.
TEST(HintFinder, FollowingTheHintsOfATwoBlocksWrongProgramWins) {
    const solver::Stage stage = Corridor();
    solver::Program program = Main("F,J,F,TL,F");
    struct Step {
        Hint::Kind kind;
        int blockIndex;
    };
    const Step chain[] = {{Hint::Kind::WrongBlock, 1}, {Hint::Kind::WrongBlock, 4}, {Hint::Kind::MissingBlocks, 5}};
    for (const Step& step : chain) {
        const std::string shown = FormatCommandNotation(solver::ToAnswers(program.main));
        const Hint hint = FindHint(stage, program, Unhurried());
        ASSERT_EQ(hint.kind, step.kind) << shown;
        ASSERT_EQ(hint.blockIndex, step.blockIndex) << shown;
        ASSERT_TRUE(hint.hasFitting) << shown;
        const auto at = static_cast<size_t>(hint.blockIndex);
        if (at < program.main.size()) program.main[at] = hint.fitting;
        else program.main.push_back(hint.fitting);
    }
    EXPECT_EQ(FindHint(stage, program, Unhurried()).kind, Hint::Kind::AlreadyWins)
        << FormatCommandNotation(solver::ToAnswers(program.main));
    EXPECT_EQ(solver::Play(stage, program).ending, solver::Ending::Won);
}

TEST(HintFinder, ARightProgramNeedsNoHintAndAnUnwinnableStageSaysSo) {
    const solver::Stage stage = Corridor();
    const Hint right = FindHint(stage, Main("F,F,F,F"), Unhurried());
    EXPECT_EQ(right.kind, Hint::Kind::AlreadyWins);
    EXPECT_FALSE(right.hasFitting);

    // The goal is out of reach of the blocks the total limit allows.
    solver::Stage tight = stage;
    tight.mainLimit = 3;
    const Hint none = FindHint(tight, Main("F,F"), Unhurried());
    EXPECT_EQ(none.kind, Hint::Kind::NoneFound);
    EXPECT_EQ(none.blockIndex, -1);
}

}  // namespace
