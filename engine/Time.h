#pragma once

namespace engine {

// The engine clock. Headless runs advance it by a fixed frame time, so every run is reproducible.
class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;

    static float time();                 // seconds of game time since the clock started
    static double timeExact();           // the same, without rounding to float (for timers)
    static float deltaTime();            // duration of the current frame
    static float fixedTime();            // game time of the last fixed step
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float realtimeSinceStartup(); // same clock as time(); the engine has no other
    static int frameCount();             // frames completed since the clock started
    static bool inFrame();               // whether a frame is being run right now

    // Driven by the frame loop only.
    static void Reset();
    static void BeginFrame(float dt);
    static void EndFrame();
    static void SetFixedTime(float t);
};

}  // namespace engine
