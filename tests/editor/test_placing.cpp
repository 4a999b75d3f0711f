// Taking blocks from the palette and dropping them in the main panel, as a finger would.

#include "EditorFixture.h"

#include <functional>

// Plays a finger on the editor: it presses, moves and releases on screen points, then compares the
// program text, the uses left and the laid-out sizes with what the edit should give. SetUp shows
// one stage with six commands, and three of the tests put up their own stage instead.
// DragFromPalette makes a new block and takes a use when the drop is accepted, while DragBlock
// moves a placed one and gives the use back when it ends outside the panels. Paths given to
// BlockAt are positions at each level, so they shift with every edit; a block needed later is held
// by its pointer.
class PlacingTest : public EditorTest {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the fixture's own has to be called
        // here, before a stage is shown.
        EditorTest::SetUp();
        // A limit of -1 means unlimited. The small limits matter to the tests below: Collect, with
        // a single use, is used up by one drop.
        ShowStage(Stage({{A::Forward, -1}, {A::RotateLeft, 3}, {A::Jump, 2}, {A::Loop, 3}, {A::If, 2},
                         {A::Collect, 1}},
                        -1));
    }
};

TEST_F(PlacingTest, DropsAtTheEndAtTheTopAndBetweenBlocks) {
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Program(), "F");
    DragFromPalette(A::Jump, PanelBottom());
    EXPECT_EQ(Program(), "F,J");

    // Over the zone above the first block: first, with the top marker shown while it hovers.
    engine::Input::Press(Entry(A::RotateLeft));
    Frames(2);
    // Press, move and release are separate steps with frames between them, because the marker and
    // the flag exist only while the block hovers and must be read before the release.
    engine::Input::MoveTo(TopZone());
    Frames(3);
    EXPECT_TRUE(cm->firstBarLine->activeSelf());
    EXPECT_TRUE(cm->setAsFirstSibling);
    engine::Input::ReleaseAt(TopZone());
    Frames(2);
    EXPECT_EQ(Program(), "TL,F,J");
    EXPECT_FALSE(cm->firstBarLine->activeSelf());

    // Onto a block: right after it, with that block's insertion line shown while it hovers.
    GameObject* forward = BlockAt({1});
    engine::Input::Press(Entry(A::Collect));
    Frames(2);
    engine::Input::MoveTo(Onto(forward));
    Frames(3);
    EXPECT_TRUE(forward->GetComponent<ActionBlocksAnswer>()->line->activeSelf());
    // The hovered block is remembered as the drop target, and the release has to clear it again,
    // which is checked after the drop.
    EXPECT_EQ(cm->lastHitCommands.get(), forward);
    engine::Input::ReleaseAt(Onto(forward));
    Frames(2);
    EXPECT_EQ(Program(), "TL,F,C,J");
    EXPECT_FALSE(forward->GetComponent<ActionBlocksAnswer>()->line->activeSelf());
    EXPECT_EQ(cm->lastHitCommands.get(), nullptr);
    EXPECT_FALSE(cm->isAnyCommandDragging);

    // Laid out top down with gaps of 12, at x -208, on layer 9, anchored top left.
    auto blocks = CommandManager::GetBlocks(Panel(Panel::MainPanel));
    // Stops the test if the count is wrong, so that the loop below runs over exactly the four
    // expected blocks.
    ASSERT_EQ(blocks.size(), 4u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        GameObject* g = blocks[i]->gameObject();
        // One step is the height of 100 plus the gap of 12, so the blocks stand at 0, -112, -224
        // and -336.
        EXPECT_EQ(LocalPosition(g), (Vector2{-208, -112.0f * i})) << i;
        EXPECT_EQ(Size(g), (Vector2{463, 100})) << i;
        EXPECT_EQ(g->layer, 9);
        EXPECT_EQ(g->rect.pivot, (Vector2{0, 1}));
        auto* volume = g->GetComponent<engine::Collider>();
        EXPECT_EQ(volume->center, (engine::Vector3{230, -50, 0}));
        EXPECT_EQ(volume->size, (engine::Vector3{400, 100, 250}));
    }
    // The panel grows with its blocks: 4 x (100 + 12) + 125.
    EXPECT_EQ(Size(Panel(Panel::MainPanel)).y, 4 * 112 + 125);
    EXPECT_EQ(Counter(), "4");
    // Each accepted drop takes one use; unlimited commands hide their badge but still count.
    EXPECT_EQ(Remaining(A::RotateLeft), 2);
    EXPECT_EQ(Badge(A::RotateLeft), "2");
    EXPECT_EQ(Remaining(A::Collect), 0);
    // An unlimited command counts down from 999, so the one Forward placed leaves 998.
    EXPECT_EQ(Remaining(A::Forward), 998);
    EXPECT_FALSE(Entry(A::Forward)->GetComponent<ActionBlocks>()->commandLimitObjet->activeSelf());
    EXPECT_TRUE(Entry(A::Jump)->GetComponent<ActionBlocks>()->commandLimitObjet->activeSelf());
    // No copy is left behind under the palette.
    for (const auto& child : ui.palette->children()) EXPECT_NE(child->name.find("Button"), std::string::npos);
}

