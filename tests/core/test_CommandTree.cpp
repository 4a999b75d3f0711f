/*
 * Checks what CommandManager works out from the tree of blocks in the main and function panels:
 * totals, loop and if tallies, call counts, pre-order positions and the JSON answer.
 * ProgramBuilder fills the panels from notation text, appending to what a panel already holds, and
 * the manager then walks the engine objects. The panel counters live in the manager and change
 * when a recount is asked for, so tests recount after building. The other tests cover the blocks
 * themselves: how copies repoint their references, and how locks, settings, palette limits and
 * label keys behave.
 */
#include "core/ProgramBuilder.h"

#include "editor/ActionBlocks.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::GameObject;

namespace {

// Blocks, panels and the manager are engine objects, so each test begins and ends with an empty
// engine; one test relies on this by expecting CommandManager::instance to be null at its start.
class CommandTreeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
};

// F=0, LP=1, TL=2, IF_Cs=3, J=4, C=5, F=6, IF_Cr=7, N=8, S=9 in pre-order.
constexpr const char* kNested = "F,LP_L2(TL,IF_Cs(J,C),F),IF_Cr(N),S";

TEST_F(CommandTreeTest, CountsEveryBlockOnceIncludingEverythingInsideLoopsAndIfs) {
    struct Case {
        const char* program;
        int count;
    };
    // A loop or if counts as one block plus all it holds. For "F,TL,LP_L2(F,C),IF_Cs(J),F1" that
    // is F, TL, the loop, F, C, the if, J and F1, which makes 8. An empty loop still counts as 1.
    const std::vector<Case> cases{
        {"", 0},
        {"F", 1},
        {"LP_L2(F,F)", 3},
        {"LP_L2()", 1},
        {"F,TL,LP_L2(F,C),IF_Cs(J),F1", 8},
        {kNested, 10},
        {"LP_L3(LP_L2(F,TR),IF_Cc(J,Stop)),C", 8},
    };
    for (const auto& c : cases) {
        // Build adds to a panel instead of replacing its content, so each case needs a fresh
        // engine and builder.
        engine::Engine::Reset();
        ProgramBuilder pb;
        pb.Build(Panel::MainPanel, c.program);
        EXPECT_EQ(CommandManager::CountCommands(pb.panel(Panel::MainPanel)), c.count) << c.program;
    }
}

TEST_F(CommandTreeTest, EachPanelKeepsItsOwnCounterAndCallsDoNotCountTheFunction) {
    ProgramBuilder pb;
    // The main panel comes to 5: F1, the loop, the F1 and F2 inside it, and F. If a call pulled in
    // its function's blocks the total would be far higher.
    pb.Build(Panel::MainPanel, "F1,LP_L2(F1,F2),F");
    pb.Build(Panel::FunctionOne, "F,F,LP_L3(TL)");
    pb.Build(Panel::FunctionTwo, "J");
    CommandManager& m = pb.manager();

    m.RecountAllPanels();
    EXPECT_EQ(m.entireListCommandCount, 5);
    EXPECT_EQ(m.functionOneCommandCount, 4);
    EXPECT_EQ(m.functionTwoCommandCount, 1);

    // Recounting one panel touches only its counter.
    pb.Build(Panel::FunctionTwo, "C,C");
    // The panel still holds J from the first build, so adding two C blocks makes 3 and not 2.
    EXPECT_EQ(m.RecountPanel(pb.panel(Panel::FunctionTwo)), 3);
    EXPECT_EQ(m.functionTwoCommandCount, 3);
    EXPECT_EQ(m.entireListCommandCount, 5);
    EXPECT_EQ(m.functionOneCommandCount, 4);
}

