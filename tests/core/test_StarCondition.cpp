/*
 * Plays an authoring session on the widget that composes a star condition: a key is set, an
 * operator, number and selector are chosen or handed over, and the resulting text and the visible
 * lists are checked. The fixture resets the engine and builds a fresh object tree before each
 * test, so choices do not leak between tests. One composed text also goes to a
 * StarConditionManager, which ties the writing side to the reading side.
 */
#include "core/StarCondition.h"
#include "core/StarConditionManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

namespace {

// The composing widget with its labels and two lists, as an authoring screen lays it out.
class StarConditionWidgetTest : public ::testing::Test {
protected:
    engine::GameObject* root = nullptr;
    StarCondition* widget = nullptr;

    void SetUp() override {
        engine::Engine::Reset();
        root = engine::GameObject::Create("StarCondition");
        widget = root->AddComponent<StarCondition>();
        auto label = [&](const char* name) { return engine::GameObject::Create(name, root)->AddComponent<engine::Label>(); };
        widget->conditionText = label("ConditionText");
        widget->buttonText = label("OperatorText");
        widget->numberField = label("NumberField");
        widget->loopOrIfSelector = engine::GameObject::Create("LoopOrIf", root);
        widget->loopOrIfText = engine::GameObject::Create("LoopOrIfText", widget->loopOrIfSelector.get())
                                   ->AddComponent<engine::Label>();
        widget->buttonContainer = engine::GameObject::Create("Operators", root);
        widget->loopOrIfButtonContainer = engine::GameObject::Create("Selectors", root);
        // Both lists start closed, so a later true from activeSelf() can come from an open call
        // alone.
        widget->buttonContainer->SetActive(false);
        widget->loopOrIfButtonContainer->SetActive(false);
    }
};

TEST_F(StarConditionWidgetTest, ChoicesShowOnTheLabelsAndComposeTheConditionText) {
    widget->SetCondition(static_cast<int>(ConditionKeys::loop), "Loops");
    EXPECT_EQ(widget->conditionText->text, "Loops");
    EXPECT_TRUE(widget->loopOrIfSelector->activeSelf());

    widget->OnOpenButtonContainer();
    EXPECT_TRUE(widget->buttonContainer->activeSelf());
    widget->OnChooseOperator(">=");
    EXPECT_FALSE(widget->buttonContainer->activeSelf()) << "a choice closes its list";
    widget->OnOpenLoopOrIfButtonContainer();
    EXPECT_TRUE(widget->loopOrIfButtonContainer->activeSelf());
    widget->OnChooseLoopOrIfId("3");
    EXPECT_FALSE(widget->loopOrIfButtonContainer->activeSelf());
    EXPECT_EQ(widget->GetConditionString(), "loop(3)>=1") << "an empty number is written 1";
    EXPECT_EQ(widget->conditionString, "loop(3)>=1");

    // What the widget composes is what the stage's conditions read back.
    StarConditionCounts counts;
    // One loop entry with count 3 and one command gives the value 1, and 1>=1 holds.
    counts.loopConditions = {{3, 1}};
    StarConditionManager manager;
    EXPECT_TRUE(manager.EvaluateConditions(widget->conditionString, counts));

    widget->SetCondition(static_cast<int>(ConditionKeys::ifCondition), "If");
    // The empty third argument replaces the selector 3 chosen earlier; if it were skipped, the
    // text would read if(3)<2.
    widget->SetConditionDetails("<", "2", "");
    EXPECT_EQ(widget->GetConditionString(), "if(1)<2") << "an empty selector is written 1";
}

TEST_F(StarConditionWidgetTest, KeysWithoutASelectorHideItAndLeaveItOut) {
    widget->SetCondition(static_cast<int>(ConditionKeys::loop), "Loops");
    widget->SetConditionDetails("=", "2", "k");
    // The list is opened before the key changes, so the check below proves that SetCondition
    // closes an open list.
    widget->OnOpenLoopOrIfButtonContainer();
    widget->SetCondition(static_cast<int>(ConditionKeys::fcn2), "Function 2");
    EXPECT_FALSE(widget->loopOrIfSelector->activeSelf());
    EXPECT_FALSE(widget->loopOrIfButtonContainer->activeSelf());
    widget->OnOpenLoopOrIfButtonContainer();
    EXPECT_FALSE(widget->loopOrIfButtonContainer->activeSelf()) << "no selector list for fcn2";
    // The operator and number survive the change of key, while the selector k drops out of the
    // text.
    EXPECT_EQ(widget->GetConditionString(), "fcn2=2");

    widget->SetCondition(42, "nothing");
    EXPECT_EQ(widget->condition, ConditionKeys::fcn2) << "an unknown key changes nothing";
    EXPECT_EQ(widget->conditionText->text, "Function 2");
}

TEST_F(StarConditionWidgetTest, CloseRemovesTheWidget) {
    // The Ref turns false once its object is gone, whereas the raw root pointer could not be
    // tested then. The frame has to run first, because the removal is checked after it.
    engine::Ref<engine::GameObject> handle = root;
    widget->OnCloseButtonClick();
    engine::Engine::RunFrames(1);
    EXPECT_FALSE(handle);
}

}  // namespace
