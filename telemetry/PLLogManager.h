#pragma once

#include "telemetry/LogableMonoBahaviour.h"

#include <string>
#include <utility>
#include <vector>

// The one entry point through which screens report named tracker events, one per process
// (reached through engine::Singleton). Events are named by the tracker's event name
// ("tap_game_run_cmd", "trigger_game_collect_item", ...). Nothing is forwarded to an analytics
// service yet; the last kMaxKeptEvents posted are kept in memory, oldest first.
class PLLogManager : public Quorvane::LogableMonoBahaviour {
public:
    struct TrackerEvent {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;  // name, value
        int frame = 0;                                                // frame it was posted in
    };

    void LogEvent(const std::string& tracker);
    void LogEvent(const std::string& tracker, const std::string& parameterName, const std::string& parameterValue);
    void LogEvent(const std::string& tracker, std::vector<std::pair<std::string, std::string>> parameters);

    static constexpr size_t kMaxKeptEvents = 256;
    const std::vector<TrackerEvent>& loggedEvents() const { return events_; }
    void ClearLoggedEvents() { events_.clear(); }

private:
    std::vector<TrackerEvent> events_;
};
