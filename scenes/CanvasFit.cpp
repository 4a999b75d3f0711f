/*
 * Chooses between matching width and height by comparing aspect ratios, and writes the result to
 * the canvas on the same object.
 */
#include "scenes/CanvasFit.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/UICanvas.h"

float CanvasFit::MatchFor(float width, float height, float referenceWidth, float referenceHeight) {
    if (height <= 0 || referenceHeight <= 0) return 0.5f;
    // A 1024x768 window against 1920x1080 gives 1.33 < 1.78, so 0; equal ratios give 1.
    return width / height < referenceWidth / referenceHeight ? 0.0f : 1.0f;
}

void CanvasFit::Fit() {
    auto* canvas = GetComponent<engine::Canvas>();
    if (!canvas) return;
    const float match = MatchFor(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()),
                                 canvas->referenceResolution.x, canvas->referenceResolution.y);
    if (canvas->matchWidthOrHeight != match) canvas->matchWidthOrHeight = match;
}
