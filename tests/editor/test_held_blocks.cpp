// Blocks held under the finger: where a palette copy appears when pressed, and what a stage
// starting over does to a block that is held at that moment.

#include "EditorFixture.h"

#include "editor/EditorLayout.h"

class HeldBlocksTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ShowStage(StageWithLimits());
    }
    static MapDataInfo StageWithLimits() { return Stage({{A::Forward, 3}, {A::Jump, 3}, {A::Loop, -1}, {A::If, -1}}, -1); }
    GameObject* Copy(A command) const { return Entry(command)->GetComponent<ActionBlocks>()->createdObject.get(); }
    // What stands in the palette besides its own entries (a held block or a copy).
    int StrayObjectsInPalette() const {
        int stray = 0;
        for (const auto& child : ui.palette->children())
            if (!child->GetComponent<ActionBlocks>()) ++stray;
        return stray;
    }
};

// Pressed and held still, the copy lies on the palette block under the finger, whole on the
// screen; once the finger moves it is carried by its grip corner.
TEST_F(HeldBlocksTest, APressedPaletteBlockIsLiftedUnderTheFinger) {
    for (A command : {A::Forward, A::Jump, A::Loop, A::If}) {
        SCOPED_TRACE(EditingCanvasBuilder::BlockName(command));
        GameObject* entry = Entry(command);
        const Vector2 finger = CentreOf(entry);
        engine::Input::Press(entry);
        Frames(3);
        GameObject* copy = Copy(command);
        ASSERT_NE(copy, nullptr);
        auto seen = engine::UI::ScreenRect(copy);
        ASSERT_TRUE(seen.has_value());
        EXPECT_TRUE(seen->Contains(finger)) << seen->x << "," << seen->y << " " << seen->width << "x" << seen->height;
        EXPECT_GE(seen->xMin(), 0);
        EXPECT_LE(seen->xMax(), 1920);
        EXPECT_LE(seen->yMax(), 1080);
        auto lifted = engine::UI::ScreenRect(entry);
        EXPECT_FLOAT_EQ(seen->xMin(), lifted->xMin());

        const Vector2 moved{finger.x + 300, finger.y - 200};
        engine::Input::MoveTo(moved);
        Frames(3);
        Vector2 grip = EditorLayout::ScreenPivot(copy);
        EXPECT_FLOAT_EQ(grip.x, moved.x);
        EXPECT_FLOAT_EQ(grip.y, moved.y);
        engine::Input::ReleaseAt(Nowhere());
        Frames(2);
        EXPECT_EQ(Copy(command), nullptr);
    }
    EXPECT_EQ(Program(), "");
}

// The ways a stage starts over while the child's finger is down.

class HeldThroughRestartTest : public HeldBlocksTest, public ::testing::WithParamInterface<int> {
protected:
    void RestartNow() {
        if (GetParam() == 0) {
            ShowStage(StageWithLimits());  // the reset button / the next question: the stage is set up again
        } else {
            // The result panel's restart; the stage map then shows the stage's palette again.
            stageResult->RestartButton();
            Frames(2);
            MapDataInfo map = StageWithLimits();
            cm->ShowCommandsForLevel(map);
            cm->AddPresetCommands(map);
            Frames(3);
        }
    }
};

TEST_P(HeldThroughRestartTest, AHeldPlacedBlockDoesNotSurviveIntoTheNewProgram) {
    DragFromPalette(A::Forward, PanelBottom());
    DragFromPalette(A::Jump, PanelBottom());
    ASSERT_EQ(Program(), "F,J");
    engine::Ref<GameObject> held(BlockAt({0}));
    engine::Input::Press(held.get());
    Frames(2);
    engine::Input::MoveTo(PanelBottom());
    Frames(3);
    ASSERT_EQ(held->parent(), ui.palette);

    RestartNow();
    EXPECT_FALSE(cm->isAnyCommandDragging);
    engine::Input::ReleaseAt(PanelBottom());
    Frames(2);

    EXPECT_FALSE(held) << "the held block is still in the scene";
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(Counter(), "0");
    EXPECT_EQ(StrayObjectsInPalette(), 0);
    EXPECT_FALSE(cm->isAnyCommandDragging);
    EXPECT_FALSE(cm->lastHitCommands);
    EXPECT_EQ(Remaining(A::Forward), 3);
    // The editor works as before.
    DragFromPalette(A::Jump, PanelBottom());
    EXPECT_EQ(Program(), "J");
    EXPECT_EQ(Remaining(A::Jump), 2);
}

TEST_P(HeldThroughRestartTest, AHeldPaletteCopyIsDiscardedAndItsReleaseDoesNothing) {
    DragFromPalette(A::Forward, PanelBottom());
    auto* forward = Entry(A::Forward)->GetComponent<ActionBlocks>();
    engine::Input::Press(Entry(A::Forward));
    Frames(2);
    engine::Input::MoveTo(PanelBottom());
    Frames(3);
    engine::Ref<GameObject> copy(Copy(A::Forward));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(cm->isAnyCommandDragging);
    size_t soundsBefore = 0;

    RestartNow();
    EXPECT_FALSE(copy);
    EXPECT_FALSE(forward->dragging);
    EXPECT_FALSE(cm->isAnyCommandDragging);
    Frames(3);  // the finger is still down: nothing takes up the drag again
    EXPECT_FALSE(cm->isAnyCommandDragging);
    soundsBefore = Sounds().size();
    engine::Input::ReleaseAt(PanelBottom());
    Frames(2);

    EXPECT_EQ(Program(), "");
    EXPECT_EQ(Remaining(A::Forward), 3);
    EXPECT_EQ(StrayObjectsInPalette(), 0);
    EXPECT_EQ(Sounds().size(), soundsBefore) << "a release sound for a drop that did not happen";
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Program(), "F");
    EXPECT_EQ(Remaining(A::Forward), 2);
}

INSTANTIATE_TEST_SUITE_P(Restarts, HeldThroughRestartTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "StageSetUpAgain" : "ResultPanelRestart");
                         });
