/*
 * Measures frame time with SDL's performance counter; laps and waits are both counted from the
 * same stored lap start.
 */
#include "render/FrameClock.h"

#include <SDL.h>

namespace render {

FrameClock::FrameClock()
    : last_(SDL_GetPerformanceCounter()), ticksPerSecond_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

double FrameClock::Lap() {
    const unsigned long long now = SDL_GetPerformanceCounter();
    const double seconds = static_cast<double>(now - last_) / ticksPerSecond_;
    last_ = now;
    return seconds;
}

double FrameClock::SinceLap() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - last_) / ticksPerSecond_;
}

void FrameClock::WaitForFrame(double frameSeconds) const {
    const double spent = SinceLap();
    // The cast drops part of a millisecond: with 0.0166 s left it waits 16 ms. A late frame
    // doesn't wait.
    if (spent < frameSeconds) SDL_Delay(static_cast<Uint32>((frameSeconds - spent) * 1000));
}

}  // namespace render
