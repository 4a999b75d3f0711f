#pragma once

#include "telemetry/TrackerHelper.h"
#include "telemetry/TrackerParameter.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A tracker event as it is posted: its name and its parameters (none, or a list in order).
struct TrackerInfo {
    std::string Name;
    std::optional<std::vector<TrackerParameter>> Parameters;

    explicit TrackerInfo(TrackerHelper::Trackers tracker) : Name(TrackerHelper::Name(tracker)) {}
    TrackerInfo(TrackerHelper::Trackers tracker, TrackerParameter parameter)
        : Name(TrackerHelper::Name(tracker)), Parameters(std::vector<TrackerParameter>{std::move(parameter)}) {}
    TrackerInfo(TrackerHelper::Trackers tracker, std::vector<TrackerParameter> parameters)
        : Name(TrackerHelper::Name(tracker)), Parameters(std::move(parameters)) {}
    // By event name, for screens that name their trackers as text.
    TrackerInfo(std::string name, std::optional<std::vector<TrackerParameter>> parameters)
        : Name(std::move(name)), Parameters(std::move(parameters)) {}
};
