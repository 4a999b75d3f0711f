// Undo and redo of the child's edits: every kind of edit is taken back and made again with its
// palette uses, locks, counts and conditions; the stage's preset is where undoing stops.

#include "EditorFixture.h"

#include "editor/CommandHistory.h"

class UndoTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
            {"type": 10, "isLocked": true, "count": 2, "isCountLocked": true, "commands": [{"type": 9, "isLocked": true}]}
        ])");
        ShowStage(Stage({{A::Forward, 3}, {A::Jump, 2}, {A::RotateLeft, 2}, {A::Loop, 2}, {A::If, 1},
                         {A::FunctionOne, -1}},
                        -1, preset));
        ASSERT_EQ(Program(), "LP_L2,J,LP_end");
    }

    static GameObject* Child(GameObject* g, const std::string& path) { return g->transform.Find(path)->gameObject(); }
    void ChooseCount(GameObject* loop, const std::string& entry) {
        Tap(Child(loop, "LoopItems/LoopHeader/LoopNumberField"));
        Tap(Child(loop->GetComponent<LoopActionBlock>()->loopButtonsContainer.get(), entry));
    }
    void ChooseCondition(GameObject* test, int condition) {
        Tap(Child(test, "IfItems/IfHeader/IfConditionField"));
        Tap(test->GetComponent<IfActionBlock>()->conditionsObject.at(condition - 1).get());
    }
    bool Usable(GameObject* button) const { return button->GetComponent<engine::Button>()->interactable; }
    void Undo() { Tap(ui.undoButton); }
    void Redo() { Tap(ui.redoButton); }

    // The program and the uses left of the limited commands, as the child sees them.
    std::string Seen() const {
        return Program() + " | " + Program(::Panel::FunctionOne) + " | F" + std::to_string(Remaining(A::Forward)) +
               " TL" + std::to_string(Remaining(A::RotateLeft)) + " LP" + std::to_string(Remaining(A::Loop)) +
               " IF" + std::to_string(Remaining(A::If)) + " | " + Counter();
    }
};

TEST_F(UndoTest, EveryEditIsUndoneAndRedoneInTurn) {
    EXPECT_FALSE(Usable(ui.undoButton));
    EXPECT_FALSE(Usable(ui.redoButton));
    std::vector<std::string> seen{Seen()};
    auto edited = [&] { seen.push_back(Seen()); };

    DragFromPalette(A::Forward, PanelBottom());  // place
    edited();
    DragFromPalette(A::RotateLeft, PanelBottom());
    edited();
    DragFromPalette(A::Loop, PanelBottom());
    edited();
    DragFromPalette(A::Forward, Onto(BlockAt({3})));  // into the new loop
    edited();
    ChooseCount(BlockAt({3}), "LoopCount4");  // a loop count
    edited();
    DragFromPalette(A::If, PanelBottom());
    edited();
    ChooseCondition(BlockAt({4}), 4);  // a condition
    edited();
    GameObject* ifBlock = BlockAt({4});
    DragBlock(BlockAt({2}), [&] { return Onto(ifBlock); });  // a move, into the If
    edited();
    DragBlock(BlockAt({1}), Nowhere());  // a delete
    edited();
    Tap(Entry(A::FunctionOne));  // a function panel
    Frames(40);
    Tap(Entry(A::Forward));
    edited();
    cm->ShowMainPanel();
    Frames(40);
    Tap(ui.clearButton);  // the clear button: the locked preset stays
    edited();
    ASSERT_EQ(seen.back(), "LP_L2,J,LP_end | F | F2 TL2 LP1 IF1 | 2");
    ASSERT_EQ(seen[9], "LP_L2,J,LP_end,LP_L4,F,LP_end,IF_Cc,TL,IF_end |  | F2 TL1 LP0 IF0 | 6");
    for (size_t i = 1; i < seen.size(); ++i) ASSERT_NE(seen[i], seen[i - 1]) << "edit " << i << " changed nothing";

    for (size_t i = seen.size() - 1; i > 0; --i) {
        ASSERT_TRUE(Usable(ui.undoButton)) << i;
        Undo();
        EXPECT_EQ(Seen(), seen[i - 1]) << "undoing edit " << i;
    }
    EXPECT_FALSE(Usable(ui.undoButton)) << "the stage's preset is where undoing stops";
    Undo();
    EXPECT_EQ(Seen(), seen[0]);
    // The locked preset came back whole: its lock, its count and its lock on the count.
    auto* loop = BlockAt({0})->GetComponent<LoopActionBlock>();
    EXPECT_TRUE(BlockAt({0})->GetComponent<ActionBlocksAnswer>()->GetIsLockedValue());
    EXPECT_TRUE(loop->isLoopNumberLock);
    EXPECT_EQ(loop->loopNumber->text, "2");
    EXPECT_TRUE(BlockAt({0, 0})->GetComponent<ActionBlocksAnswer>()->GetIsLockedValue());

    for (size_t i = 1; i < seen.size(); ++i) {
        ASSERT_TRUE(Usable(ui.redoButton)) << i;
        Redo();
        EXPECT_EQ(Seen(), seen[i]) << "redoing edit " << i;
    }
    EXPECT_FALSE(Usable(ui.redoButton));

    // Back to the If with its chosen condition: the block shows the condition and runs it.
    for (int i = 0; i < 4; ++i) Undo();
    ASSERT_EQ(Seen(), seen[7]);
    auto* test = BlockAt({4})->GetComponent<IfActionBlock>();
    EXPECT_EQ(test->ifConditionEnum, 4);
    EXPECT_EQ(test->ifImage->sprite, test->ifConditionImages.at(3));
    EXPECT_EQ(BlockAt({3})->GetComponent<LoopActionBlock>()->loopNumber->text, "4");
}

TEST_F(UndoTest, ANewEditDropsWhatWasUndoneAndANewStageStartsAFreshHistory) {
    DragFromPalette(A::Forward, PanelBottom());
    DragFromPalette(A::Jump, PanelBottom());
    Undo();
    ASSERT_EQ(Program(), "LP_L2,J,LP_end,F");
    DragFromPalette(A::RotateLeft, PanelBottom());
    EXPECT_FALSE(Usable(ui.redoButton)) << "the undone Jump is gone for good";
    Redo();
    EXPECT_EQ(Program(), "LP_L2,J,LP_end,F,TL");
    EXPECT_EQ(Remaining(A::Jump), 1);

    // A run changes nothing the history keeps.
    Tap(runButton);
    Frames(5);
    EXPECT_FALSE(Usable(ui.undoButton)) << "no undoing while a program runs";
    Tap(againButton);
    Frames(5);
    Undo();
    EXPECT_EQ(Program(), "LP_L2,J,LP_end,F") << "the last edit, not the run, is undone";

    // The same stage started again (or the next one) keeps nothing of the last one's edits.
    ShowStage(Stage({{A::Forward, 3}}, -1));
    EXPECT_EQ(Program(), "");
    EXPECT_FALSE(Usable(ui.undoButton));
    Undo();
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(Remaining(A::Forward), 3);
}