TEST_F(CommandTreeTest, ObjectsThatAreNotBlocksAreNotPartOfTheProgram) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "F,LP_L2(TL)");
    // Panels and child containers also hold markers and decorations.
    GameObject::Create("FirstBarLine", pb.panel(Panel::MainPanel));
    // Blocks inside a loop are not direct children of the loop's object; GetChildList returns the
    // object that holds them, so the stray object has to go there to lie among them.
    GameObject* inner = CommandManager::GetChildList(pb.BlockAt(Panel::MainPanel, {1}));
    GameObject::Create("BottomCollider", inner);
    pb.Build(Panel::MainPanel, "J");

    // Expected are F, the loop, TL and J, with the two stray objects left out. J therefore stands
    // at position 3, and the answer has 3 top-level entries because TL is listed under the loop.
    EXPECT_EQ(CommandManager::CountCommands(pb.panel(Panel::MainPanel)), 4);
    EXPECT_EQ(pb.manager().GetCurrentPositionInPanel(pb.BlockAt(Panel::MainPanel, {2})), 3);
    EXPECT_EQ(pb.manager().GetAnswerJson(Panel::MainPanel).answer.size(), 3u);
}

TEST_F(CommandTreeTest, LoopConditionListCountsLoopsOfTheMainPanelAtAnyDepth) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "LP_L2(F,LP_Linf(F)),IF_Cs(LP_L2(J)),LP_L5(),F1");
    pb.Build(Panel::FunctionOne, "LP_L3(F),LP_L2(F)");  // function panels are not walked
    CommandManager& m = pb.manager();

    const auto& loops = m.GetLoopConditionList();
    ASSERT_EQ(loops.size(), 6u);
    // All six possible counts have an entry even when unused, so 1, 3 and 4 are present with 0.
    // Count 2 gets its 2 from the loop at the top and the one inside the if; the 3 and the second
    // 2 of function one are left out.
    const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 2}, {3, 0}, {4, 0}, {5, 1}, {999, 1}};
    for (auto [count, blocks] : expected) {
        const LoopConditionJson& entry = loops.at(static_cast<LoopTypeEnum>(count));
        EXPECT_EQ(entry.loopCount, count);
        EXPECT_EQ(entry.loopCommandCount, blocks) << "loop count " << count;
    }

    // Asking again starts from zero; a count that is no loop count is read as a single pass.
    ProgramBuilder::BlockAt(pb.panel(Panel::MainPanel), {2})->GetComponent<LoopActionBlock>()->loopCount = 7;
    m.GetLoopConditionList();
    EXPECT_EQ(m.loopConditionDict.at(LoopTypeEnum::LoopCountTwo).loopCommandCount, 2);
    EXPECT_EQ(m.loopConditionDict.at(LoopTypeEnum::LoopCountFive).loopCommandCount, 0);
    EXPECT_EQ(m.loopConditionDict.at(LoopTypeEnum::LoopCountOne).loopCommandCount, 1);
}

TEST_F(CommandTreeTest, IfConditionListCountsIfsOfTheMainPanelAtAnyDepth) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "IF_Cl(IF_Cl(F)),LP_L2(IF_Cc(J),IF_Cs()),F2");
    pb.Build(Panel::FunctionTwo, "IF_Cr(F)");
    CommandManager& m = pb.manager();

    const auto& ifs = m.GetIfConditionList();
    ASSERT_EQ(ifs.size(), 4u);
    // Condition 2 is counted twice, once for the outer if and once for the same condition nested
    // in it. Condition 3 occurs in function two alone, so its entry stays 0.
    const std::vector<std::pair<int, int>> expected{{1, 1}, {2, 2}, {3, 0}, {4, 1}};
    for (auto [condition, blocks] : expected) {
        const IfConditionJson& entry = ifs.at(static_cast<IfTypeEnum>(condition));
        EXPECT_EQ(entry.ifConditionId, condition);
        EXPECT_EQ(entry.ifCommandCount, blocks) << "condition " << condition;
    }
    // A second request must rebuild the tally; adding to the old one would give 4.
    m.GetIfConditionList();
    EXPECT_EQ(m.ifConditionDict.at(IfTypeEnum::CanGoLeft).ifCommandCount, 2);
}

