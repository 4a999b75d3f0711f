// The sprite button that tints when pressed and swaps its sprite when disabled.

#include "shell/NonInteractableSpriteBtn.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"

#include <gtest/gtest.h>

namespace {

TEST(NonInteractableSpriteBtn, PressedTintsTheBaseColourAndDisabledShowsItsOwnSpriteInWhite) {
    // The engine state is global, so it is reset here and again at the end to keep objects from
    // leaking between tests.
    engine::Engine::Reset();
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* g = engine::GameObject::Create("AcceptButton", canvas);
    auto* image = g->AddComponent<engine::Image>();
    image->sprite = "UI/ButtonConfirm";
    image->color = {0.5f, 1.0f, 0.8f, 0.9f};
    auto* button = g->AddComponent<NonInteractableSpriteBtn>();
    button->nonInteractableSprite = "UI/ButtonDisabled";
    // The button's base colour and sprite are set on the image before this first frame, as both
    // are expected back later.
    engine::Engine::Frame();

    engine::Input::Press(g);
    engine::Engine::Frame();
    // Pressing multiplies the base colour by about 0.784 instead of replacing it, so red goes from
    // 0.5 to about 0.392. Alpha is left out and stays at 0.9.
    const float k = 200.0f / 255;
    EXPECT_EQ(image->sprite, "UI/ButtonConfirm");
    EXPECT_NEAR(image->color.r, 0.5f * k, 1e-5);
    EXPECT_NEAR(image->color.g, 1.0f * k, 1e-5);
    EXPECT_NEAR(image->color.b, 0.8f * k, 1e-5);
    EXPECT_NEAR(image->color.a, 0.9f, 1e-5);
    engine::Input::Release(g);
    engine::Engine::Frame();
    EXPECT_NEAR(image->color.r, 0.5f, 1e-5);

    button->SetDisplay(BtnState::Highlighted);
    // Green has a base of 1.0, so the highlighted factor shows here directly, at about 0.961.
    EXPECT_NEAR(image->color.g, 245.0f / 255, 1e-5);
    button->SetIsInteractable(false);
    EXPECT_EQ(image->sprite, "UI/ButtonDisabled");
    // The disabled sprite is drawn untinted: neither the base colour nor the highlight is applied
    // to it.
    EXPECT_EQ(image->color, engine::Color::white());
    button->SetIsInteractable(true);
    EXPECT_EQ(image->sprite, "UI/ButtonConfirm");
    // Enabling restores the base blue of 0.8 exactly, so the highlight from before is gone too.
    // Tints are worked out from the stored base and do not build up.
    EXPECT_NEAR(image->color.b, 0.8f, 1e-5);
    engine::Engine::Reset();
}

}  // namespace
