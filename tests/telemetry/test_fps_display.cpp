// The frame-rate overlay: its smoothing and its text.
#include "LogFixture.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/UIGraphics.h"
#include "telemetry/FPSDisplay.h"

#include <cmath>

namespace {

class FPSDisplayTest : public LogTest {};

TEST_F(FPSDisplayTest, TheTextShowsMillisecondsWithOneDecimalAndWholeFramesPerSecond) {
    // 1000 / 60 is 16.67 and is rounded to 16.7, not cut off.
    EXPECT_EQ(FPSDisplay::Text(1.0f / 60.0f), "16.7 ms (60 fps)");
    EXPECT_EQ(FPSDisplay::Text(0.05f), "50.0 ms (20 fps)");
    // A frame time of zero must give 0 fps and not a division by zero.
    EXPECT_EQ(FPSDisplay::Text(0.0f), "0.0 ms (0 fps)");
}

TEST_F(FPSDisplayTest, TheFrameTimeMovesATenthOfTheWayEachFrameAndTheLabelFollows) {
    engine::Screen::SetSize(1280, 1000);
    auto* fps = engine::GameObject::Create("FPS overlay")->AddComponent<FPSDisplay>();
    engine::Engine::SetFrameTime(0.02f);
    engine::Engine::Frame();
    // Smoothing starts at zero: 0 + 0.1 * (0.02 - 0) = 0.002.
    EXPECT_NEAR(fps->smoothedDeltaTime(), 0.002f, 1e-6);
    engine::Engine::Frame();
    // The remaining distance is 0.018, so the second frame adds 0.0018 and reaches 0.0038.
    EXPECT_NEAR(fps->smoothedDeltaTime(), 0.002f + 0.1f * 0.018f, 1e-6);
    // Each frame leaves nine tenths of the distance, so after 200 frames practically nothing of it
    // remains.
    engine::Engine::RunFrames(200);
    EXPECT_NEAR(fps->smoothedDeltaTime(), 0.02f, 1e-4);
    ASSERT_NE(fps->label(), nullptr);
    EXPECT_EQ(fps->label()->text, "20.0 ms (50 fps)");
    EXPECT_EQ(fps->label()->fontSize, 20);  // 2 % of the screen's height
    EXPECT_EQ(fps->label()->color, engine::Color::white());
    engine::Screen::Reset();
}

}  // namespace
