/*
 * Turns the different ways of reporting a tracker event into one TrackerInfo, filters its
 * parameters, and passes the result to the event log, a short in-memory history and, when the
 * build is set to it, Firebase. The filtering happens in the final LogEvent overload, on which the
 * others converge. Loaded scenes take a separate path through OnSceneLoaded and do not enter the
 * history. The event log receives nothing until initWithUserInfo has run, while the history and
 * Firebase do not depend on it.
 */
#include "telemetry/PLLogManager.h"

#include "config/GameConfig.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "telemetry/FirebaseAnalyticsUtil.h"
#include "telemetry/FirebaseServices.h"
#include "telemetry/JsonQuote.h"
#include "telemetry/PLLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {
bool AnalyticsIsFirebase() { return GameConfig::AnalyticsType() == GameConfigEnum::AnalyticsType::Firebase; }

// The event log, when one was made; posting an event never makes it.
PLLog* EventLog() { return engine::Singleton<PLLog>::Exists() ? engine::Singleton<PLLog>::Instance() : nullptr; }
}  // namespace

// The Firebase services are started only for a build that uses them; with another analytics type
// the singleton is not requested here.
void PLLogManager::Awake() {
    if (AnalyticsIsFirebase()) InitFirebase();
}

void PLLogManager::OnEnable() {
    // An id of 0 means no listener is registered. The check keeps a second enable from adding
    // another one, which would report each scene twice.
    if (sceneListenerId_) return;
    sceneListenerId_ =
        engine::SceneManager::AddSceneLoadedListener([this](const engine::Scene& scene) { OnSceneLoaded(scene.name); });
}

void PLLogManager::OnDisable() {
    if (!sceneListenerId_) return;
    // The listener captures this, so it has to be removed with the id that OnEnable stored.
    // Setting the id back to 0 lets the next enable register again.
    engine::SceneManager::RemoveSceneLoadedListener(sceneListenerId_);
    sceneListenerId_ = 0;
}

void PLLogManager::LogEvent(TrackerHelper::Trackers tracker) { LogEvent(TrackerInfo(tracker)); }

void PLLogManager::LogEvent(TrackerHelper::Trackers tracker, TrackerParameter parameter) {
    LogEvent(TrackerInfo(tracker, std::move(parameter)));
}

void PLLogManager::LogEvent(TrackerHelper::Trackers tracker, std::vector<TrackerParameter> parameters) {
    LogEvent(TrackerInfo(tracker, std::move(parameters)));
}

void PLLogManager::LogEvent(const std::string& tracker) { LogEvent(TrackerInfo(tracker, std::nullopt)); }

void PLLogManager::LogEvent(const std::string& tracker, const std::string& parameterName,
                            const std::string& parameterValue) {
    LogEvent(TrackerInfo(tracker, std::vector<TrackerParameter>{TrackerParameter(parameterName, parameterValue)}));
}

void PLLogManager::LogEvent(const std::string& tracker, std::vector<std::pair<std::string, std::string>> parameters) {
    std::vector<TrackerParameter> list;
    list.reserve(parameters.size());
    // The list was taken by value, so its strings can be moved out without touching the caller's
    // data.
    for (auto& [name, value] : parameters) list.emplace_back(std::move(name), std::move(value));
    LogEvent(TrackerInfo(tracker, std::move(list)));
}

