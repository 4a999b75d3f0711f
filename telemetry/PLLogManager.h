#pragma once

#include "telemetry/LogableMonoBahaviour.h"
#include "telemetry/TrackerInfo.h"

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// The one entry point through which screens report named tracker events, one per process
// (reached through engine::Singleton). Events are named by the tracker's event name
// ("tap_game_run_cmd", "trigger_game_collect_item", ...); while enabled it also reports the
// name of every loaded scene as the current screen.
//
// Every event and screen goes to the pixel event log (PLLog, once it is initialised) and, when
// the build's analytics type is Firebase, to the analytics service (FirebaseServices). The last kMaxKeptEvents events posted are also kept
// in memory, oldest first. Parameters whose name marks a password, token or personal value
// are left out everywhere.
class PLLogManager : public Quorvane::LogableMonoBahaviour {
public:
    struct TrackerEvent {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;  // name, value
        int frame = 0;                                                // frame it was posted in
    };

    // Event-log rows: category and event of screens, category of tracker events.
    static inline const std::string ScreenCategory = "screen";
    static inline const std::string ScreenEvent = "screen_view";
    static inline const std::string TrackerCategory = "tracker";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void LogEvent(TrackerHelper::Trackers tracker);
    void LogEvent(TrackerHelper::Trackers tracker, TrackerParameter parameter);
    void LogEvent(TrackerHelper::Trackers tracker, std::vector<TrackerParameter> parameters);
    // By event name, with text parameters.
    void LogEvent(const std::string& tracker);
    void LogEvent(const std::string& tracker, const std::string& parameterName, const std::string& parameterValue);
    void LogEvent(const std::string& tracker, std::vector<std::pair<std::string, std::string>> parameters);
    // Where every overload ends.
    void LogEvent(const TrackerInfo& trackerInfo);

    // Forwards to the analytics service.
    void FirebaseLogEvent(const TrackerInfo& trackerInfo);
    void FirebaseSetCurrentScreen(const std::string& screenName);
    void InitFirebase();

    // Initialises the event log; the five-value form sends to the event-log server of the
    // stored configuration ("/api/v1/pixel" under its address).
    void initWithUserInfo(const std::string& appID, const std::string& appVer, const std::string& devID,
                          const std::string& userID, int frequency);
    void initWithUserInfo(const std::string& appID, const std::string& appVer, const std::string& devID,
                          const std::string& userID, int frequency, const std::string& url);

    // A loaded scene: its name reported as the current screen.
    void OnSceneLoaded(const std::string& sceneName);

    // Whether a parameter of this name may carry a password, token or personal value.
    static bool IsPrivateParameterName(const std::string& name);

    static constexpr std::size_t kMaxKeptEvents = 256;
    // The kept events, oldest first (a copy).
    std::vector<TrackerEvent> loggedEvents() const { return {events_.begin(), events_.end()}; }
    void ClearLoggedEvents() { events_.clear(); }

private:
    std::deque<TrackerEvent> events_;
    int sceneListenerId_ = 0;
};
