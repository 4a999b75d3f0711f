#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// What the analytics service is handed: named events with typed parameters, user properties and
// crash reports. Kept as plain values on the hot path; turned into one JSON object per record
// only when a sink writes or sends it.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

struct AnalyticsRecord {
    enum class Kind { Event, UserProperty, CrashReport };
    Kind kind = Kind::Event;
    std::int64_t timeMs = 0;  // milliseconds since 1970-01-01 UTC
    // Event: its name; user property: the property's name; crash report: the exception label.
    std::string name;
    std::vector<AnalyticsParameter> parameters;  // events only
    std::string value;                           // user properties only
    std::vector<std::string> lines;              // crash reports: the log lines, in order

    // {"time_ms":…, "event":name, "params":{…}} / {"time_ms":…, "user_property":name, "value":…}
    // / {"time_ms":…, "exception":label, "lines":[…]}.
    nlohmann::ordered_json ToJSON() const;

    static std::int64_t NowMs();
};
