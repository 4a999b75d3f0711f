/*
 * Checks the JSON form of block programs in both directions. In most tests that write, a
 * ProgramBuilder turns a short program text into blocks on a panel, and its CommandManager walks
 * that panel into nested answer entries, compared either as exact text or field by field. The
 * reading tests feed JSON text to the FromJsonText functions, which give an empty optional for
 * text they cannot use as a form and fall back to defaults for bad members inside one. Attempts
 * gather in the manager's resultTrials, so the order of Build, save and reset calls matters there.
 */
#include "core/ProgramBuilder.h"

#include "model/CollaborationAnswerJson.h"
#include "model/ResultTrialsJSON.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AnswerJsonTest : public ::testing::Test {
protected:
    // Game objects are made through static calls into state shared by the whole process, so it is
    // cleared on both sides of a test; otherwise objects could carry over into the next one.
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
};

// The written form of a block without children.
std::string Leaf(int order, int actionId, int count = 0, int condition = 0) {
    // Expected texts are compared character by character, so the key order and the absence of
    // spaces here are part of the format. Leaf(2, 14) is also the form of a function call whose
    // body is left empty.
    return "{\"id\":0,\"order\":" + std::to_string(order) + ",\"actionId\":" + std::to_string(actionId) +
           ",\"count\":" + std::to_string(count) + ",\"condition\":" + std::to_string(condition) + ",\"child\":[]}";
}

TEST_F(AnswerJsonTest, ForwardThenLoopOfTwoHoldingForward) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "F,LP_L2(F)");
    // The loop is entry 2 of the main list, but the forward inside it has order 1 again: numbering
    // restarts in each child list. The loop's count of 2 comes from L2.
    EXPECT_EQ(pb.manager().GetAnswerJSON(Panel::MainPanel),
              R"({"answer":[{"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]},)"
              R"({"id":0,"order":2,"actionId":10,"count":2,"condition":0,"child":[)"
              R"({"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]}]}]})");
}

TEST_F(AnswerJsonTest, EmptyPanelsWriteAnEmptyAnswer) {
    ProgramBuilder pb;
    for (Panel panel : {Panel::MainPanel, Panel::FunctionOne, Panel::FunctionTwo})
        EXPECT_EQ(pb.manager().GetAnswerJSON(panel), R"({"answer":[]})");
    // A manager whose scene has set no panels writes the same.
    auto* bare = engine::GameObject::Create("Bare")->AddComponent<CommandManager>();
    EXPECT_EQ(bare->GetAnswerJSON(Panel::MainPanel), R"({"answer":[]})");
}

TEST_F(AnswerJsonTest, EveryKindOfBlockWithTheFunctionWrittenUnderEachCall) {
    ProgramBuilder pb;
    // N to E give ids 1 to 4, TL and TR 5 and 6, C 8, J 9 and Stop 12. Loops are 10, ifs 11, and
    // calls of the two functions 14 and 15. Cr becomes condition 3 and Cs condition 1, while Linf
    // is written as count 999.
    pb.Build(Panel::MainPanel, "N,S,W,E,TL,TR,C,J,Stop,LP_Linf(IF_Cr(F)),F1,IF_Cs(F1,F2),F1");
    pb.Build(Panel::FunctionOne, "TR,LP_L3(F)");
    pb.Build(Panel::FunctionTwo, "C");

    const std::string functionOne =
        Leaf(1, 6) + ",{\"id\":0,\"order\":2,\"actionId\":10,\"count\":3,\"condition\":0,\"child\":[" + Leaf(1, 7) +
        "]}";
    // A call is written like a container: the body of the called function becomes its child list,
    // while count and condition stay 0.
    auto call = [&](int order, int actionId, const std::string& body) {
        return "{\"id\":0,\"order\":" + std::to_string(order) + ",\"actionId\":" + std::to_string(actionId) +
               ",\"count\":0,\"condition\":0,\"child\":[" + body + "]}";
    };
    // Function one is called at main positions 11 and 13 and inside the if at 12, and its body is
    // written out in full each time. Inside that if the calls are numbered 1 and 2, whatever the
    // position of the if itself.
    const std::string expected =
        "{\"answer\":[" + Leaf(1, 1) + "," + Leaf(2, 2) + "," + Leaf(3, 3) + "," + Leaf(4, 4) + "," + Leaf(5, 5) +
        "," + Leaf(6, 6) + "," + Leaf(7, 8) + "," + Leaf(8, 9) + "," + Leaf(9, 12) +
        ",{\"id\":0,\"order\":10,\"actionId\":10,\"count\":999,\"condition\":0,\"child\":["
        "{\"id\":0,\"order\":1,\"actionId\":11,\"count\":0,\"condition\":3,\"child\":[" +
        Leaf(1, 7) + "]}]}," + call(11, 14, functionOne) +
        ",{\"id\":0,\"order\":12,\"actionId\":11,\"count\":0,\"condition\":1,\"child\":[" + call(1, 14, functionOne) +
        "," + call(2, 15, Leaf(1, 8)) + "]}," + call(13, 14, functionOne) + "]}";
    EXPECT_EQ(pb.manager().GetAnswerJSON(Panel::MainPanel), expected);

    // The function panels on their own.
    EXPECT_EQ(pb.manager().GetAnswerJSON(Panel::FunctionOne), "{\"answer\":[" + functionOne + "]}");
    EXPECT_EQ(pb.manager().GetAnswerJSON(Panel::FunctionTwo), "{\"answer\":[" + Leaf(1, 8) + "]}");
}

