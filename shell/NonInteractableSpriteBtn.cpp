/*
 * Changes one image's sprite and colour to match the button state. Init must run before SetDisplay
 * and while the image still has its normal look, because it stores the sprite and colour that the
 * later states are built from.
 */
#include "shell/NonInteractableSpriteBtn.h"

#include "engine/GameObject.h"

namespace {
// Multiplies channel by channel: a base red of 0.5 under the default pressColor gives 0.5 *
// 200/255, about 0.39.
engine::Color Times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void NonInteractableSpriteBtn::RemapReferences(const engine::CloneMap& map) { map.Remap(btnImage); }

void NonInteractableSpriteBtn::Init() {
    btnImage = GetComponent<engine::Image>();
    if (!btnImage) return;
    interactableSprite = btnImage->sprite;
    btnImageBaseColor = btnImage->color;
}

void NonInteractableSpriteBtn::SetDisplay(BtnState btnState) {
    engine::Image* image = btnImage.get();
    if (!image) return;
    switch (btnState) {
        case BtnState::Normal:
            image->sprite = interactableSprite;
            image->color = Times(btnImageBaseColor, normalColor);
            break;
        case BtnState::Highlighted:
            image->sprite = interactableSprite;
            image->color = Times(btnImageBaseColor, highlightedColor);
            break;
        case BtnState::Pressed:
            image->sprite = interactableSprite;
            image->color = Times(btnImageBaseColor, pressColor);
            break;
        case BtnState::Disabled:
            image->sprite = nonInteractableSprite;
            // Set as it is, without the base colour, since it belongs to the other sprite.
            image->color = disabledColor;
            break;
    }
}
