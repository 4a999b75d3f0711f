#include "telemetry/PLLogManager.h"

#include "engine/Time.h"

void PLLogManager::LogEvent(const std::string& tracker) { LogEvent(tracker, {}); }

void PLLogManager::LogEvent(const std::string& tracker, const std::string& parameterName,
                            const std::string& parameterValue) {
    LogEvent(tracker, {{parameterName, parameterValue}});
}

void PLLogManager::LogEvent(const std::string& tracker, std::vector<std::pair<std::string, std::string>> parameters) {
    events_.push_back({tracker, std::move(parameters), engine::Time::frameCount()});
    if (events_.size() > kMaxKeptEvents) events_.erase(events_.begin());
}
