/*
 * Computes reconnection delays from a count of earlier calls: doubling first, then the random
 * shift, then the cap.
 */
#include "platform/SocketIoBackoff.h"

#include <algorithm>
#include <cmath>

namespace platform {

SocketIoBackoff::SocketIoBackoff(double minSeconds, double maxSeconds, double randomization)
    : min_(std::max(0.0, minSeconds)), max_(std::max(min_, maxSeconds)), randomization_(std::clamp(randomization, 0.0, 1.0)) {}

double SocketIoBackoff::Next(double random01) {
    random01 = std::clamp(random01, 0.0, 1.0);
    // Doubling stops mattering long before the exponent could overflow.
    double delay = min_ * std::pow(2.0, std::min(attempts_, 30));
    if (attempts_ < 1000000) ++attempts_;
    if (randomization_ > 0) {
        // With the defaults, a third call has a delay of 4; a draw of 0.5 shifts it by 1, upwards
        // because digit 5 is odd, giving 5.
        double deviation = std::floor(random01 * randomization_ * delay * 1000.0) / 1000.0;
        bool down = (static_cast<int>(std::floor(random01 * 10)) & 1) == 0;
        delay = down ? delay - deviation : delay + deviation;
    }
    return std::min(delay, max_);
}

}  // namespace platform
