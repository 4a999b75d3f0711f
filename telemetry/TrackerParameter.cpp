/*
 * Gives a parameter's value as text, trying the string first, then the integer, then the double.
 */
#include "telemetry/TrackerParameter.h"

#include <nlohmann/json.hpp>

std::optional<std::string> TrackerParameter::ValueText() const {
    if (stringValue) return *stringValue;
    if (longValue) return std::to_string(*longValue);
    // The JSON form keeps 0.1 as "0.1", where std::to_string would give "0.100000".
    if (doubleValue) return nlohmann::json(*doubleValue).dump();
    return std::nullopt;
}