TEST_F(CommandTreeTest, FunctionCallCountsLookAtTheMainPanelOnlyButAtEveryDepth) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "F1,LP_L2(F1,IF_Cs(F1,F2)),IF_Cr(F2),F");
    pb.Build(Panel::FunctionOne, "F2,F2");  // a broken preset; the count must not look here
    pb.Build(Panel::FunctionTwo, "F1");
    CommandManager& m = pb.manager();

    // The three F1 calls stand at the top, inside the loop, and inside the if in that loop. Each
    // getter both returns its number and stores it in the matching field, so the two must agree.
    EXPECT_EQ(m.GetFunctionOneCount(), 3);
    EXPECT_EQ(m.functionOneCount, 3);
    EXPECT_EQ(m.GetFunctionTwoCount(), 2);
    EXPECT_EQ(m.functionTwoCount, 2);
}

// Positions start at 0 and follow reading order, a container coming before its content.
// TraverseThroughParent counts from 1 instead, so its count is one more than the position for the
// same start.
TEST_F(CommandTreeTest, PositionInPanelIsThePreOrderIndexOfTheMainPanel) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, kNested);
    CommandManager& m = pb.manager();
    struct Case {
        std::vector<int> path;
        int position;
    };
    const std::vector<Case> cases{
        {{0}, 0}, {{1}, 1}, {{1, 0}, 2}, {{1, 1}, 3}, {{1, 1, 0}, 4},
        {{1, 1, 1}, 5}, {{1, 2}, 6}, {{2}, 7}, {{2, 0}, 8}, {{3}, 9},
    };
    for (const auto& c : cases) {
        GameObject* block = ProgramBuilder::BlockAt(pb.panel(Panel::MainPanel), c.path);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(m.GetCurrentPositionInPanel(block), c.position) << "expected position " << c.position;
        EXPECT_TRUE(m.TraverseThroughParent(block, pb.panel(Panel::MainPanel)).isFound);
    }

    // A block in a function panel is not found: the count runs over the whole main panel.
    pb.Build(Panel::FunctionOne, "F");
    GameObject* elsewhere = pb.BlockAt(Panel::FunctionOne, {0});
    // A missed search has counted all 10 blocks, and 10 - 1 gives 9, the same position as the last
    // block S. The position alone cannot tell the two cases apart; isFound from
    // TraverseThroughParent can.
    EXPECT_EQ(m.GetCurrentPositionInPanel(elsewhere), 9);
    TraverseReturn miss = m.TraverseThroughParent(elsewhere, pb.panel(Panel::MainPanel));
    EXPECT_FALSE(miss.isFound);
    EXPECT_EQ(miss.count, 10);

    // Searching from a Loop's list counts from that list.
    GameObject* loopList = CommandManager::GetChildList(pb.BlockAt(Panel::MainPanel, {1}));
    // Counted from the loop's own list: TL 1, the if 2, J 3, C 4, F 5. The same F has position 6
    // in the whole panel.
    TraverseReturn inLoop = m.TraverseThroughParent(pb.BlockAt(Panel::MainPanel, {1, 2}), loopList);
    EXPECT_TRUE(inLoop.isFound);
    EXPECT_EQ(inLoop.count, 5);
}

