/*
 * Start builds the label once; Update then smooths the frame time and rewrites the label's size
 * and text each frame.
 */
#include "telemetry/FPSDisplay.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UIGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void FPSDisplay::Start() {
    engine::GameObject* holder = engine::GameObject::Create("FPS", gameObject());
    holder->rect.anchorMin = {0, 1};
    holder->rect.anchorMax = {0, 1};
    holder->rect.pivot = {0, 1};
    holder->rect.sizeDelta = {400, 60};
    engine::Label* label = holder->AddComponent<engine::Label>();
    label->color = engine::Color::white();
    label->alignment = engine::TextAnchor::UpperLeft;
    label_ = engine::Ref<engine::Label>(label);
}

void FPSDisplay::Update() {
    // Moves a tenth of the way to the new frame: 0.020 s followed by a 0.030 s frame gives 0.021
    // s. The average starts at 0, so the first readings climb from there.
    deltaTime_ += (engine::Time::deltaTime() - deltaTime_) * 0.1f;
    if (engine::Label* label = label_.get()) {
        // Recomputed each frame to follow a resized window: a height of 1080 gives 21.6, rounded
        // to 22.
        label->fontSize = std::max(1, static_cast<int>(std::lround(engine::Screen::height() * 0.02)));
        label->text = Text(deltaTime_);
    }
}

std::string FPSDisplay::Text(float deltaTime) {
    const double ms = deltaTime * 1000.0;
    const double fps = deltaTime > 0 ? 1.0 / deltaTime : 0.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", ms, fps);
    return buffer;
}