TEST_F(PlacingTest, DropsIntoALoopAndAfterItsBottomEdge) {
    DragFromPalette(A::Loop, PanelBottom());
    GameObject* loop = BlockAt({0});
    ASSERT_NE(loop, nullptr);
    // The Loop header touches with its own volume.
    EXPECT_EQ(loop->GetComponent<engine::Collider>()->center, (engine::Vector3{150, -50, 0}));

    DragFromPalette(A::Forward, Onto(loop));
    EXPECT_EQ(Program(), "LP_L1,F,LP_end");
    DragFromPalette(A::Jump, Onto(loop));
    EXPECT_EQ(Program(), "LP_L1,J,F,LP_end");  // onto the header: first inside
    // The path {0, 1} is the second block inside the Loop, here the Forward, so the Turn lands
    // after it and not after the Jump.
    DragFromPalette(A::RotateLeft, Onto(BlockAt({0, 1})));
    EXPECT_EQ(Program(), "LP_L1,J,F,TL,LP_end");
    // A Loop takes drops in two ways: its header puts the block first inside, its bottom edge puts
    // it after the Loop, one level up.
    DragFromPalette(A::Collect, OntoBottomEdge(loop));
    EXPECT_EQ(Program(), "LP_L1,J,F,TL,LP_end,C");

    // Inside: 430 wide at x -212.5, gaps of 8; the Loop is (100 + 8) x 3 + 175 high.
    for (int i = 0; i < 3; ++i) {
        GameObject* child = BlockAt({0, i});
        EXPECT_EQ(LocalPosition(child), (Vector2{-212.5f, -108.0f * i})) << i;
        EXPECT_EQ(Size(child).x, 430) << i;
        EXPECT_EQ(child->GetComponent<ActionBlocksAnswer>()->tubeLock->rect.sizeDelta.x, 173) << i;
    }
    // Three blocks of 100 + 8 and the Loop's own 175 give 499.
    EXPECT_EQ(Size(loop).y, 3 * 108 + 175);
    GameObject* after = BlockAt({1});
    // The Loop's 499 and the panel's gap of 12 put the Collect at -511.
    EXPECT_EQ(LocalPosition(after), (Vector2{-208, -(3 * 108 + 175 + 12.0f)}));
    EXPECT_EQ(Size(after).x, 463);
    // The Loop counts as one block and its end is not counted: Loop, Jump, Forward, Turn and
    // Collect make 5.
    EXPECT_EQ(Counter(), "5");
}

