#pragma once

#include "telemetry/TrackerInfo.h"

#include <string>

// Tracker events, screens and user properties handed to the analytics service, each gated on its
// start (FirebaseServices): nothing is sent when it failed to start, and what is posted while it
// starts is sent once it has started.
class FirebaseAnalyticsUtil {
public:
    // The event and screen-name parameter of a screen view.
    static inline const std::string ScreenViewEvent = "screen_view";
    static inline const std::string ScreenNameParameter = "screen_name";

    // The event with its parameters in order: a text as text, else the integer, else the
    // double; a parameter with no value is left out.
    static void FirebaseLogEvent(const TrackerInfo& trackerInfo);
    static void FirebaseSetCurrentScreen(const std::string& screenName);
    static void FirebaseLogUserProperty(const std::string& propertyName, const std::string& propertyValue);
};
