// The game scene played from the keyboard: focus and its ring, adding, picking up and moving,
// deleting, counts and conditions, undo and redo, and Space.

#include "core/PlayScenario.h"

#include "editor/ActionBlocks.h"
#include "editor/CommandHistory.h"
#include "editor/EditorLayout.h"
#include "editor/KeyboardPlay.h"
#include "engine/UIGeometry.h"
#include "engine/UISelectable.h"

namespace scene_test {
namespace {

class KeyboardPlayTest : public PlayScenarioTest {
protected:
    void SetUp() override {
        PlayScenarioTest::SetUp();
        PlayStage stage;
        for (int y = 0; y < 4; ++y) stage.tiles.push_back({0, y, 0});
        stage.goal = {0, 3, 0};
        stage.palette = {{7, 3}, {5, -1}, {10, -1}, {11, -1}};
        ASSERT_TRUE(Load(stage.Text()));
    }
    KeyboardPlay& Keys() const { return *KeyboardPlay::instance; }
    void Press(int key, bool shift = false, bool ctrl = false) {
        engine::Input::PressKey(key, shift, ctrl);
        engine::Engine::RunFrames(2);
    }
    std::string Program() const { return FormatCommandNotation(cm().CreateAnswer(cm().mainPanel.get())); }
    engine::GameObject* Ring() const { return Find("FocusRing"); }
    // The ring stands round the focused object.
    void ExpectRingRound(const engine::GameObject* target) const {
        ASSERT_TRUE(Ring() && Ring()->activeInHierarchy());
        auto ring = engine::UI::ScreenRect(Ring());
        auto round = engine::UI::ScreenRect(target);
        ASSERT_TRUE(ring && round);
        EXPECT_LT(ring->xMin(), round->xMin());
        EXPECT_GT(ring->xMax(), round->xMax());
        EXPECT_GT(ring->yMax(), round->center().y);
        EXPECT_LT(ring->yMin(), round->center().y);
    }
};

TEST_F(KeyboardPlayTest, TabMovesBetweenPaletteProgramAndButtonsWithTheRingRoundTheFocus) {
    EXPECT_FALSE(Find("KeyboardHelp")) << "the help line waits for the first key";
    Press(engine::Key::Tab);  // from the program to the buttons
    EXPECT_EQ(Keys().group(), KeyboardPlay::Group::Buttons);
    ASSERT_TRUE(Find("KeyboardHelp"));
    ExpectRingRound(Keys().FocusedObject());
    Press(engine::Key::Tab);
    ASSERT_EQ(Keys().group(), KeyboardPlay::Group::Palette);
    EXPECT_EQ(Keys().FocusedObject()->GetComponent<ActionBlocks>()->commandAction, CommandActions::Forward);
    ExpectRingRound(Keys().FocusedObject());
    Press(engine::Key::Right);  // the palette's second column
    EXPECT_EQ(Keys().FocusedObject()->GetComponent<ActionBlocks>()->commandAction, CommandActions::RotateLeft);
    Press(engine::Key::Enter);  // adds it, focus stays on the palette
    Press(engine::Key::Enter);
    EXPECT_EQ(Program(), "TL,TL");
    EXPECT_EQ(Keys().group(), KeyboardPlay::Group::Palette);
    Press(engine::Key::Tab, true);  // back to the buttons
    EXPECT_EQ(Keys().group(), KeyboardPlay::Group::Buttons);
}

TEST_F(KeyboardPlayTest, LettersDigitsEnterAndDeleteEditTheProgramAndUndoTakesItBack) {
    for (int key : {'f', 'o', '3', 'l', 'f'}) Press(key);  // the letters go after the cursor, into the open loop
    EXPECT_EQ(Program(), "F,LP_L3,TL,F,LP_end");
    Press(engine::Key::Down);  // the loop's end: the next block goes after the loop
    Press('i');
    Press('4');  // the If's fourth condition
    EXPECT_EQ(Program(), "F,LP_L3,TL,F,LP_end,IF_Cc,IF_end");
    Press('9');  // no such condition: nothing changes
    EXPECT_EQ(Program(), "F,LP_L3,TL,F,LP_end,IF_Cc,IF_end");

    // Used up: the fourth Forward is refused.
    Press('f');
    Press('f');
    EXPECT_EQ(Program(), "F,LP_L3,TL,F,LP_end,IF_Cc,F,IF_end");

    // Enter picks the focused block up, the arrows choose where it goes, Enter puts it there.
    engine::GameObject* moved = Keys().FocusedObject();
    Press(engine::Key::Enter);
    EXPECT_TRUE(Keys().holding());
    EXPECT_TRUE(cm().isAnyCommandDragging) << "no run while a block is held";
    Press(engine::Key::Up);  // onto the If's header: first inside it, where it is
    Press(engine::Key::Enter);
    EXPECT_FALSE(Keys().holding());
    EXPECT_EQ(Program(), "F,LP_L3,TL,F,LP_end,IF_Cc,F,IF_end");
    EXPECT_EQ(Keys().FocusedObject(), moved);
    Press(engine::Key::Enter);
    for (int i = 0; i < 20; ++i) Press(engine::Key::Up);  // to the panel's start
    EXPECT_EQ(Keys().focus().kind, KeyboardPlay::Kind::Start);
    Press(engine::Key::Enter);
    EXPECT_EQ(Program(), "F,F,LP_L3,TL,F,LP_end,IF_Cc,IF_end") << "out of the If, first in the panel";
    // Into the loop, before its Turn: after the loop's header.
    Press(engine::Key::Enter);
    Press(engine::Key::Down);
    Press(engine::Key::Down);
    Press(engine::Key::Enter);
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,F,LP_end,IF_Cc,IF_end");
    // A Loop holding a Loop may not go inside another: it stays where it was.
    Press(engine::Key::Up);  // the loop's header
    Press('o');  // a loop first inside it
    ASSERT_EQ(Program(), "F,LP_L3,LP_L1,LP_end,F,TL,F,LP_end,IF_Cc,IF_end");
    Press(engine::Key::Up);
    Press(engine::Key::Enter);  // the outer loop, holding the new one
    for (int i = 0; i < 20; ++i) Press(engine::Key::Down);  // to the If's end
    Press(engine::Key::Up);  // the If's header: inside the If
    Press(engine::Key::Enter);
    EXPECT_EQ(Program(), "F,LP_L3,LP_L1,LP_end,F,TL,F,LP_end,IF_Cc,IF_end");
    Press(engine::Key::Delete);  // the outer loop goes, with what it holds
    EXPECT_EQ(Program(), "F,IF_Cc,IF_end");
    Press('z', false, true);
    EXPECT_EQ(Program(), "F,LP_L3,LP_L1,LP_end,F,TL,F,LP_end,IF_Cc,IF_end");
    // Back to the program before the new loop.
    Press('z', false, true);
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,F,LP_end,IF_Cc,IF_end");
    for (int i = 0; i < 20; ++i) Press(engine::Key::Down);
    for (int i = 0; i < 3; ++i) Press(engine::Key::Up);  // the loop's last Forward
    ASSERT_EQ(Keys().FocusedObject()->GetComponent<ActionBlocksAnswer>()->commandAction, CommandActions::Forward);

    // Delete removes the focused block and gives its use back.
    Press(engine::Key::Delete);
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,LP_end,IF_Cc,IF_end");
    EXPECT_EQ(Keys().FocusedObject()->GetComponent<ActionBlocksAnswer>()->commandAction, CommandActions::RotateLeft)
        << "focus goes to what stood before";
    Press('f');
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,F,LP_end,IF_Cc,IF_end") << "the use came back";

    Press('z', false, true);
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,LP_end,IF_Cc,IF_end");
    Press('z', false, true);
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,F,LP_end,IF_Cc,IF_end");
    Press('y', false, true);
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,LP_end,IF_Cc,IF_end");
    Press('z', true, true);  // Ctrl+Shift+Z redoes too
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,F,LP_end,IF_Cc,IF_end");
    Press('y', false, true);  // nothing left to redo
    EXPECT_EQ(Program(), "F,LP_L3,F,TL,F,LP_end,IF_Cc,IF_end");
}

TEST_F(KeyboardPlayTest, SpaceRunsAndStopsAndNoKeyEditsDuringARun) {
    for (int key : {'f', 'f', 'f'}) Press(key);
    Press(engine::Key::Space);
    ASSERT_FALSE(cm().areCommandsRunning);
    Press('l');
    Press(engine::Key::Delete);
    EXPECT_EQ(Program(), "F,F,F");
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return result().isGameEnd; }, 20)) << "F,F,F reaches the flag";

    // What comes up over the game after the win (here the popup saying the result could not be
    // sent, as this test has no server) takes the keyboard: focus stays on its buttons.
    ASSERT_TRUE(engine::Engine::RunUntil([&] { return !Keys().ModalButtons().empty(); }, 20));
    engine::Engine::RunFrames(2);
    auto inModal = [&] {
        auto modal = Keys().ModalButtons();
        return std::find(modal.begin(), modal.end(), Keys().focus()) != modal.end();
    };
    EXPECT_EQ(Keys().group(), KeyboardPlay::Group::Buttons);
    EXPECT_TRUE(inModal());
    ExpectRingRound(Keys().FocusedObject());
    for (int i = 0; i < 4; ++i) {
        Press(engine::Key::Tab);
        EXPECT_TRUE(inModal()) << "Tab stays on the panel's buttons";
    }
    Press('f');
    EXPECT_EQ(Program(), "F,F,F");
}

TEST_F(KeyboardPlayTest, ThePausePanelOpensAndClosesFromTheKeyboard) {
    Press(engine::Key::Tab);  // the buttons
    for (int i = 0; i < 20 && Keys().FocusedObject()->name != "PauseButton"; ++i) Press(engine::Key::Right);
    ASSERT_EQ(Keys().FocusedObject()->name, "PauseButton");
    Press(engine::Key::Enter);
    engine::Engine::RunFrames(3);
    engine::GameObject* resume = Find("ResumeButton");
    ASSERT_TRUE(resume) << "the pause panel is open";
    for (int i = 0; i < 4 && Keys().FocusedObject() != resume; ++i) Press(engine::Key::Tab);
    ASSERT_EQ(Keys().FocusedObject(), resume) << "focus moves among the pause panel's buttons";
    Press('f');
    EXPECT_EQ(Program(), "") << "no edits under the panel";
    Press(engine::Key::Enter);
    engine::Engine::RunFrames(3);
    EXPECT_FALSE(Find("ResumeButton")) << "closed";
    Press('f');
    EXPECT_EQ(Program(), "F");
}

}  // namespace
}  // namespace scene_test