void PLLogManager::LogEvent(const TrackerInfo& trackerInfo) {
    if (trackerInfo.Name.empty()) {
        QVLOG_Important("A tracker event without a name is left out", LogCategory::General);
        return;
    }
    // Only parameters with a value, and none that could carry a secret or a personal value.
    TrackerInfo info(trackerInfo.Name, std::nullopt);
    // Two filtered copies are built side by side: info keeps the typed parameters for Firebase,
    // and kept holds their text for the event log and the history.
    TrackerEvent kept{trackerInfo.Name, {}, engine::Time::frameCount()};
    if (trackerInfo.Parameters) {
        // An event that came with parameters keeps a list here, even if the filter leaves it
        // empty; one that came without stays without.
        info.Parameters.emplace();
        for (const auto& parameter : *trackerInfo.Parameters) {
            if (IsPrivateParameterName(parameter.name)) {
                QVLOG_Important("Parameter \"" + parameter.name + "\" of " + trackerInfo.Name +
                                    " is left out: it may carry a private value",
                                LogCategory::General);
                continue;
            }
            auto value = parameter.ValueText();
            // A parameter without a value is skipped silently, unlike a private one, which is
            // logged by name but not by value.
            if (!value) continue;
            info.Parameters->push_back(parameter);
            kept.parameters.emplace_back(parameter.name, std::move(*value));
        }
    }

    if (PLLog* log = EventLog()) {
        // The parameters as a compact JSON object ({"on_off":"on"}); "" without any.
        std::string label;
        for (const auto& [name, value] : kept.parameters) {
            // An empty label means this is the first pair, so it opens the brace; later pairs get
            // a comma. Two pairs give {"a":"1","b":"2"}.
            label += label.empty() ? '{' : ',';
            AppendJsonQuoted(label, name);
            label += ':';
            AppendJsonQuoted(label, value);
        }
        if (!label.empty()) label += '}';
        // True only when the name starts with "tap_": tap_game_run_cmd is stored as a touch-up,
        // trigger_game_collect_item as unknown.
        const bool tap = info.Name.rfind("tap_", 0) == 0;
        // The result is not checked: if the log refuses the event because it is not initialised,
        // the event still reaches the history and Firebase.
        log->logEvent(info.Name,
                      tap ? PLLog::TouchEventType::TouchEventTypeTouchUp : PLLog::TouchEventType::TouchEventTypeUnknown,
                      TrackerCategory, label);
    }
    // Moves kept away, so the label above has to be built first.
    events_.push_back(std::move(kept));
    // One event is added per call, so dropping one is enough to hold the limit: the 257th pushes
    // out the first.
    if (events_.size() > kMaxKeptEvents) events_.pop_front();

    // Passes info rather than trackerInfo, so Firebase sees only the filtered parameters.
    if (AnalyticsIsFirebase()) FirebaseLogEvent(info);
}

void PLLogManager::OnSceneLoaded(const std::string& sceneName) {
    if (AnalyticsIsFirebase()) FirebaseSetCurrentScreen(sceneName);
    // The scene name goes in the label, while the event name is the same for all scenes.
    if (PLLog* log = EventLog())
        log->logEvent(ScreenEvent, PLLog::TouchEventType::TouchEventTypeUnknown, ScreenCategory, sceneName);
}

// Forwards what it is given; the parameter filter is applied in LogEvent, before this call.
void PLLogManager::FirebaseLogEvent(const TrackerInfo& trackerInfo) { FirebaseAnalyticsUtil::FirebaseLogEvent(trackerInfo); }

void PLLogManager::FirebaseSetCurrentScreen(const std::string& screenName) {
    FirebaseAnalyticsUtil::FirebaseSetCurrentScreen(screenName);
}

void PLLogManager::InitFirebase() {
    if (auto* services = engine::Singleton<FirebaseServices>::Instance()) services->StartServices();
}

void PLLogManager::initWithUserInfo(const std::string& appID, const std::string& appVer, const std::string& devID,
                                    const std::string& userID, int frequency) {
    initWithUserInfo(appID, appVer, devID, userID, frequency, GameConfig::PLLogURL() + "/api/v1/pixel");
}

void PLLogManager::initWithUserInfo(const std::string& appID, const std::string& appVer, const std::string& devID,
                                    const std::string& userID, int frequency, const std::string& url) {
    // Uses Instance rather than EventLog, because this is where the log is meant to come into
    // being; from then on EventLog finds it.
    if (PLLog* log = engine::Singleton<PLLog>::Instance())
        log->initWithUserInfo(appID, appVer, devID, userID, frequency, url);
}

// Looks for the marks anywhere in the name, ignoring case: "UserEmail" becomes "useremail" and
// matches "email". Harmless names such as "token_count" match too and are left out. New marks must
// be written in lower case, since only the name is converted.
bool PLLogManager::IsPrivateParameterName(const std::string& name) {
    static constexpr std::array<std::string_view, 8> marks = {"password", "passwd", "token",    "secret",
                                                              "nickname", "username", "email", "phone"};
    std::string lower(name);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of non-ASCII text can have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(marks.begin(), marks.end(),
                       [&lower](std::string_view mark) { return lower.find(mark) != std::string::npos; });
}
