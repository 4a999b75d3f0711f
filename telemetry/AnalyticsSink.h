#pragma once

#include "telemetry/AnalyticsRecord.h"

#include <string>

// Where the analytics service delivers what it is handed: a JSON-lines file in the data folder,
// the event-log server, or nothing at all (no sink is made then). Crash reports always go to the
// crash-report file as well.
//
// CheckDependencies runs on a worker thread while the service starts and must touch nothing but
// the sink's own files; everything else is called on the main thread.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;

    // "file" or "server": what the setting names it.
    virtual std::string Name() const = 0;
    // Prepares the sink. Empty when it can take records; otherwise why it cannot.
    virtual std::string CheckDependencies() = 0;
    // Takes one record. Cheap: events and properties are only queued here.
    virtual void Take(AnalyticsRecord record) = 0;
    // Once per frame: writes or sends what was taken.
    virtual void Flush() = 0;
};
