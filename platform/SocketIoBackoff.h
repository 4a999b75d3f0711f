#pragma once

namespace platform {

// The delays between reconnection attempts: the first is about minSeconds, each next one twice
// the last, every one moved by up to randomization of itself (down or up, by the random draw)
// and never more than maxSeconds.
class SocketIoBackoff {
public:
    SocketIoBackoff(double minSeconds = 1.0, double maxSeconds = 5.0, double randomization = 0.5);

    // The delay before the next attempt, in seconds; random01 is a uniform draw in [0, 1).
    double Next(double random01);
    void Reset() { attempts_ = 0; }
    int attempts() const { return attempts_; }

private:
    double min_;
    double max_;
    double randomization_;
    int attempts_ = 0;
};

}  // namespace platform