TEST_F(CommandTreeTest, PositionEdgesFirstBlockFirstChildAndEmptyPanel) {
    ProgramBuilder pb;
    CommandManager& m = pb.manager();
    pb.Build(Panel::FunctionTwo, "F");
    // With an empty main panel nothing is counted, and 0 - 1 gives -1. Passing no block at all
    // gives the same answer here.
    EXPECT_EQ(m.GetCurrentPositionInPanel(pb.BlockAt(Panel::FunctionTwo, {0})), -1);
    EXPECT_EQ(m.GetCurrentPositionInPanel(nullptr), -1);

    pb.Build(Panel::MainPanel, "LP_L2(F,TL),J");
    // Guards the two places where an off-by-one would show first: the very first block is 0, and
    // the first child comes directly after its container at 1.
    EXPECT_EQ(m.GetCurrentPositionInPanel(pb.BlockAt(Panel::MainPanel, {0})), 0);
    EXPECT_EQ(m.GetCurrentPositionInPanel(pb.BlockAt(Panel::MainPanel, {0, 0})), 1);
}

TEST_F(CommandTreeTest, OpenPanelAsTelemetryNumbersIt) {
    ProgramBuilder pb;
    CommandManager& m = pb.manager();
    EXPECT_EQ(m.GetCurrentPanelInMicroBehaviorEquivalent(), 1);
    m.currentMainPanel = m.functionOne;
    EXPECT_EQ(m.GetCurrentPanelInMicroBehaviorEquivalent(), 2);
    m.currentMainPanel = m.functionTwo;
    EXPECT_EQ(m.GetCurrentPanelInMicroBehaviorEquivalent(), 3);
    // With no panel open the manager answers 1, the number of the main panel, rather than failing
    // on the empty reference.
    m.currentMainPanel.reset();
    EXPECT_EQ(m.GetCurrentPanelInMicroBehaviorEquivalent(), 1);
}

TEST_F(CommandTreeTest, InstanceLivesAsLongAsTheManager) {
    EXPECT_EQ(CommandManager::instance, nullptr);
    ProgramBuilder pb;
    EXPECT_EQ(CommandManager::instance, &pb.manager());
    // The static instance must not outlive its object, so after the destroy and one frame it has
    // to be null again.
    GameObject::Destroy(pb.manager().gameObject());
    engine::Engine::RunFrames(1);
    EXPECT_EQ(CommandManager::instance, nullptr);
}

// The level depends on how many loops and ifs enclose the block, not on which kind they are. The
// if inside the loop is itself at level one, and its J is at level two.
TEST_F(CommandTreeTest, BlocksKnowHowDeepTheyStand) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "F,LP_L2(TL,IF_Cs(J))");
    EXPECT_EQ(pb.BlockAt(Panel::MainPanel, {0})->GetComponent<ActionBlocksAnswer>()->GetBlockParent(),
              BlockParent::RootParent);
    EXPECT_EQ(pb.BlockAt(Panel::MainPanel, {1})->GetComponent<ActionBlocksAnswer>()->GetBlockParent(),
              BlockParent::RootParent);
    EXPECT_EQ(pb.BlockAt(Panel::MainPanel, {1, 0})->GetComponent<ActionBlocksAnswer>()->GetBlockParent(),
              BlockParent::OneLoopOrIf);
    EXPECT_EQ(pb.BlockAt(Panel::MainPanel, {1, 1})->GetComponent<ActionBlocksAnswer>()->GetBlockParent(),
              BlockParent::OneLoopOrIf);
    EXPECT_EQ(pb.BlockAt(Panel::MainPanel, {1, 1, 0})->GetComponent<ActionBlocksAnswer>()->GetBlockParent(),
              BlockParent::TwoLoopOrIf);
}

