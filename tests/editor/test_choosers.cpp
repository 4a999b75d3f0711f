// The loop-count and if-condition lists.

#include "EditorFixture.h"

#include "engine/Screen.h"
#include "engine/UILayout.h"

class ChoosersTest : public EditorTest {
protected:
    // The base fixture is set up first, then a stage is shown that offers the three blocks. The -1
    // beside each command leaves its use without a limit.
    void SetUp() override {
        EditorTest::SetUp();
        ShowStage(Stage({{A::Forward, -1}, {A::Loop, -1}, {A::If, -1}}, -1));
    }

    // The path is followed from g downwards and must exist, since the result of Find is used
    // unchecked.
    static GameObject* Child(GameObject* g, const std::string& path) { return g->transform.Find(path)->gameObject(); }
    static GameObject* CountField(GameObject* loop) { return Child(loop, "LoopItems/LoopHeader/LoopNumberField"); }
    static GameObject* ConditionField(GameObject* test) { return Child(test, "IfItems/IfHeader/IfConditionField"); }
    // Starts from the list held by the Loop's component and not from a path below the block,
    // because an open list hangs under the backdrop. This way the entry is found in both states.
    static GameObject* CountEntry(GameObject* loop, const std::string& name) {
        return Child(loop->GetComponent<LoopActionBlock>()->loopButtonsContainer.get(), name);
    }
    // Reads the grid's top padding, which the tests use to see where an open list's buttons start
    // and that closing restores it.
    static float TopOffset(const engine::Ref<GameObject>& list) {
        return list->GetComponent<engine::GridLayoutGroup>()->padding.top;
    }
};

TEST_F(ChoosersTest, ALoopCountIsChosenFromItsListAndShown) {
    DragFromPalette(A::Loop, PanelBottom());
    // BlockAt takes a path of positions: {0} is the first block of the panel, and a further number
    // would go into that block's own list.
    GameObject* loopBlock = BlockAt({0});
    auto* loop = loopBlock->GetComponent<LoopActionBlock>();
    EXPECT_EQ(loop->loopNumber->text, "1");

    Tap(CountField(loopBlock));
    EXPECT_TRUE(cm->loopContainerOpen);
    EXPECT_TRUE(loop->loopButtonsContainer->activeInHierarchy());
    EXPECT_TRUE(ui.backdrop->activeSelf());
    EXPECT_EQ(cm->TempLoopIfBlock.get(), loopBlock);
    // Above the backdrop, in the same place on the screen.
    EXPECT_EQ(loop->loopButtonsContainer->parent(), ui.backdrop);
    // The list has changed parents, so the padding is checked as well as the parent.
    EXPECT_EQ(TopOffset(loop->loopButtonsContainer), 105);

    // The tap stores the count, shows it on the block and closes the list in one go, so the list
    // must be back under its old parent and the backdrop hidden.
    Tap(CountEntry(loopBlock, "LoopCount4"));
    EXPECT_EQ(loop->loopNumber->text, "4");
    EXPECT_EQ(loop->loopCount, 4);
    EXPECT_FALSE(cm->loopContainerOpen);
    EXPECT_FALSE(loop->loopButtonsContainer->activeSelf());
    EXPECT_EQ(loop->loopButtonsContainer->parent(), loop->loopButtonsContainerParent.get());
    EXPECT_FALSE(ui.backdrop->activeSelf());

    Tap(CountField(loopBlock));
    Tap(CountEntry(loopBlock, "LoopCountInfinity"));
    EXPECT_EQ(loop->loopNumber->text, "∞");
    // Endless looping is stored as the count 999. The label shows the infinity sign for it and the
    // program text says Linf, so neither prints the number.
    EXPECT_EQ(loop->loopCount, 999);
    EXPECT_EQ(Program(), "LP_Linf,LP_end");

    // A tap on the backdrop closes the list and keeps the count.
    Tap(CountField(loopBlock));
    Tap(ui.backdrop);
    EXPECT_FALSE(cm->loopContainerOpen);
    EXPECT_FALSE(ui.backdrop->activeSelf());
    EXPECT_EQ(loop->loopCount, 999);
}

TEST_F(ChoosersTest, AConditionIsChosenFromItsListAndShownByItsPicture) {
    DragFromPalette(A::If, PanelBottom());
    GameObject* ifBlock = BlockAt({0});
    auto* test = ifBlock->GetComponent<IfActionBlock>();
    EXPECT_EQ(test->ifConditionEnum, 1);

    Tap(ConditionField(ifBlock));
    EXPECT_TRUE(cm->ifContainerOpen);
    EXPECT_EQ(test->ifButtonsContainer->parent(), ui.backdrop);
    // Conditions are numbered from 1 while the array starts at 0, so the entry at index 2 gives
    // condition 3, written as Cr in the program.
    Tap(test->conditionsObject[2].get());
    EXPECT_EQ(test->ifConditionEnum, 3);
    EXPECT_EQ(test->ifImage->sprite, "Conditions/CanGoRight");
    EXPECT_FALSE(cm->ifContainerOpen);
    EXPECT_EQ(test->ifButtonsContainer->parent(), test->ifButtonsContainerParent.get());
    // Changing parents can leave an offset behind, so the list must also sit at the origin of its
    // old parent again.
    EXPECT_EQ(LocalPosition(test->ifButtonsContainer.get()), (Vector2{0, 0}));
    EXPECT_EQ(Program(), "IF_Cr,IF_end");
}

