/*
 * Turns a record into one JSON object whose second key tells its kind, and supplies the wall-clock
 * time that records are stamped with.
 */
#include "telemetry/AnalyticsRecord.h"

#include <chrono>

nlohmann::ordered_json AnalyticsRecord::ToJSON() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["time_ms"] = timeMs;
    switch (kind) {
        case Kind::Event: {
            out["event"] = name;
            nlohmann::ordered_json params = nlohmann::ordered_json::object();
            // The visit keeps each value's own type, so the integer 5 is written as 5 and the text
            // "5" as "5". A repeated parameter name overwrites the earlier value.
            for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
            out["params"] = std::move(params);
            break;
        }
        case Kind::UserProperty:
            out["user_property"] = name;
            out["value"] = value;
            break;
        case Kind::CrashReport:
            out["exception"] = name;
            out["lines"] = lines;
            break;
    }
    return out;
}

std::int64_t AnalyticsRecord::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