TEST_F(PlacingTest, MovesAPlacedBlockAndThrowsOneAway) {
    for (A command : {A::Forward, A::Jump, A::RotateLeft}) DragFromPalette(command, PanelBottom());
    ASSERT_EQ(Program(), "F,J,TL");

    // Up to the top.
    DragBlock(BlockAt({2}), [&] { return TopZone(); });
    EXPECT_EQ(Program(), "TL,F,J");
    // Into a Loop and back out after it.
    DragFromPalette(A::Loop, PanelBottom());
    // The target is looked up after the dragged block has been lifted out. From TL,F,J,LP the Turn
    // is gone by then, so {2} is the Loop; looked up earlier it would be the Jump.
    DragBlock(BlockAt({0}), [&] { return Onto(BlockAt({2})); });
    EXPECT_EQ(Program(), "F,J,LP_L1,TL,LP_end");
    // The width tells the level: 430 inside a Loop, 463 in the panel itself. A moved block has to
    // be resized both ways.
    EXPECT_EQ(Size(BlockAt({2, 0})).x, 430);
    DragBlock(BlockAt({2, 0}), [&] { return Onto(BlockAt({0})); });
    EXPECT_EQ(Program(), "F,TL,J,LP_L1,LP_end");
    EXPECT_EQ(Size(BlockAt({1})).x, 463);

    // Out of every panel: gone, and its use comes back.
    int turns = Remaining(A::RotateLeft);
    DragBlock(BlockAt({1}), Nowhere());
    EXPECT_EQ(Program(), "F,J,LP_L1,LP_end");
    // Moving took no uses, so throwing the Turn away brings its count from 2 back to the stage's
    // 3.
    EXPECT_EQ(Remaining(A::RotateLeft), turns + 1);
    EXPECT_EQ(Counter(), "3");

    // Every press and release is heard.
    int clicks = 0, releases = 0;
    for (SFXTypes s : Sounds()) {
        // The comparison adds 1 for a matching sound and 0 for others.
        clicks += s == SFXTypes::ClickCommand;
        releases += s == SFXTypes::ReleaseCommand;
    }
    // Four drags from the palette and four of placed blocks, the thrown away one included, make 8.
    EXPECT_EQ(clicks, 8);
    EXPECT_EQ(releases, 8);
}

TEST_F(PlacingTest, APaletteBlockLetGoOutsideThePanelsIsDiscarded) {
    DragFromPalette(A::Jump, Nowhere());
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(Remaining(A::Jump), 2);
    // The palette holds one entry per command again, so the dragged copy is gone.
    EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size());
    auto events = Trackers();
    ASSERT_FALSE(events.empty());
    // The drag is reported to the trackers even though nothing was placed.
    EXPECT_EQ(events.back().name, "tap_game_dragged_cmd");
    ASSERT_EQ(events.back().parameters.size(), 1u);
    EXPECT_EQ(events.back().parameters[0], (std::pair<std::string, std::string>{"cmd_type", "jump"}));
}

TEST_F(PlacingTest, AUsedUpCommandCannotBeTakenUntilABlockOfItComesBack) {
    DragFromPalette(A::Collect, PanelBottom());
    ASSERT_EQ(Remaining(A::Collect), 0);
    DragFromPalette(A::Collect, PanelBottom());
    EXPECT_EQ(Program(), "C");
    // The refused press leaves its reason on the palette entry, and the next accepted one below
    // has to reset it to None.
    EXPECT_EQ(Entry(A::Collect)->GetComponent<ActionBlocks>()->rejectedReason,
              MicroBehaviourEnum::RejectedReason::UsedUp);

    DragBlock(BlockAt({0}), Nowhere());
    EXPECT_EQ(Remaining(A::Collect), 1);
    DragFromPalette(A::Collect, PanelBottom());
    EXPECT_EQ(Program(), "C");
    EXPECT_EQ(Entry(A::Collect)->GetComponent<ActionBlocks>()->rejectedReason,
              MicroBehaviourEnum::RejectedReason::None);
}