TEST_F(AnswerJsonTest, ThreeCallsWriteTheFunctionThreeTimes) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "F1,F1,F1");
    pb.Build(Panel::FunctionOne, "F,J");
    EntireAnswerJSON answer = pb.manager().GetAnswerJson(Panel::MainPanel);
    // The size must be asserted, not just expected, because the loop below indexes three entries
    // and would read past the end of a shorter list.
    ASSERT_EQ(answer.answer.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const AnswerJSON& entry = answer.answer[i];
        EXPECT_EQ(entry.order, i + 1);
        EXPECT_EQ(entry.GetCommandActions(), CommandActions::FunctionOne);
        ASSERT_EQ(entry.child.size(), 2u);
        EXPECT_EQ(entry.child[0].actionId, 7);
        EXPECT_EQ(entry.child[0].order, 1);
        EXPECT_EQ(entry.child[1].actionId, 9);
        EXPECT_EQ(entry.child[1].order, 2);
    }
}

TEST_F(AnswerJsonTest, AFunctionThatCallsItselfIsWrittenOnceNotForEver) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "F1");
    pb.Build(Panel::FunctionOne, "F,F1,F2");
    // The two functions call each other, so the guard must cover each function still being
    // written, not just the innermost one. The F1 inside function two therefore stays as an entry,
    // Leaf(2, 14), with no children.
    pb.Build(Panel::FunctionTwo, "J,F1");
    // main F1 -> [F, F1 (already being written: empty), F2 -> [J, F1 (empty)]]
    const std::string functionTwo = Leaf(1, 9) + "," + Leaf(2, 14);
    const std::string functionOne = Leaf(1, 7) + "," + Leaf(2, 14) +
                                    ",{\"id\":0,\"order\":3,\"actionId\":15,\"count\":0,\"condition\":0,\"child\":[" +
                                    functionTwo + "]}";
    EXPECT_EQ(pb.manager().GetAnswerJSON(Panel::MainPanel),
              "{\"answer\":[{\"id\":0,\"order\":1,\"actionId\":14,\"count\":0,\"condition\":0,\"child\":[" +
                  functionOne + "]}]}");
    // Writing starts from function one's own panel here, with no call around it. The inner F1 is
    // still empty, so the panel being written counts as already open; otherwise its body would
    // appear one extra time.
    EXPECT_EQ(pb.manager().GetAnswerJSON(Panel::FunctionOne), "{\"answer\":[" + functionOne + "]}");
}