TEST_F(CommandTreeTest, CopiedLoopBlockPointsIntoItsCopyAndKeepsItsSettings) {
    ProgramBuilder pb;
    pb.Build(Panel::MainPanel, "LP_L4(F,IF_Cc(J))");
    GameObject* original = pb.BlockAt(Panel::MainPanel, {0});
    // Locked before copying, so that the copy shows whether the block's settings come along with
    // its structure.
    original->GetComponent<ActionBlocksAnswer>()->UpdateIsLocked(true);
    GameObject* copy = GameObject::Instantiate(original, pb.panel(Panel::MainPanel));

    auto* loop = copy->GetComponent<LoopActionBlock>();
    auto* answer = copy->GetComponent<ActionBlocksAnswer>();
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(loop->loopCount, 4);
    EXPECT_TRUE(answer->isLocked);
    // The list of child blocks sits two levels below the block, with loopItems between them. A
    // plain copy of the pointer would still lead into the original, and blocks dropped into the
    // copy would land there.
    EXPECT_EQ(loop->loopChildParent->parent()->parent(), copy);
    EXPECT_NE(loop->loopChildParent.get(), original->GetComponent<LoopActionBlock>()->loopChildParent.get());
    EXPECT_EQ(loop->loopItems.get(), loop->loopChildParent->parent());
    EXPECT_EQ(answer->tubeLock->parent()->parent(), copy);

    // The copy's inner If points into the copy as well.
    GameObject* innerIf = ProgramBuilder::BlockAt(pb.panel(Panel::MainPanel), {1, 1});
    ASSERT_NE(innerIf, nullptr);
    EXPECT_EQ(CommandManager::GetChildList(innerIf)->parent()->parent(), innerIf);
    // Loop, F, if and J make 4 for each of the two blocks, so 8 while both stand in the panel and
    // 4 once the original is destroyed.
    EXPECT_EQ(CommandManager::CountCommands(pb.panel(Panel::MainPanel)), 8);

    // The copy stands on its own once the original is gone.
    GameObject::Destroy(original);
    EXPECT_EQ(CommandManager::CountCommands(pb.panel(Panel::MainPanel)), 4);
    // The whole JSON is compared, field order included. It also shows that count 4 and condition 4
    // survived the copy, and that the remaining loop is numbered 1 now that it is the first block.
    EXPECT_EQ(pb.manager().GetAnswerJSON(Panel::MainPanel),
              R"({"answer":[{"id":0,"order":1,"actionId":10,"count":4,"condition":0,"child":[)"
              R"({"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]},)"
              R"({"id":0,"order":2,"actionId":11,"count":0,"condition":4,"child":[)"
              R"({"id":0,"order":1,"actionId":9,"count":0,"condition":0,"child":[]}]}]}]})");
}

TEST_F(CommandTreeTest, CopiedIfBlockRemapsItsConditionButtons) {
    ProgramBuilder pb;
    GameObject* model = pb.Model(CommandActions::If);
    auto* test = model->GetComponent<IfActionBlock>();
    GameObject* list = GameObject::Create("IfConditionList", model);
    // The buttons are added to the model before MakeBlock is called, so the block made from it has
    // to find its own four buttons and container instead of those of the model.
    for (int i = 0; i < 4; ++i) test->conditionsObject.emplace_back(GameObject::Create("Condition", list));
    test->ifButtonsContainer = list;

    GameObject* block = pb.MakeBlock(pb.panel(Panel::MainPanel), CommandActions::If, 1, 3);
    auto* copy = block->GetComponent<IfActionBlock>();
    EXPECT_EQ(copy->ifConditionEnum, 3);
    ASSERT_EQ(copy->conditionsObject.size(), 4u);
    // If any entry still pointed at the model, its parent would be the model's list and not the
    // container of the new block.
    for (auto& button : copy->conditionsObject) EXPECT_EQ(button->parent(), copy->ifButtonsContainer.get());
    EXPECT_EQ(copy->ifButtonsContainer->parent(), block);
}

