/*
 * Looks up answer headers without regard to case and gives failure kinds their names for the log.
 */
#include "platform/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace platform {

// Only the asked name is lowered here; the lookup relies on the map's keys being lower case
// already.
std::optional<std::string> HttpResponse::Header(const std::string& name) const {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = headers.find(lower);
    // A header present with an empty list of values counts as missing, which also keeps front()
    // valid.
    if (it == headers.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
}

const char* HttpFailure::KindName(Kind kind) {
    switch (kind) {
        case Kind::Connect: return "Connect";
        case Kind::Timeout: return "Timeout";
        case Kind::Transport: return "Transport";
        case Kind::TooManyRedirects: return "TooManyRedirects";
        case Kind::TooLarge: return "TooLarge";
        case Kind::WriteFailed: return "WriteFailed";
        case Kind::Cancelled: return "Cancelled";
        case Kind::InvalidRequest: return "InvalidRequest";
    }
    // Reached only by a value outside the enum. With no default case, a compiler that checks enum
    // switches can point out a new kind without a name.
    return "Unknown";
}

}  // namespace platform
