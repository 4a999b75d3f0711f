#pragma once

// The wall clock of the windowed game's frame loop.
namespace render {

class FrameClock {
public:
    FrameClock();
    // Seconds since the last call (or since the clock was made).
    double Lap();
    // Seconds since the last lap, without starting a new one.
    double SinceLap() const;
    // Waits the rest of a frame of the given length, counted from the last lap.
    void WaitForFrame(double frameSeconds) const;

private:
    unsigned long long last_ = 0;
    double ticksPerSecond_ = 1;
};

}  // namespace render