TEST_F(CommandTreeTest, LocksShowTheirPicturesAndTubeWidthFollowsTheLevel) {
    ProgramBuilder pb;
    GameObject* block = pb.MakeBlock(pb.panel(Panel::MainPanel), CommandActions::Forward);
    auto* answer = block->GetComponent<ActionBlocksAnswer>();
    // The lock picture is shown and hidden through the parent of tubeLock, so that object's active
    // state is what has to follow isLocked.
    GameObject* holder = answer->tubeLock->parent();
    EXPECT_FALSE(holder->activeSelf());
    answer->UpdateIsLocked(true);
    EXPECT_TRUE(answer->GetIsLockedValue());
    EXPECT_TRUE(holder->activeSelf());
    answer->UpdateIsLocked(false);
    EXPECT_FALSE(holder->activeSelf());

    // The root level comes last so that the width is also seen to shrink, from 190 back to 140,
    // and not just to grow. The height stays 96 throughout.
    for (auto [level, width] : {std::pair{BlockParent::OneLoopOrIf, 173.0f}, {BlockParent::TwoLoopOrIf, 190.0f},
                                {BlockParent::RootParent, 140.0f}}) {
        answer->AdjustTubeLock(level);
        EXPECT_EQ(answer->tubeLock->rect.sizeDelta.x, width);
        EXPECT_EQ(answer->tubeLock->rect.sizeDelta.y, 96);
    }

    GameObject* loopBlock = pb.MakeBlock(pb.panel(Panel::MainPanel), CommandActions::Loop);
    auto* loop = loopBlock->GetComponent<LoopActionBlock>();
    loop->SetIsLocked(true);
    EXPECT_TRUE(loop->isLoopNumberLock);
    EXPECT_TRUE(loop->loopNumberLock->activeSelf());
    GameObject* ifBlock = pb.MakeBlock(pb.panel(Panel::MainPanel), CommandActions::If);
    auto* test = ifBlock->GetComponent<IfActionBlock>();
    test->SetIsLocked(true);
    EXPECT_TRUE(test->isIfConditionLock);
    EXPECT_TRUE(test->ifConditionLock->activeSelf());
    test->SetIsLocked(false);
    EXPECT_FALSE(test->ifConditionLock->activeSelf());
}

TEST_F(CommandTreeTest, SettingsOutsideTheirRangeReadAsTheDefault) {
    // Loop counts 1 to 5 and 999 are kept. Others become 1, including the near misses 0, 6 and
    // 1000, so a bad setting cannot produce a loop without a valid count.
    for (auto [in, out] : {std::pair{0, 1}, {6, 1}, {-1, 1}, {1, 1}, {3, 3}, {5, 5}, {999, 999}, {1000, 1}})
        EXPECT_EQ(LoopActionBlock::GetLoopCountByTypeEnum(in), out) << in;
    // Conditions have no endless value: 1 to 4 are kept, and 0, 5 and negative numbers fall back
    // to 1.
    for (auto [in, out] : {std::pair{0, 1}, {5, 1}, {-2, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}})
        EXPECT_EQ(IfActionBlock::GetConditionByTypeEnum(in), out) << in;
}