TEST_F(PlacingTest, TheAnswerOfThePanelsIsWhatWasBuilt) {
    // Replaces the stage from SetUp, which offers no function block.
    ShowStage(Stage({{A::Forward, -1}, {A::Loop, -1}, {A::If, -1}, {A::Collect, -1}, {A::Jump, -1},
                     {A::FunctionOne, -1}},
                    -1));
    DragFromPalette(A::Forward, PanelBottom());
    DragFromPalette(A::Loop, PanelBottom());
    GameObject* loop = BlockAt({1});
    DragFromPalette(A::Forward, Onto(loop));
    Tap(loop->transform.Find("LoopItems/LoopHeader/LoopNumberField")->gameObject());
    Tap(loop->GetComponent<LoopActionBlock>()->loopButtonsContainer->transform.Find("LoopCount2")->gameObject());
    // The bottom edge puts the If after the Loop, so it becomes the third block, {2}.
    DragFromPalette(A::If, OntoBottomEdge(loop));
    GameObject* test = BlockAt({2});
    DragFromPalette(A::Collect, Onto(test));
    Tap(test->transform.Find("IfItems/IfHeader/IfConditionField")->gameObject());
    // The conditions are numbered from 1 in the answer, so index 1 here appears as "condition":2
    // below.
    Tap(test->GetComponent<IfActionBlock>()->conditionsObject[1].get());
    DragFromPalette(A::FunctionOne, TopZone(), 0.3f);
    // The tap opens function one's panel, so the Jump dropped next lands there and not in the main
    // panel.
    Tap(Entry(A::FunctionOne));
    Seconds(0.55f);
    DragFromPalette(A::Jump, PanelBottom());
    ASSERT_EQ(Program(Panel::FunctionOne), "J");

    // Used twice below: as the child of the function block in the main answer, since a function
    // block carries its panel's contents, and as the whole answer of function one. The order
    // starts again at 1 in each child list.
    const auto jump = R"({"id":0,"order":1,"actionId":9,"count":0,"condition":0,"child":[]})";
    EXPECT_EQ(nlohmann::ordered_json::parse(cm->GetAnswerJSON(Panel::MainPanel)),
              nlohmann::ordered_json::parse(std::string(R"({"answer":[)") +
                                            R"({"id":0,"order":1,"actionId":14,"count":0,"condition":0,"child":[)" +
                                            jump + "]}," +
                                            R"({"id":0,"order":2,"actionId":7,"count":0,"condition":0,"child":[]},)"
                                            R"({"id":0,"order":3,"actionId":10,"count":2,"condition":0,"child":[)"
                                            R"({"id":0,"order":1,"actionId":7,"count":0,"condition":0,"child":[]}]},)"
                                            R"({"id":0,"order":4,"actionId":11,"count":0,"condition":2,"child":[)"
                                            R"({"id":0,"order":1,"actionId":8,"count":0,"condition":0,"child":[]}]}]})"));
    EXPECT_EQ(nlohmann::ordered_json::parse(cm->GetAnswerJSON(Panel::FunctionOne)),
              nlohmann::ordered_json::parse(std::string(R"({"answer":[)") + jump + "]}"));
    EXPECT_EQ(cm->GetAnswerJSON(Panel::FunctionTwo), R"({"answer":[]})");
}

TEST_F(PlacingTest, ALongProgramScrolledDownStillTakesDrops) {
    for (int i = 0; i < 12; ++i) DragFromPalette(A::Forward, PanelBottom());
    // The finger scrolls the list to its end by the empty margin beside the blocks.
    auto window = engine::UI::ScreenRect(cm->GetCurrentPanel()->parent());
    // Right at the window's edge, since a press on a block would drag that block instead of
    // scrolling.
    Vector2 margin{window->xMax() - 8, window->center().y - 250};
    engine::Input::PressAt(margin);
    Frames(1);
    for (int i = 1; i <= 20; ++i) {
        // Twenty steps of 60 move the finger up by 1200, and the release below is at that same
        // point, so it adds no movement.
        engine::Input::MoveTo({margin.x, margin.y + 60.0f * i});
        Frames(1);
    }
    engine::Input::ReleaseAt({margin.x, margin.y + 1200});
    Frames(2);
    // Position 0 is the end of the list. Without this check the drops below could pass without any
    // scrolling.
    ASSERT_LT(cm->mainPanelScrollRect->verticalNormalizedPosition(), 0.01f);

    // Onto the last block, now in view, and onto the empty end below it.
    DragFromPalette(A::Jump, Onto(BlockAt({11})));
    EXPECT_EQ(Program(), "F,F,F,F,F,F,F,F,F,F,F,F,J");
    DragFromPalette(A::Collect, PanelBottom());
    EXPECT_EQ(Program(), "F,F,F,F,F,F,F,F,F,F,F,F,J,C");
    EXPECT_EQ(Counter(), "14");
}

