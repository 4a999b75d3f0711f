#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/CustomBtnBase.h"

#include <string>

// A sprite button that tints its picture when highlighted or pressed and swaps to its own
// sprite when it cannot be pressed.
class NonInteractableSpriteBtn : public CustomBtnBase {
public:
    std::string nonInteractableSprite;
    engine::Color normalColor{1, 1, 1, 1};
    engine::Color highlightedColor{245.0f / 255, 245.0f / 255, 245.0f / 255, 1};
    engine::Color pressColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 1};
    engine::Color disabledColor{1, 1, 1, 1};

    // Filled by Init from the image on the button's own object.
    engine::Ref<engine::Image> btnImage;
    std::string interactableSprite;
    engine::Color btnImageBaseColor{1, 1, 1, 1};

    void Init() override;
    void SetDisplay(BtnState btnState) override;
    void RemapReferences(const engine::CloneMap& map) override;
};
