#pragma once

#include <functional>

namespace engine {

// The frame loop. One frame:
//   fixed steps of 0.02 s (Start, FixedUpdate, trigger physics, fixed-step tasks),
//   input dispatch, frame pumps, Start, Update, tasks, LateUpdate, render, end-of-frame tasks,
//   deferred destroys, scene load, preferences flush.
// Headless runs advance the clock by a fixed frame time (1/60 s unless changed).
class Engine {
public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

    static void Frame(float dt);
    static void Frame() { Frame(frameTime()); }
    static void RunFrames(int frames);
    static void RunFor(float seconds);
    // Runs frames until the predicate holds (checked after each frame) or maxSeconds pass. Returns whether it held.
    static bool RunUntil(const std::function<bool()>& predicate, float maxSeconds);

    static void SetFrameTime(float dt);
    static float frameTime();

    // Ends every object, task and scene and restarts the clock (tests call this between cases).
    // Frame pumps stay registered.
    static void Reset();

    // Work a service below the game does once per frame on the main thread, such as polling
    // its sockets and delivering what arrived. Pumps run in the order they were added, after
    // input dispatch and before Update. A pump may add or remove pumps (itself included).
    static int AddFramePump(std::function<void()> pump);  // returns an id for RemoveFramePump
    static void RemoveFramePump(int id);
};

namespace detail {
// Phases that live in other engine modules (physics, input, rendering).
void PhysicsStep();
void DispatchInput();
void RenderFrame();
void ResetModules();
}  // namespace detail

}  // namespace engine