// Wherever its block stands, in every window shape, an open list is wholly on the screen: its
// background and its buttons together. Closed, it goes back to its block.
TEST_F(ChoosersTest, AnOpenListIsWhollyOnTheScreenWhereverItsBlockStands) {
    struct Window {
        int width, height;
    };
    int lowOnes = 0;  // lists that would have reached below the screen where they stood
    for (Window window : {Window{1920, 1080}, Window{800, 600}, Window{1280, 1024}, Window{2560, 1080}, Window{1080, 1920}}) {
        engine::Screen::SetSize(window.width, window.height);
        const engine::Rect screen{0, 0, static_cast<float>(window.width), static_cast<float>(window.height)};
        // Each round puts 0 to 9 Forward blocks in front of a Loop and an If, which pushes the two
        // further down. With before = 3 the Loop is block 3 and the If block 4, the two values
        // that which takes.
        for (int before = 0; before <= 9; ++before) {
            nlohmann::ordered_json preset = nlohmann::ordered_json::array();
            for (int i = 0; i < before; ++i) preset.push_back({{"type", 7}});
            preset.push_back({{"type", 10}});
            preset.push_back({{"type", 11}});
            ShowStage(Stage({{A::Forward, -1}, {A::Loop, -1}, {A::If, -1}}, -1, preset));
            for (int which : {before, before + 1}) {
                SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << ", block " << which);
                GameObject* block = BlockAt({which});
                const bool isLoop = block->GetComponent<LoopActionBlock>() != nullptr;
                GameObject* field = isLoop ? CountField(block) : ConditionField(block);
                // Scrolled into view, as the child would scroll the panel to reach it.
                auto viewport = engine::UI::ScreenRect(cm->GetCurrentPanel()->parent());
                // The viewport is the panel's parent, so its rectangle stays valid when the panel
                // scrolls inside it. The field's centre is measured again afterwards because the
                // field does move.
                if (!viewport->Contains(CentreOf(field))) {
                    cm->mainPanelScrollRect->SetVerticalNormalizedPosition(0);
                    Frames(1);
                }
                // A field that neither scroll position brings into view is left out, as the child
                // could not tap it there.
                if (!viewport->Contains(CentreOf(field))) continue;
                GameObject* list = isLoop ? block->GetComponent<LoopActionBlock>()->loopButtonsContainer.get()
                                          : block->GetComponent<IfActionBlock>()->ifButtonsContainer.get();
                // Parent and rectangle are taken before the tap, because opening moves the list.
                // They are what the closed list is compared with at the end.
                GameObject* home = list->parent();
                auto closed = engine::UI::ScreenRect(list);
                // Screen y grows upwards from 0, so a negative lower edge means that the closed
                // list reaches below the screen.
                if (closed->yMin() < 0) ++lowOnes;

                Tap(field);
                ASSERT_TRUE(cm->loopContainerOpen || cm->ifContainerOpen);
                auto open = engine::UI::ScreenRect(list);
                // The background is held to the exact screen edges, while the buttons get half a
                // unit of play against the background. Together they keep the buttons on the
                // screen to within that half unit.
                EXPECT_GE(open->xMin(), screen.xMin());
                EXPECT_LE(open->xMax(), screen.xMax());
                EXPECT_GE(open->yMin(), screen.yMin());
                EXPECT_LE(open->yMax(), screen.yMax());
                for (const auto& button : list->children()) {
                    // Hidden entries are not shown to the child, so their rectangles do not count.
                    if (!button->activeSelf()) continue;
                    auto r = engine::UI::ScreenRect(button.get());
                    EXPECT_GE(r->xMin(), open->xMin() - 0.5f) << button->name;
                    EXPECT_LE(r->xMax(), open->xMax() + 0.5f) << button->name;
                    EXPECT_GE(r->yMin(), open->yMin() - 0.5f) << button->name;
                    EXPECT_LE(r->yMax(), open->yMax() + 0.5f) << button->name;
                }

                Tap(ui.backdrop);
                EXPECT_FALSE(cm->loopContainerOpen || cm->ifContainerOpen);
                EXPECT_FALSE(ui.backdrop->activeSelf());
                EXPECT_EQ(list->parent(), home);
                EXPECT_EQ(engine::UI::ScreenRect(list), closed);
                // Opening may shift the buttons through the top padding, so closing has to put the
                // constant back or the next opening would start from a shifted list.
                EXPECT_EQ(TopOffset(engine::Ref<GameObject>(list)), LoopActionBlock::kListTopOffset);
            }
        }
    }
    // The screen size is global state, so it is reset for the tests that follow.
    engine::Screen::Reset();
    EXPECT_GT(lowOnes, 0) << "no block stood low enough to test the lower edge";
}

