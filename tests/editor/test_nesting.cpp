// Loops and ifs inside each other: two levels at most, and a refused drop gives its use back.

#include "EditorFixture.h"

#include "telemetry/Log.h"

namespace {

bool Logged(const std::string& text) {
    for (const auto& m : Log::Instance().GetAllLogs())
        if (m.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

class NestingTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Log::Instance().Clear();
        ShowStage(Stage({{A::Forward, -1}, {A::Loop, 3}, {A::If, 2}}, -1));
        // A Loop in the panel, a Loop inside it, a Forward inside that one.
        DragFromPalette(A::Loop, PanelBottom());
        DragFromPalette(A::Loop, Onto(BlockAt({0})));
        DragFromPalette(A::Forward, Onto(BlockAt({0, 0})));
    }
};

TEST_F(NestingTest, ALoopNestsOneLevelDeepOnly) {
    ASSERT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,LP_end");
    GameObject* inner = BlockAt({0, 0});
    EXPECT_EQ(Size(inner).x, 430);
    EXPECT_EQ(Size(BlockAt({0, 0, 0})).x, 410);
    EXPECT_EQ(BlockAt({0, 0, 0})->GetComponent<ActionBlocksAnswer>()->tubeLock->rect.sizeDelta.x, 190);
    ASSERT_EQ(Remaining(A::Loop), 1);
    // The narrower inner Loop keeps its count field on itself.
    auto innerRect = engine::UI::ScreenRect(inner);
    auto field = engine::UI::ScreenRect(inner->transform.Find("LoopItems/LoopHeader/LoopNumberField")->gameObject());
    EXPECT_LE(field->xMax(), innerRect->xMax());
    EXPECT_GE(field->xMin(), innerRect->xMin());

    // A third Loop onto the inner Loop's header is refused, and the Loop's count comes back.
    DragFromPalette(A::Loop, Onto(inner));
    EXPECT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,LP_end");
    EXPECT_EQ(Remaining(A::Loop), 1);
    EXPECT_EQ(Badge(A::Loop), "1");
    EXPECT_TRUE(Logged("only 2 loops allowed 1"));
    EXPECT_FALSE(cm->setAsFirstSibling);
    EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size());
    // Counted: the outer Loop, the inner Loop and the Forward.
    EXPECT_EQ(Counter(), "3");
}

TEST_F(NestingTest, AnIfAfterABlockTwoLevelsDeepIsRefusedButFitsAfterTheInnerLoop) {
    // After the Forward inside the inner Loop: that would be level 2.
    DragFromPalette(A::If, Onto(BlockAt({0, 0, 0})));
    EXPECT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,LP_end");
    EXPECT_EQ(Remaining(A::If), 2);
    EXPECT_TRUE(Logged("only 2 loops allowed 2"));

    // Onto the inner Loop's bottom edge: right after it, inside the outer Loop, at its width.
    DragFromPalette(A::If, OntoBottomEdge(BlockAt({0, 0})));
    EXPECT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,IF_Cs,IF_end,LP_end");
    GameObject* test = BlockAt({0, 1});
    EXPECT_EQ(Size(test).x, 430);
    EXPECT_EQ(test->GetComponent<ActionBlocksAnswer>()->GetBlockParent(), BlockParent::OneLoopOrIf);
    EXPECT_EQ(test->GetComponent<ActionBlocksAnswer>()->tubeLock->rect.sizeDelta.x, 173);
    EXPECT_EQ(test->GetComponent<engine::Collider>()->center, (engine::Vector3{150, -50, 0}));
    EXPECT_EQ(Remaining(A::If), 1);
}

TEST_F(NestingTest, AMovedLoopThatWouldNestTooDeepGoesBackWithItsContents) {
    // A second Loop at the top level holding a Forward.
    DragFromPalette(A::Loop, PanelBottom());
    DragFromPalette(A::Forward, Onto(BlockAt({1})));
    ASSERT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,LP_end,LP_L1,F,LP_end");
    int loops = Remaining(A::Loop);

    // Onto the inner Loop's header: refused; it stays a whole block where it was.
    GameObject* inner = BlockAt({0, 0});
    Log::Instance().Clear();
    DragBlock(BlockAt({1}), [&] { return Onto(inner); });
    EXPECT_TRUE(Logged("only 2 loops allowed 1"));
    EXPECT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,LP_end,LP_L1,F,LP_end");
    EXPECT_EQ(Remaining(A::Loop), loops);
    EXPECT_EQ(Size(BlockAt({1})).x, 463);

    // A Loop that holds a Loop cannot go inside another one either: its inner Loop would be
    // two levels deep.
    GameObject* second = BlockAt({1});
    Log::Instance().Clear();
    DragBlock(BlockAt({0}), [&] { return Onto(second); });
    EXPECT_TRUE(Logged("only 2 loops allowed 1"));
    EXPECT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,LP_end,LP_L1,F,LP_end");
    EXPECT_EQ(Counter(), "5");
}

TEST_F(NestingTest, ALoopMovedOutOfALoopTakesItsBlocksToTheirNewLevel) {
    // The inner Loop, dragged out onto the outer one's bottom edge, stands in the panel now.
    DragBlock(BlockAt({0, 0}), [&] { return OntoBottomEdge(BlockAt({0})); });
    ASSERT_EQ(Program(), "LP_L1,LP_end,LP_L1,F,LP_end");
    GameObject* forward = BlockAt({1, 0});
    EXPECT_EQ(Size(forward).x, 430);
    EXPECT_EQ(forward->GetComponent<ActionBlocksAnswer>()->tubeLock->rect.sizeDelta.x, 173);
    // And back in: two levels deep again.
    DragBlock(BlockAt({1}), [&] { return Onto(BlockAt({0})); });
    ASSERT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,LP_end");
    EXPECT_EQ(Size(BlockAt({0, 0})).x, 430);
    EXPECT_EQ(Size(BlockAt({0, 0, 0})).x, 410);
}

TEST_F(NestingTest, AnIfMovedFromInsideALoopOntoTheInnerLoopGoesBackWhereItWas) {
    DragFromPalette(A::If, OntoBottomEdge(BlockAt({0, 0})));
    DragFromPalette(A::Forward, Onto(BlockAt({0, 1})));
    ASSERT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,IF_Cs,F,IF_end,LP_end");
    ASSERT_EQ(Remaining(A::If), 1);
    GameObject* test = BlockAt({0, 1});
    GameObject* inner = BlockAt({0, 0});

    Log::Instance().Clear();
    DragBlock(test, [&] { return Onto(inner); });
    EXPECT_TRUE(Logged("only 2 loops allowed 1"));
    // Refused, it stands where it stood, with what it holds; no use comes back.
    EXPECT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,IF_Cs,F,IF_end,LP_end");
    EXPECT_EQ(BlockAt({0, 1}), test);
    EXPECT_EQ(Size(test).x, 430);
    EXPECT_EQ(Remaining(A::If), 1);
    EXPECT_EQ(Counter(), "5");
}