TEST_F(AnswerJsonTest, LoopAndIfSettingsAreReadBackAsTheGameUsesThem) {
    struct Case {
        const char* text;
        LoopTypeEnum loop;
        IfTypeEnum condition;
    };
    // A count with no matching loop type, such as 7, 0 or -3, reads as a loop of one, and the
    // unknown condition 5 reads as CanGoLeft. An empty object takes both fallbacks. The stored
    // numbers are not checked here, only what the getters make of them.
    const std::vector<Case> cases{
        {R"({"count":999,"condition":4})", LoopTypeEnum::LoopCountInfinity, IfTypeEnum::CantGoForward},
        {R"({"count":7,"condition":0})", LoopTypeEnum::LoopCountOne, IfTypeEnum::CanGoLeft},
        {R"({"count":5,"condition":1})", LoopTypeEnum::LoopCountFive, IfTypeEnum::GoodCrystal},
        {R"({"count":0,"condition":5})", LoopTypeEnum::LoopCountOne, IfTypeEnum::CanGoLeft},
        {R"({"count":-3,"condition":3})", LoopTypeEnum::LoopCountOne, IfTypeEnum::CanGoRight},
        {R"({})", LoopTypeEnum::LoopCountOne, IfTypeEnum::CanGoLeft},
    };
    for (const auto& c : cases) {
        auto entry = nlohmann::ordered_json::parse(c.text).get<AnswerJSON>();
        EXPECT_EQ(entry.GetLoopTypeEnum(), c.loop) << c.text;
        EXPECT_EQ(entry.GetIfTypeEnum(), c.condition) << c.text;
    }

    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "LP_Linf(F)");
    // The comma after 999 is part of the search, so a longer number that merely starts with 999
    // would not match.
    EXPECT_NE(pb.manager().GetAnswerJSON(Panel::MainPanel).find("\"actionId\":10,\"count\":999,"), std::string::npos);

    AnswerJSON entry;
    entry.SetActionId(CommandActions::Jump);
    EXPECT_EQ(entry.actionId, 9);
    EXPECT_EQ(entry.GetCommandActions(), CommandActions::Jump);
}

TEST_F(AnswerJsonTest, ReadingIsLenientAboutMissingAndWrongValues) {
    // The string "2" is not converted, so order stays 0; 7.9 is cut to 7; an object given as child
    // reads as no children. The bare 17 still takes a place in the list as a default block, which
    // keeps the entries after it at their positions, and 99999999999 is limited to the largest
    // int.
    auto parsed = EntireAnswerJSON::FromJsonText(
        R"({"answer":[{"order":"2","actionId":7.9,"child":{}},{"actionId":10,"count":3,"child":[{"actionId":5}]},)"
        R"(17,{"actionId":99999999999}]})");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->answer.size(), 4u);
    EXPECT_EQ(parsed->answer[0], (AnswerJSON{0, 0, 7, 0, 0, {}}));
    EXPECT_EQ(parsed->answer[1], (AnswerJSON{0, 0, 10, 3, 0, {AnswerJSON{0, 0, 5, 0, 0, {}}}}));
    EXPECT_EQ(parsed->answer[2], AnswerJSON{});
    EXPECT_EQ(parsed->answer[3].actionId, 2147483647);

    EXPECT_EQ(EntireAnswerJSON::FromJsonText(R"({})")->answer.size(), 0u);
    EXPECT_EQ(EntireAnswerJSON::FromJsonText(R"({"answer":"F"})")->answer.size(), 0u);
    // A missing or wrongly typed answer list still gives a form, only an empty one. A root that is
    // not an object, or text that does not parse, gives no value at all, so callers can tell the
    // two apart.
    EXPECT_FALSE(EntireAnswerJSON::FromJsonText("[]").has_value());
    EXPECT_FALSE(EntireAnswerJSON::FromJsonText("{\"answer\":[").has_value());
    EXPECT_FALSE(EntireAnswerJSON::FromJsonText("").has_value());
    EXPECT_FALSE(ResultTrialsJSON::FromJsonText("null").has_value());
    EXPECT_FALSE(CollaborationAnswerJson::FromJsonText("12").has_value());
}

TEST_F(AnswerJsonTest, AHugelyNestedTextIsReadWithoutExhaustingTheStack) {
    // Each block opens an object and a list, so the text nests about 60000 levels deep. Reading
    // must succeed and cut the tree at kMaxAnswerDepth instead of rejecting the text.
    const int depth = 30000;
    std::string text = "{\"answer\":[";
    for (int i = 0; i < depth; ++i) text += "{\"actionId\":10,\"child\":[";
    for (int i = 0; i < depth; ++i) text += "]}";
    text += "]}";
    auto parsed = EntireAnswerJSON::FromJsonText(text);
    ASSERT_TRUE(parsed.has_value());
    int levels = 0;
    // Follows the first child with a loop rather than recursion, so the check itself needs no
    // stack. It counts lists that hold a block and stops at the first empty one.
    for (const std::vector<AnswerJSON>* list = &parsed->answer; !list->empty(); list = &list->front().child) ++levels;
    EXPECT_EQ(levels, kMaxAnswerDepth);
}

