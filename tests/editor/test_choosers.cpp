// The loop-count and if-condition lists.

#include "EditorFixture.h"

#include "engine/UILayout.h"

class ChoosersTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ShowStage(Stage({{A::Forward, -1}, {A::Loop, -1}, {A::If, -1}}, -1));
    }

    static GameObject* Child(GameObject* g, const std::string& path) { return g->transform.Find(path)->gameObject(); }
    static GameObject* CountField(GameObject* loop) { return Child(loop, "LoopItems/LoopHeader/LoopNumberField"); }
    static GameObject* ConditionField(GameObject* test) { return Child(test, "IfItems/IfHeader/IfConditionField"); }
    static GameObject* CountEntry(GameObject* loop, const std::string& name) {
        return Child(loop->GetComponent<LoopActionBlock>()->loopButtonsContainer.get(), name);
    }
    static float TopOffset(const engine::Ref<GameObject>& list) {
        return list->GetComponent<engine::GridLayoutGroup>()->padding.top;
    }
};

TEST_F(ChoosersTest, ALoopCountIsChosenFromItsListAndShown) {
    DragFromPalette(A::Loop, PanelBottom());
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
    EXPECT_EQ(TopOffset(loop->loopButtonsContainer), 105);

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
    Tap(test->conditionsObject[2].get());
    EXPECT_EQ(test->ifConditionEnum, 3);
    EXPECT_EQ(test->ifImage->sprite, "Conditions/CanGoRight");
    EXPECT_FALSE(cm->ifContainerOpen);
    EXPECT_EQ(test->ifButtonsContainer->parent(), test->ifButtonsContainerParent.get());
    EXPECT_EQ(LocalPosition(test->ifButtonsContainer.get()), (Vector2{0, 0}));
    EXPECT_EQ(Program(), "IF_Cr,IF_end");
}

TEST_F(ChoosersTest, AListLowOnTheScreenOpensHigherUpAndGoesBackWhenClosed) {
    // Seven blocks push the Loop to the bottom of the window.
    nlohmann::ordered_json preset = nlohmann::ordered_json::array();
    for (int i = 0; i < 7; ++i) preset.push_back({{"type", 7}});
    preset.push_back({{"type", 10}});
    ShowStage(Stage({{A::Forward, -1}, {A::Loop, -1}, {A::If, -1}}, -1, preset));
    GameObject* low = BlockAt({7});
    auto* loop = low->GetComponent<LoopActionBlock>();

    Tap(CountField(low));
    ASSERT_TRUE(cm->loopContainerOpen);
    EXPECT_LE(LocalPosition(loop->loopButtonsContainer.get()).y, -375);
    EXPECT_EQ(TopOffset(loop->loopButtonsContainer), -540);
    EXPECT_TRUE(loop->needToAdjustContainer);
    Tap(CountEntry(low, "LoopCount2"));
    EXPECT_EQ(TopOffset(loop->loopButtonsContainer), 105);
    EXPECT_FALSE(loop->needToAdjustContainer);

    // A Loop at the top opens its list as it is.
    DragFromPalette(A::Loop, TopZone());
    GameObject* high = BlockAt({0});
    Tap(CountField(high));
    EXPECT_GT(LocalPosition(high->GetComponent<LoopActionBlock>()->loopButtonsContainer.get()).y, -375);
    EXPECT_EQ(TopOffset(high->GetComponent<LoopActionBlock>()->loopButtonsContainer), 105);
}

TEST_F(ChoosersTest, NeitherListOpensWhileAProgramRuns) {
    DragFromPalette(A::Loop, PanelBottom());
    DragFromPalette(A::If, PanelBottom());
    Tap(runButton);
    ASSERT_FALSE(cm->areCommandsRunning);
    Tap(CountField(BlockAt({0})));
    Tap(ConditionField(BlockAt({1})));
    EXPECT_FALSE(cm->loopContainerOpen);
    EXPECT_FALSE(cm->ifContainerOpen);
    EXPECT_FALSE(ui.backdrop->activeSelf());
}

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
        ASSERT_EQ(backdropChildren, 1u);

        ShowStage(Stage({{A::Forward, -1}, {A::Loop, -1}, {A::If, -1}}, -1));
        EXPECT_FALSE(cm->loopContainerOpen);
        EXPECT_FALSE(cm->ifContainerOpen);
        EXPECT_FALSE(ui.backdrop->activeSelf());
        EXPECT_TRUE(ui.backdrop->children().empty());
        DragFromPalette(A::Forward, PanelBottom());
        EXPECT_EQ(Program(), "F") << static_cast<int>(command);
        DragBlock(BlockAt({0}), Nowhere());
    }
}
