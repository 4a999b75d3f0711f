#pragma once

#include "telemetry/CrashReportSink.h"

#include <string>
#include <vector>

// Non-fatal crash reports handed to the analytics service (gated on its start like every
// analytics call): the log lines in order, then the exception named by the label.
class FirebaseCrashlyticsUtil {
public:
    static void LogCustomException(const std::string& exceptionLabel, const std::vector<std::string>& logMessageList);

    // The crash-report sink of the engine's errors (LogMessageManager) that forwards here.
    static void InstallCrashReportSink();
};
