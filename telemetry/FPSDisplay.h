#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

#include <string>

namespace engine {
class Label;
}

// A small frame-rate overlay: the frame time, smoothed 10 % toward each frame's duration, and its
// rate, "16.7 ms (60 fps)", in white at the top left, 2 % of the screen high. Put it on an object
// under a canvas; it makes its label on a child named "FPS".
class FPSDisplay : public engine::Component {
public:
    void Start() override;
    void Update() override;

    float smoothedDeltaTime() const { return deltaTime_; }
    // "{0:0.0} ms ({1:0.} fps)" of a frame time in seconds.
    static std::string Text(float deltaTime);
    engine::Label* label() { return label_.get(); }

private:
    float deltaTime_ = 0.0f;
    engine::Ref<engine::Label> label_;
};