// A deeply nested member followed by others: the parser used to copy it (recursively) when the
// object grew, and exhausted the stack. The deep member is dropped; everything else reads.
TEST_F(AnswerJsonTest, ADeeplyNestedMemberIsDroppedAndTheRestOfTheFormReads) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string block = R"({"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]})";

    // The deep member comes before the answer, so the block is found only if reading picks up
    // again at the right place after the nested text.
    auto answer = EntireAnswerJSON::FromJsonText(R"({"junk":)" + deep + R"(,"answer":[)" + block + "]}");
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->answer.size(), 1u);
    EXPECT_EQ(answer->answer[0].actionId, 7);

    // Here the deep member sits inside a list entry, between two keys that are read, so both amsID
    // before it and answers after it must survive.
    auto collab = CollaborationAnswerJson::FromJsonText(R"({"playerCommands":[{"amsID":3,"junk":)" + deep +
                                                        R"(,"answers":[)" + block + "]}]}");
    ASSERT_TRUE(collab.has_value());
    ASSERT_EQ(collab->playerCommands.size(), 1u);
    EXPECT_EQ(collab->playerCommands[0].amsID, 3);
    EXPECT_EQ(collab->playerCommands[0].answers.size(), 1u);

    // This time the nesting is under a key that the form does read. The outer list is kept with
    // its single entry, and the members after it must still land in the same attempt.
    auto trials = ResultTrialsJSON::FromJsonText(R"({"trialsList":[{"answer":)" + deep +
                                                 R"(,"starCollected":2,"order":1}],"more":1})");
    ASSERT_TRUE(trials.has_value());
    ASSERT_EQ(trials->trialsList.size(), 1u);
    // The array's one entry is an array, not a block: read leniently as an empty block.
    ASSERT_EQ(trials->trialsList[0].answer.size(), 1u);
    EXPECT_EQ(trials->trialsList[0].answer[0], AnswerJSON{});
    EXPECT_EQ(trials->trialsList[0].starCollected, 2);

    // Every level a form reads is kept: collaborative moves nested kMaxAnswerDepth lists deep.
    std::string nestedMoves;
    // Three blocks more than the limit, so a result of exactly kMaxAnswerDepth shows where the cut
    // falls. The playerCommands and answers wrappers around the moves must not use up any of those
    // levels.
    for (int i = 0; i < kMaxAnswerDepth + 3; ++i) nestedMoves += R"({"actionId":10,"child":[)";
    for (int i = 0; i < kMaxAnswerDepth + 3; ++i) nestedMoves += "]}";
    auto nestedCollab = CollaborationAnswerJson::FromJsonText(R"({"playerCommands":[{"answers":[)" + nestedMoves +
                                                              R"(]}],"after":1})");
    ASSERT_TRUE(nestedCollab.has_value());
    int levels = 0;
    for (const auto* list = &nestedCollab->playerCommands.at(0).answers; !list->empty(); list = &list->front().child)
        ++levels;
    EXPECT_EQ(levels, kMaxAnswerDepth);
}

