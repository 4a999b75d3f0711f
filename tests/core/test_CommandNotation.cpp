/*
 * Checks the text notation for programs from both sides: ParseCommandNotation turns text into a
 * tree of AnswerJSON nodes, and FormatCommandNotation turns such a tree back into text. Blocks may
 * be closed by LP_end and IF_end or by brackets, and both spellings must give equal trees, while
 * the writer answers in the first spelling. A failed parse must report an exact message and column
 * and return no commands. The last two tests go through ProgramBuilder and CommandManager, so that
 * the tree read from built panels is held against the same notation.
 */
#include "core/ProgramBuilder.h"

#include "model/CommandNotation.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The engine is reset on both sides of a test because panels built by ProgramBuilder consist of
// engine objects, which would otherwise still be there for the next test.
class CommandNotationTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(CommandNotationTest, EveryCodeNamesItsBlock) {
    struct Case {
        const char* code;
        CommandActions command;
        int count;
        int condition;
    };
    // The two numbers are count and condition, and a block that has no such setting must carry 0.
    // An endless loop is stored as count 999, so LP_Linf reads back as 999 and not as a flag. The
    // conditions run from 1 to 4 in the order Cs, Cl, Cr, Cc.
    const std::vector<Case> cases{
        {"N", CommandActions::Up, 0, 0},           {"S", CommandActions::Down, 0, 0},
        {"W", CommandActions::Left, 0, 0},         {"E", CommandActions::Right, 0, 0},
        {"F", CommandActions::Forward, 0, 0},      {"TL", CommandActions::RotateLeft, 0, 0},
        {"TR", CommandActions::RotateRight, 0, 0}, {"C", CommandActions::Collect, 0, 0},
        {"J", CommandActions::Jump, 0, 0},         {"Stop", CommandActions::Stop, 0, 0},
        {"F1", CommandActions::FunctionOne, 0, 0}, {"F2", CommandActions::FunctionTwo, 0, 0},
        {"LP_L1()", CommandActions::Loop, 1, 0},   {"LP_L2()", CommandActions::Loop, 2, 0},
        {"LP_L3()", CommandActions::Loop, 3, 0},   {"LP_L4()", CommandActions::Loop, 4, 0},
        {"LP_L5()", CommandActions::Loop, 5, 0},   {"LP_Linf()", CommandActions::Loop, 999, 0},
        {"IF_Cs()", CommandActions::If, 0, 1},     {"IF_Cl()", CommandActions::If, 0, 2},
        {"IF_Cr()", CommandActions::If, 0, 3},     {"IF_Cc()", CommandActions::If, 0, 4},
    };
    for (const auto& c : cases) {
        CommandNotationResult r = ParseCommandNotation(c.code);
        ASSERT_TRUE(r.ok()) << c.code << ": " << r.error;
        // Fatal on purpose: the next line reads commands[0], which does not exist if the parse
        // gave an empty list.
        ASSERT_EQ(r.commands.size(), 1u) << c.code;
        EXPECT_EQ(r.commands[0], (AnswerJSON{0, 1, static_cast<int>(c.command), c.count, c.condition, {}})) << c.code;
    }
}

// Spaces around codes, commas and brackets carry no meaning, so the second text is padded to show
// that. Comparing the two trees is not enough, as both could be wrong in the same way, hence the
// comparison with a tree written out by hand.
TEST_F(CommandNotationTest, FlatClosersAndBracketsReadTheSameTree) {
    CommandNotationResult flat = ParseCommandNotation("F,TL,LP_L2,F,IF_Cl,J,C,IF_end,LP_end,IF_Cs,J,IF_end,F1");
    CommandNotationResult bracket = ParseCommandNotation(" F , TL,LP_L2( F ,IF_Cl(J,C)), IF_Cs(J),F1 ");
    ASSERT_TRUE(flat.ok()) << flat.error;
    ASSERT_TRUE(bracket.ok()) << bracket.error;
    EXPECT_EQ(flat.commands, bracket.commands);

    // Each node is id, order, action, count, condition, children. The order starts again at 1
    // inside each child list: the loop is number 3 at the top, its F is 1 and its if is 2, and
    // inside the if J is 1 and C is 2.
    const std::vector<AnswerJSON> expected{
        {0, 1, 7, 0, 0, {}},
        {0, 2, 5, 0, 0, {}},
        {0, 3, 10, 2, 0, {{0, 1, 7, 0, 0, {}}, {0, 2, 11, 0, 2, {{0, 1, 9, 0, 0, {}}, {0, 2, 8, 0, 0, {}}}}}},
        {0, 4, 11, 0, 1, {{0, 1, 9, 0, 0, {}}}},
        {0, 5, 14, 0, 0, {}},
    };
    EXPECT_EQ(flat.commands, expected);
}

