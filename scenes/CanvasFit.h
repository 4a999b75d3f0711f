#pragma once

#include "engine/Component.h"

// Keeps the whole reference layout of the canvas it sits on inside the window: a window
// narrower than the reference (4:3, portrait) matches its width, a wider one its height, so
// that objects anchored to opposite sides never run into each other.
class CanvasFit : public engine::Component {
public:
    void Awake() override { Fit(); }
    void Update() override { Fit(); }
    void Fit();
    // The match (0 width, 1 height) for a window of that size against the reference size.
    static float MatchFor(float width, float height, float referenceWidth, float referenceHeight);
};
