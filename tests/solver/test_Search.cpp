// The search finds the shortest programs of the content stages, and what it prints plays as it says.
#include "model/CommandNotation.h"
#include "solver/Interpreter.h"
#include "solver/Search.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

solver::Stage Load(const std::string& name) {
    std::ifstream in(testsupport::SourceDir() / "content" / name);
    std::stringstream text;
    text << in.rdbuf();
    return solver::Stage::FromText(text.str(), name);
}

TEST(Search, FindsTheShortestProgramsOfContentStages) {
    struct Row {
        const char* stage;
        int blocks;
    };
    for (Row row : {Row{"stage_01_first_steps.json", 5}, Row{"stage_03_up_the_steps.json", 4},
                    Row{"stage_06_helper_functions.json", 5}, Row{"stage_08_two_friends.json", 3}}) {
        solver::Stage stage = Load(row.stage);
        solver::SearchResult result = solver::Solve(stage);
        ASSERT_TRUE(result.found) << row.stage << ": " << result.reason;
        EXPECT_TRUE(result.complete) << row.stage;
        EXPECT_EQ(result.blocks, row.blocks) << row.stage;
        // The program wins with three stars on every filling of the boxes.
        for (const auto& filling : solver::AllBoxFillings(stage)) {
            solver::PlayOptions options;
            options.boxFilling = filling;
            solver::PlayOutcome o = solver::Play(stage, solver::WithPreset(stage, result.program), options);
            EXPECT_EQ(o.ending, solver::Ending::Won) << row.stage;
            EXPECT_EQ(o.stars, 3) << row.stage;
        }
    }
}

// Stage 5's preset loop holds an empty If: the program that wins fills it.
TEST(Search, FillsTheEmptyBodiesOfPresetBlocks) {
    solver::Stage stage = Load("stage_05_mystery_boxes.json");
    solver::SearchResult result = solver::Solve(stage);
    ASSERT_TRUE(result.found) << result.reason;
    EXPECT_TRUE(result.fillsPreset);
    EXPECT_EQ(FormatCommandNotation(solver::ToAnswers(result.program.main)), "LP_L3,F,IF_Cs,C,IF_end,F,LP_end");
    EXPECT_EQ(result.blocks, 5);
    for (const auto& filling : solver::AllBoxFillings(stage)) {
        solver::PlayOptions options;
        options.boxFilling = filling;
        solver::PlayOutcome o = solver::Play(stage, result.program, options);
        EXPECT_EQ(o.ending, solver::Ending::Won);
        EXPECT_EQ(o.stars, 3);
    }
}

}  // namespace