TEST_F(CommandNotationTest, EmptyTextsAndEmptyBlocksAreAccepted) {
    for (const char* text : {"", "   ", "LP_L2,LP_end", "LP_L2()", "IF_Cc,IF_end,F"}) {
        CommandNotationResult r = ParseCommandNotation(text);
        EXPECT_TRUE(r.ok()) << text << ": " << r.error;
        // Columns in error reports start at 1, which leaves 0 free to mean that there is no error.
        EXPECT_EQ(r.errorColumn, 0);
    }
    EXPECT_TRUE(ParseCommandNotation("").commands.empty());
}

TEST_F(CommandNotationTest, FaultsSayWhatAndWhere) {
    struct Case {
        const char* text;
        const char* error;
        int column;
    };
    // Items are numbered through the whole text, across nesting, and columns start at 1. In
    // "LP_L2(F,)" the loop is item 1 and F is item 2 at column 7, so the gap after the comma is
    // item 3 at column 9. An unclosed block is reported where it opens, not where the text ends.
    const std::vector<Case> cases{
        {"F,XX", R"x(unknown code "XX" at item 2 (column 3))x", 3},
        {"F,f", R"x(unknown code "f" at item 2 (column 3))x", 3},
        {"LP_L6,LP_end", R"x(unknown code "LP_L6" at item 1 (column 1))x", 1},
        {"F TL", R"x(unknown code "F TL" at item 1 (column 1))x", 1},
        {"F,,TL", "missing code at item 2 (column 3)", 3},
        {"F,", "missing code at item 2 (column 3)", 3},
        {",F", "missing code at item 1 (column 1)", 1},
        {"LP_L2(,F)", "missing code at item 2 (column 7)", 7},
        {"LP_L2(F,)", "missing code at item 3 (column 9)", 9},
        {"F,LP_L2,F", R"x(loop "LP_L2" at item 2 (column 3) is not closed ("LP_end" missing))x", 3},
        {"IF_Cs,LP_L1,LP_end", R"x(if "IF_Cs" at item 1 (column 1) is not closed ("IF_end" missing))x", 1},
        {"F,IF_Cs(J", R"x(if "IF_Cs" at item 2 (column 3) is not closed (")" missing))x", 3},
        {"LP_L2(F,IF_Cl(J)", R"x(loop "LP_L2" at item 1 (column 1) is not closed (")" missing))x", 1},
        {"F,LP_end", R"x("LP_end" at item 2 (column 3) closes no loop)x", 3},
        {"IF_end", R"x("IF_end" at item 1 (column 1) closes no if)x", 1},
        {"LP_L2,F,IF_end", R"x("IF_end" at item 3 (column 9) does not match the loop "LP_L2" at item 1 (column 1))x", 9},
        {"LP_L2(F,LP_end)",
         R"x("LP_end" at item 3 (column 9) does not match the loop "LP_L2" at item 1 (column 1), opened with "(")x", 9},
        {"IF_Cr,F)", R"x(")" at column 8 does not match the if "IF_Cr" at item 1 (column 1))x", 8},
        {"F)", R"x(")" at column 2 closes no "(")x", 2},
        {"F(J)", R"x("(" at column 2 must follow a loop or if code)x", 2},
        {"LP_L2((F))", R"x("(" at column 7 must follow a loop or if code)x", 7},
        {"LP_L2(F)TL", R"x(missing "," before "TL" at item 3 (column 9))x", 9},
        {"LP_L1(LP_L2(IF_Cs(F)))", R"x(if "IF_Cs" at item 3 (column 13) would stand inside two loops or ifs)x", 13},
        {"IF_Cl,LP_L3,F,LP_L1,LP_end,LP_end,IF_end",
         R"x(loop "LP_L1" at item 4 (column 15) would stand inside two loops or ifs)x", 15},
    };
    for (const auto& c : cases) {
        CommandNotationResult r = ParseCommandNotation(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.errorColumn, c.column) << c.text;
        // A fault late in the text must not leave the commands read before it in the result, or a
        // caller could run half a program.
        EXPECT_TRUE(r.commands.empty()) << c.text;
    }
}

