// The base of the app's sprite buttons.

#include "shell/CustomBtnBase.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UIGraphics.h"
#include "engine/UICanvas.h"
#include "engine/UIGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for a real sprite button by recording the two hooks the base calls, without drawing
// anything.
class RecordingButton : public CustomBtnBase {
public:
    int inits = 0;
    // States are kept in the order they were shown, so a test can compare the whole sequence and
    // notice a repeated or extra one.
    std::vector<BtnState> shown;
    void Init() override { ++inits; }
    void SetDisplay(BtnState state) override { shown.push_back(state); }
};

class CustomBtnBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is global, so it is emptied before and after each test. The objects below
        // belong to it, and the fixture only keeps plain pointers to them.
        engine::Engine::Reset();
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        object = engine::GameObject::Create("SpriteButton", canvas);
        object->AddComponent<engine::Image>();
        button = object->AddComponent<RecordingButton>();
        button->onClick.AddListener([this] { ++clicks; });
        // One frame lets the button start up, so tests begin with inits at 1.
        engine::Engine::RunFrames(1);
    }
    void TearDown() override { engine::Engine::Reset(); }

    engine::GameObject* object = nullptr;
    RecordingButton* button = nullptr;
    int clicks = 0;
};

TEST_F(CustomBtnBaseTest, InitialisesOnceAndShowsPressAndRelease) {
    EXPECT_EQ(button->inits, 1);
    // A second call must find the button initialised and leave Init alone.
    button->Init_Base();
    EXPECT_EQ(button->inits, 1);

    engine::Input::Press(object);
    engine::Engine::RunFrames(1);
    EXPECT_TRUE(button->isPressed);
    engine::PointerEventData e;
    // Entering while pressed shows Pressed again and not Highlighted, which is the second Pressed
    // in the sequence below. After the release the same call gives Highlighted.
    button->OnPointerEnter(e);  // back over it while still pressed
    engine::Input::Release(object);
    engine::Engine::RunFrames(1);
    EXPECT_FALSE(button->isPressed);
    EXPECT_EQ(clicks, 1);
    button->OnPointerEnter(e);
    button->OnPointerExit(e);
    // The injected press first brings the pointer over the button (Highlighted).
    EXPECT_EQ(button->shown, (std::vector<BtnState>{BtnState::Highlighted, BtnState::Pressed, BtnState::Pressed,
                                                     BtnState::Normal, BtnState::Highlighted, BtnState::Normal}));
}

TEST_F(CustomBtnBaseTest, ANonInteractableButtonIgnoresThePointer) {
    button->SetIsInteractable(false);
    EXPECT_FALSE(button->GetIsInteractable());
    // Disabling shows one state. The click and the enter that follow must add none, so the size is
    // still 1 afterwards.
    EXPECT_EQ(button->shown, (std::vector<BtnState>{BtnState::Disabled}));
    engine::Input::Click(object);
    engine::Engine::RunFrames(1);
    engine::PointerEventData e;
    button->OnPointerEnter(e);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed);
    EXPECT_EQ(button->shown.size(), 1u);

    // Enabling shows Normal at once, without waiting for the pointer.
    button->SetIsInteractable(true);
    EXPECT_EQ(button->shown.back(), BtnState::Normal);
    engine::Input::Click(object);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(CustomBtnBaseTest, SettingInteractivityFirstInitialisesTheButton) {
    engine::GameObject* fresh = engine::GameObject::Create("Fresh");
    // While inactive the object has not started, so the setter itself has to initialise the
    // button. Activating it later must not run Init again.
    fresh->SetActive(false);
    auto* b = fresh->AddComponent<RecordingButton>();
    b->SetIsInteractable(true);
    EXPECT_EQ(b->inits, 1);
    EXPECT_TRUE(b->isInitialized);
    fresh->SetActive(true);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(b->inits, 1);
}

TEST_F(CustomBtnBaseTest, TheMouseMovingOverTheButtonHighlightsItUntilItLeavesOrHides) {
    auto rect = engine::UI::ScreenRect(object);
    ASSERT_TRUE(rect);
    // A point 50 beyond the right and upper edges. Parking the pointer there first makes the move
    // to the centre a real entry.
    const engine::Vector2 away{rect->xMax() + 50, rect->yMax() + 50};
    engine::Input::MoveTo(away);
    engine::Input::MoveTo(rect->center());
    engine::Engine::RunFrames(1);
    EXPECT_EQ(button->shown, (std::vector<BtnState>{BtnState::Highlighted}));
    engine::Input::MoveTo(away);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(button->shown.back(), BtnState::Normal);

    // Cleared so that the next comparison covers only the highlight and the single Normal that
    // hiding brings.
    button->shown.clear();
    engine::Input::MoveTo(rect->center());
    engine::Engine::RunFrames(1);
    object->SetActive(false);  // hidden under the pointer: it does not keep the highlight
    engine::Engine::RunFrames(1);
    EXPECT_EQ(button->shown, (std::vector<BtnState>{BtnState::Highlighted, BtnState::Normal}));
    object->SetActive(true);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(button->shown.back(), BtnState::Normal) << "back again, it waits for the pointer to move";
}

}  // namespace
