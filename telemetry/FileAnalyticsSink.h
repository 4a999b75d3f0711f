#pragma once

#include "telemetry/AnalyticsSink.h"
#include "telemetry/JsonLinesFile.h"

#include <cstddef>
#include <filesystem>
#include <vector>

// Analytics as JSON lines: events and user properties in "analytics.jsonl", crash reports in
// "crash_reports.jsonl", both in the given folder (the writable data folder). Events wait in
// memory until the frame's Flush; a crash report is written at once, since the process may not
// see another frame.
class FileAnalyticsSink : public AnalyticsSink {
public:
    static inline const char* EventsFileName = "analytics.jsonl";
    static inline const char* CrashFileName = "crash_reports.jsonl";
    // Events kept while the file cannot take them; the oldest go first beyond this.
    static constexpr std::size_t kMaxPending = 4096;

    explicit FileAnalyticsSink(const std::filesystem::path& folder);

    std::string Name() const override { return "file"; }
    std::string CheckDependencies() override;
    void Take(AnalyticsRecord record) override;
    void Flush() override;

private:
    JsonLinesFile events_;
    JsonLinesFile crashes_;
    std::vector<AnalyticsRecord> pending_;
    std::size_t dropped_ = 0;
};