TEST_F(CommandTreeTest, PaletteCountsFollowTheirCommandRules) {
    GameObject* holder = GameObject::Create("ForwardButton");
    auto* forward = holder->AddComponent<ActionBlocks>();
    GameObject* badge = GameObject::Create("Badge", holder);
    // The badge and its text are linked by hand, as a block created in code has neither. The
    // function buttons further down go without them, so the limit calls must also cope with empty
    // references.
    forward->commandLimitObjet = badge;
    forward->commandLimit = GameObject::Create("BadgeText", badge)->AddComponent<engine::Label>();
    // 999 stands for unlimited and is the value before a rule is applied.
    EXPECT_EQ(forward->countLimit, 999);

    // Starting from 3, two blocks are taken and one is given back: 3, 2, 1, 2. The text must
    // follow each change, not just the first setting.
    forward->SetCountLimit(3);
    EXPECT_EQ(forward->countLimit, 3);
    EXPECT_EQ(forward->commandLimit->text, "3");
    EXPECT_TRUE(badge->activeSelf());
    forward->DeductCountToLimit();
    forward->DeductCountToLimit();
    forward->AddCountToLimit();
    EXPECT_EQ(forward->countLimit, 2);
    EXPECT_EQ(forward->commandLimit->text, "2");

    // Unlimited hides the badge for good; the count still moves.
    forward->SetCountLimit(-1);
    EXPECT_EQ(forward->countLimit, 999);
    EXPECT_FALSE(badge->activeSelf());
    forward->DeductCountToLimit();
    EXPECT_EQ(forward->countLimit, 998);
    EXPECT_EQ(forward->commandLimit->text, "998");
    forward->SetCountLimit(4);
    // The new limit of 4 does not bring the badge back, although the text is still written, as the
    // copy test below shows by finding "4" there.
    EXPECT_FALSE(badge->activeSelf());

    // A copied palette block writes its own badge.
    GameObject* copy = GameObject::Instantiate(holder);
    auto* copied = copy->GetComponent<ActionBlocks>();
    EXPECT_EQ(copied->commandLimit->gameObject()->parent()->parent(), copy);
    copied->SetCountLimit(6);
    EXPECT_EQ(copied->commandLimit->text, "6");
    EXPECT_EQ(forward->commandLimit->text, "4");

    auto* one = GameObject::Create("FunctionOneButton")->AddComponent<ActionBlocks>();
    // For function one a limit of 2 is ignored, and neither adding nor deducting moves the count,
    // so it stays at 999 throughout.
    one->commandAction = CommandActions::FunctionOne;
    one->SetCountLimit(2);
    one->AddCountToLimit();
    one->DeductCountToLimit();
    EXPECT_EQ(one->countLimit, 999);

    auto* two = GameObject::Create("FunctionTwoButton")->AddComponent<ActionBlocks>();
    // Function two differs from function one in one respect: setting and adding leave 999 alone,
    // but a deduction is carried out and gives 998.
    two->commandAction = CommandActions::FunctionTwo;
    two->SetCountLimit(2);
    two->AddCountToLimit();
    EXPECT_EQ(two->countLimit, 999);
    two->DeductCountToLimit();
    EXPECT_EQ(two->countLimit, 998);
}

TEST_F(CommandTreeTest, BlocksAndConditionsCarryTheirLabelKeys) {
    const std::vector<std::pair<CommandActions, std::string>> blocks{
        {CommandActions::Up, "NORTH"},          {CommandActions::Down, "SOUTH"},
        {CommandActions::Left, "WEST"},         {CommandActions::Right, "EAST"},
        {CommandActions::RotateLeft, "TURN_LEFT"}, {CommandActions::RotateRight, "TURN_RIGHT"},
        {CommandActions::Forward, "FORWARD"},   {CommandActions::Collect, "COLLECT"},
        {CommandActions::Jump, "JUMP"},         {CommandActions::Loop, "LOOP"},
        {CommandActions::Stop, "STOP"},         {CommandActions::If, ""},
        {CommandActions::FunctionOne, ""},      {CommandActions::TotalCommands, ""},
    };
    // If, FunctionOne and the end marker TotalCommands have no label key, and an empty string says
    // so. Code that looks up a label has to expect that.
    for (const auto& [command, key] : blocks) EXPECT_EQ(CommandLabelKey(command), key);
    EXPECT_EQ(IfConditionLabelKey(IfTypeEnum::GoodCrystal), "GOOD_CRYSTAL");
    EXPECT_EQ(IfConditionLabelKey(IfTypeEnum::CanGoLeft), "CAN_GO_LEFT");
    EXPECT_EQ(IfConditionLabelKey(IfTypeEnum::CanGoRight), "CAN_GO_RIGHT");
    EXPECT_EQ(IfConditionLabelKey(IfTypeEnum::CantGoForward), "CANT_GO_FORWARD");
    // 0 lies outside the four conditions and must give an empty key, not the key of a neighbouring
    // one.
    EXPECT_EQ(IfConditionLabelKey(static_cast<IfTypeEnum>(0)), "");
}

}  // namespace