TEST_F(AnswerJsonTest, AttemptsRecordTheMainPanelAsItWasWithTheirScore) {
    ProgramBuilder pb;
    CommandManager& m = pb.manager();
    pb.Build(Panel::MainPanel, "F");
    m.SaveCommandToList(TrialScore{0, 1, 1500});
    // Build adds to the panel instead of replacing it, so the second attempt holds the forward as
    // order 1 and the loop as order 2. The first attempt must still show only the forward, which
    // means saving takes a copy of the program as it stood.
    pb.Build(Panel::MainPanel, "LP_L2(J)");
    m.SaveCommandToList(TrialScore{2, 3, 4250});

    // The score values are stars, collectables and time, in that sequence. The attempt's own order
    // is not passed in; it is given on saving, as 1 and then 2.
    EXPECT_EQ(m.GetEntireGameResult().ToJsonText(),
              R"({"trialsList":[{"answer":[{"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]}],)"
              R"("starCollected":0,"collectablesCollected":1,"timeSpend":1500,"order":1},)"
              R"({"answer":[{"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]},)"
              R"({"id":0,"order":2,"actionId":10,"count":2,"condition":0,"child":[)"
              R"({"id":0,"order":1,"actionId":9,"count":0,"condition":0,"child":[]}]}],)"
              R"("starCollected":2,"collectablesCollected":3,"timeSpend":4250,"order":2}]})");

    // The text reads back to the same attempts.
    auto back = ResultTrialsJSON::FromJsonText(m.resultTrials.ToJsonText());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m.resultTrials);

    m.ResetResultTrials();
    EXPECT_EQ(m.resultTrials.ToJsonText(), R"({"trialsList":[]})");
    m.SaveCommandToList(TrialScore{});
    // After a reset the attempt numbers start again at 1 instead of going on to 3.
    EXPECT_EQ(m.resultTrials.trialsList.at(0).order, 1);
}

TEST_F(AnswerJsonTest, MostStarsOfAnyAttempt) {
    ResultTrialsJSON trials;
    EXPECT_EQ(trials.GetMaxStarCollected(), 0);
    // The best attempt is followed by a worse one, so returning the last attempt's stars would
    // give 0 instead of 2. With no attempts the answer is 0.
    for (int stars : {0, 0, 2, 0}) trials.trialsList.push_back(ResultTrialJSON{{}, stars, 0, 0, 0});
    EXPECT_EQ(trials.GetMaxStarCollected(), 2);
    trials.trialsList.push_back(ResultTrialJSON{{}, 3, 0, 0, 0});
    EXPECT_EQ(trials.GetMaxStarCollected(), 3);
    trials.Clear();
    EXPECT_TRUE(trials.trialsList.empty());
    EXPECT_EQ(trials.GetMaxStarCollected(), 0);
}

TEST_F(AnswerJsonTest, CollaborationProgramIsWrittenAndReadInDeclaredOrder) {
    CollaborationAnswerJson shared;
    AnswerJSON forward;
    forward.order = 1;
    forward.SetActionId(CommandActions::Forward);
    AnswerJSON turn;
    turn.order = 2;
    turn.SetActionId(CommandActions::RotateRight);
    shared.playerCommands.push_back({1201, {forward, turn}});
    // A player without moves is still written, with an empty answers list, rather than left out.
    shared.playerCommands.push_back({1202, {}});
    const std::string text =
        R"({"playerCommands":[{"amsID":1201,"answers":[{"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]},)"
        R"({"id":0,"order":2,"actionId":6,"count":0,"condition":0,"child":[]}]},{"amsID":1202,"answers":[]}]})";
    EXPECT_EQ(shared.ToJsonText(), text);
    // Comparing the optional directly with the value also covers a failed read, since an empty
    // optional never equals a value.
    EXPECT_EQ(CollaborationAnswerJson::FromJsonText(text), shared);

    // As a server may send it: keys in another order, some missing.
    auto loose = CollaborationAnswerJson::FromJsonText(
        R"({"playerCommands":[{"answers":[{"actionId":1},{"actionId":4,"order":2}],"amsID":7},{"amsID":8}]})");
    ASSERT_TRUE(loose.has_value());
    ASSERT_EQ(loose->playerCommands.size(), 2u);
    EXPECT_EQ(loose->playerCommands[0].amsID, 7);
    ASSERT_EQ(loose->playerCommands[0].answers.size(), 2u);
    // Ids 1 and 4 are the directions Up and Right, distinct from Forward (7) and RotateRight (6)
    // used above.
    EXPECT_EQ(loose->playerCommands[0].answers[0].GetCommandActions(), CommandActions::Up);
    EXPECT_EQ(loose->playerCommands[0].answers[1].GetCommandActions(), CommandActions::Right);
    EXPECT_TRUE(loose->playerCommands[1].answers.empty());
    EXPECT_TRUE(CollaborationAnswerJson::FromJsonText("{}")->playerCommands.empty());
}

}  // namespace
