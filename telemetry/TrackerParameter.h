#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// One named value of a tracker event: a text, a 64-bit integer or a double.
struct TrackerParameter {
    std::string name;
    std::optional<std::string> stringValue;
    std::optional<std::int64_t> longValue;
    std::optional<double> doubleValue;

    TrackerParameter(std::string name_, std::string value) : name(std::move(name_)), stringValue(std::move(value)) {}
    TrackerParameter(std::string name_, const char* value) : name(std::move(name_)), stringValue(std::string(value)) {}
    TrackerParameter(std::string name_, std::int64_t value) : name(std::move(name_)), longValue(value) {}
    TrackerParameter(std::string name_, double value) : name(std::move(name_)), doubleValue(value) {}

    // The value as text (a text as it is, numbers in decimal); none when no value is set.
    std::optional<std::string> ValueText() const;
};