TEST_F(ChoosersTest, NeitherListOpensWhileAProgramRuns) {
    DragFromPalette(A::Loop, PanelBottom());
    DragFromPalette(A::If, PanelBottom());
    Tap(runButton);
    // The flag reads the other way round from its name: it is false while a program runs and true
    // when the editor is free.
    ASSERT_FALSE(cm->areCommandsRunning);
    Tap(CountField(BlockAt({0})));
    Tap(ConditionField(BlockAt({1})));
    EXPECT_FALSE(cm->loopContainerOpen);
    EXPECT_FALSE(cm->ifContainerOpen);
    EXPECT_FALSE(ui.backdrop->activeSelf());
}

// The chosen number is the position of the first shown condition counted from 1: with false, true,
// true, false it is 2. With none shown it falls back to 1, although that entry is hidden too.
TEST_F(ChoosersTest, PresetConditionsOfferOnlyTheShownOnesAndPickTheFirst) {
    struct Case {
        const char* conditions;
        int chosen;
        std::vector<bool> shown;
    };
    const std::vector<Case> cases{
        {R"([{"isShow":false},{"isShow":true},{"isShow":true},{"isShow":false}])", 2, {false, true, true, false}},
        {R"([{"isShow":false},{"isShow":false},{"isShow":false},{"isShow":true}])", 4, {false, false, false, true}},
        {R"([{"isShow":false},{"isShow":false},{"isShow":false},{"isShow":false}])", 1, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        nlohmann::ordered_json preset = nlohmann::ordered_json::array();
        preset.push_back({{"type", 11}, {"condition", nlohmann::ordered_json::parse(c.conditions)}});
        ShowStage(Stage({{A::If, -1}}, -1, preset));
        auto* test = BlockAt({0})->GetComponent<IfActionBlock>();
        EXPECT_EQ(test->ifConditionEnum, c.chosen) << c.conditions;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(test->conditionsObject[i]->activeSelf(), c.shown[i]) << c.conditions << i;
        EXPECT_FALSE(cm->ifContainerOpen);
        EXPECT_FALSE(ui.backdrop->activeSelf());
    }
}

// Values outside the offered choices fall back to 1: loop counts 0, 6 and -1, and conditions 0 and
// 5. The valid ones come back unchanged, 999 among them.
TEST_F(ChoosersTest, CountsMapToLoopKinds) {
    for (auto [given, kind] : std::vector<std::pair<int, int>>{{0, 1}, {6, 1}, {-1, 1}, {3, 3}, {999, 999}})
        EXPECT_EQ(LoopActionBlock::GetLoopCountByTypeEnum(given), kind) << given;
    for (auto [given, kind] : std::vector<std::pair<int, int>>{{0, 1}, {5, 1}, {2, 2}, {4, 4}})
        EXPECT_EQ(IfActionBlock::GetConditionByTypeEnum(given), kind) << given;
    // A preset count that is no loop count is one pass.
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([{"type": 10, "count": 7}])");
    ShowStage(Stage({{A::Loop, -1}}, -1, preset));
    EXPECT_EQ(BlockAt({0})->GetComponent<LoopActionBlock>()->loopCount, 1);
    EXPECT_EQ(BlockAt({0})->GetComponent<LoopActionBlock>()->loopNumber->text, "1");
}

TEST_F(ChoosersTest, AStageStartedOverAnOpenListLeavesTheEditorUsable) {
    // The stage starts over (a restart from the server, a teacher's next question) while a list
    // is open: the list goes with its block, and blocks can be taken again.
    for (A command : {A::Loop, A::If}) {
        DragFromPalette(command, PanelBottom());
        GameObject* block = BlockAt({0});
        Tap(command == A::Loop ? CountField(block) : ConditionField(block));
        ASSERT_TRUE(cm->loopContainerOpen || cm->ifContainerOpen);
        const size_t backdropChildren = ui.backdrop->children().size();
        // The open list is the backdrop's only child. It no longer hangs under its block, so
        // removing the block alone would leave it there.
        ASSERT_EQ(backdropChildren, 1u);

        ShowStage(Stage({{A::Forward, -1}, {A::Loop, -1}, {A::If, -1}}, -1));
        EXPECT_FALSE(cm->loopContainerOpen);
        EXPECT_FALSE(cm->ifContainerOpen);
        EXPECT_FALSE(ui.backdrop->activeSelf());
        EXPECT_TRUE(ui.backdrop->children().empty());
        // Taking a block needs both open flags cleared, so a successful drop shows that the editor
        // is usable.
        DragFromPalette(A::Forward, PanelBottom());
        EXPECT_EQ(Program(), "F") << static_cast<int>(command);
        // Empties the panel, so that in the next round the new block is again the one at {0}.
        DragBlock(BlockAt({0}), Nowhere());
    }
}
