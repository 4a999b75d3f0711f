/*
 * Keeps game time as the sum of frame durations. BeginFrame adds the duration and EndFrame counts
 * the frame, so calls must alternate. The sum is a double and is rounded only when returned as
 * float, so small steps are not lost in long runs.
 */
#include "engine/Time.h"

namespace engine {
namespace {
struct Clock {
    double time = 0.0;
    float delta = 0.0f;
    double fixedTime = 0.0;
    int frames = 0;
    bool inFrame = false;
};
Clock& clock() {
    static Clock c;
    return c;
}
}  // namespace

float Time::time() { return static_cast<float>(clock().time); }
double Time::timeExact() { return clock().time; }
float Time::deltaTime() { return clock().delta; }
float Time::fixedTime() { return static_cast<float>(clock().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clock().time); }
int Time::frameCount() { return clock().frames; }
bool Time::inFrame() { return clock().inFrame; }

void Time::Reset() { clock() = Clock{}; }
void Time::BeginFrame(float dt) {
    clock().delta = dt;
    clock().time += dt;
    clock().inFrame = true;
}
void Time::EndFrame() {
    // Counted at the end: frameCount() is 0 throughout the first frame.
    ++clock().frames;
    clock().inFrame = false;
}
void Time::SetFixedTime(float t) { clock().fixedTime = t; }

}  // namespace engine