TEST_F(CommandNotationTest, WrittenProgramsReadBackToTheSameTree) {
    // Between them the texts hold nested blocks in both directions, the endless loop and empty
    // loops, which are the places where closers could be lost or put in the wrong order.
    for (const char* text : {"F,TL,LP_L2(F,C),IF_Cs(J),F1", "N,S,W,E,TR,Stop,F2,LP_Linf(IF_Cc(F,J),LP_L5())",
                             "IF_Cl(LP_L1(F),IF_Cr(C)),LP_L3(LP_L4(TL)),LP_L2()"}) {
        CommandNotationResult first = ParseCommandNotation(text);
        ASSERT_TRUE(first.ok()) << text << ": " << first.error;
        std::string written = FormatCommandNotation(first.commands);
        CommandNotationResult again = ParseCommandNotation(written);
        ASSERT_TRUE(again.ok()) << written << ": " << again.error;
        EXPECT_EQ(again.commands, first.commands) << written;
    }
    // Pins the spelling itself, which the round trip above would not notice: the writer uses
    // LP_end and IF_end even for text read with brackets, and the inner block is closed first.
    EXPECT_EQ(FormatCommandNotation(ParseCommandNotation("F,LP_L2(TL,IF_Cs(J)),F1").commands),
              "F,LP_L2,TL,IF_Cs,J,IF_end,LP_end,F1");
}

TEST_F(CommandNotationTest, WritingAPanelsAnswerLeavesOutFunctionBodiesAndNamesOddValues) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "F1,LP_L4(F2,J)");
    pb.Build(Panel::FunctionOne, "F,F");
    pb.Build(Panel::FunctionTwo, "C");
    // The calls F1 and F2 come out as plain codes although both function panels hold blocks, since
    // a call in the tree does not bring the function's body with it.
    EXPECT_EQ(FormatCommandNotation(pb.manager().CreateAnswer(pb.panel(Panel::MainPanel))),
              "F1,LP_L4,F2,J,LP_end");

    // Values the parser would not produce must still give readable text: loop count 7 is written
    // as LP_L1, condition 9 as IF_Cl, and the unknown action 42 as a question mark with its
    // number.
    std::vector<AnswerJSON> odd{{0, 1, 10, 7, 0, {}}, {0, 2, 11, 0, 9, {}}, {0, 3, 42, 0, 0, {}}};
    EXPECT_EQ(FormatCommandNotation(odd), "LP_L1,LP_end,IF_Cl,IF_end,?42");
}

TEST_F(CommandNotationTest, BuiltPanelsWriteTheProgramTheyWereBuiltFrom) {
    const char* text = "F,TL,LP_L2(F,C,IF_Cc(J)),IF_Cs(J,LP_Linf(N)),Stop";
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, text);
    EXPECT_EQ(pb.manager().CreateAnswer(pb.panel(Panel::MainPanel)), ParseCommandNotation(text).commands);
    // Build reports text that does not parse by throwing, here because the loop is never closed,
    // so a mistyped program cannot pass for an empty panel.
    EXPECT_THROW(pb.Build(Panel::FunctionOne, "F,LP_L2"), std::invalid_argument);
}

}  // namespace