// A press and a release without movement between them move nothing: not in the same frame
// (a quick tap), not after holding still.
TEST_F(PlacingTest, ATapOnAPlacedBlockLeavesItWhereItWas) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 7},
        {"type": 10, "count": 2, "commands": [{"type": 9}, {"type": 5}]},
        {"type": 11, "commands": [{"type": 10, "commands": [{"type": 8}]}]}
    ])");
    ShowStage(Stage({{A::Forward, -1}, {A::RotateLeft, 3}, {A::Jump, 2}, {A::Loop, 3}, {A::If, 2}, {A::Collect, 1}},
                    -1, preset));
    const std::string program = "F,LP_L2,J,TL,LP_end,IF_Cs,LP_L1,C,LP_end,IF_end";
    ASSERT_EQ(Program(), program);
    // Covers blocks in the panel, in a Loop and two levels deep, as well as a Loop inside an If
    // and one in the panel.
    const std::vector<std::vector<int>> paths{{0}, {1, 0}, {1, 1}, {2, 0, 0}, {2, 0}, {1}};
    for (bool holdStill : {false, true}) {
        for (const auto& path : paths) {
            // Names the failing case by depth and last index: {2, 0, 0} shows as 3/0 and {2, 0} as
            // 2/0.
            SCOPED_TRACE(testing::Message() << (holdStill ? "held still at " : "tapped at ") << path.size() << "/"
                                            << path.back());
            GameObject* block = BlockAt(path);
            const float width = Size(block).x;
            // On the block's left end (a Loop's or If's header), where the finger goes down and up.
            auto seen = engine::UI::ScreenRect(block);
            // A Loop's middle can lie over the blocks it holds, so the point is measured from the
            // top left corner, halfway down a header of 100.
            const Vector2 at{seen->xMin() + 40, seen->yMax() - 50};
            engine::Input::PressAt(at);
            if (holdStill) Frames(10);  // else released in the same frame
            engine::Input::ReleaseAt(at);
            Frames(2);
            EXPECT_EQ(Program(), program);
            // The same object has to stand there, not a new copy that would give the same program
            // text.
            EXPECT_EQ(BlockAt(path), block);
            EXPECT_EQ(Size(block).x, width);
            EXPECT_FALSE(cm->isAnyCommandDragging);
            EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size());
        }
    }
    EXPECT_EQ(Counter(), "7");
    EXPECT_EQ(Remaining(A::Jump), 1) << "the preset Jump holds its use; the taps took none";
}

// Where a drop lands follows the kinds of the blocks, whatever their scene objects are called.
TEST_F(PlacingTest, DropsFollowTheBlocksKindsNotTheirObjectNames) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 10, "commands": [{"type": 7}]},
        {"type": 11, "commands": [{"type": 9}]}
    ])");
    ShowStage(Stage({{A::Forward, -1}, {A::Jump, 2}, {A::Loop, 3}, {A::If, 2}}, -1, preset));
    int renamed = 0;
    // A std::function, because the lambda calls itself by name.
    std::function<void(GameObject*)> rename = [&](GameObject* g) {
        for (const auto& child : g->children()) {
            if (child->name.find("Loop") != std::string::npos || child->name.find("If") != std::string::npos)
                child->name = "Part" + std::to_string(++renamed);
            // Goes on below renamed objects too, so the inner parts of a Loop or If lose their
            // names as well.
            rename(child.get());
        }
    };
    rename(Panel(::Panel::MainPanel));
    // There are only two such blocks, so more than four renamed objects shows that their parts
    // were reached too.
    ASSERT_GT(renamed, 4);

    DragFromPalette(A::Forward, Onto(BlockAt({0, 0})));
    EXPECT_EQ(Program(), "LP_L1,F,F,LP_end,IF_Cs,J,IF_end");
    DragFromPalette(A::Jump, Onto(BlockAt({1, 0})));
    EXPECT_EQ(Program(), "LP_L1,F,F,LP_end,IF_Cs,J,J,IF_end");
    // The width of 430 confirms that the Jump stands inside the If.
    EXPECT_EQ(Size(BlockAt({1, 1})).x, 430);
}
