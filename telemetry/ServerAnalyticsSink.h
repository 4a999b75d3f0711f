#pragma once

#include "engine/Ref.h"
#include "telemetry/AnalyticsSink.h"
#include "telemetry/JsonLinesFile.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>

// Analytics sent to the event-log server: records go in batches of up to kBatchSize as
// {"batch":[record, …]} to the given address, one batch in flight at a time. A batch leaves the
// queue only when the server accepted it (a 2xx answer whose "success" is not false); after a
// refusal or no answer it is sent again, kRetrySeconds later. Crash reports also go to
// "crash_reports.jsonl" in the given folder, at once.
class ServerAnalyticsSink : public AnalyticsSink, public engine::Lifetime {
public:
    static constexpr std::size_t kBatchSize = 100;
    static constexpr std::size_t kMaxQueued = 2000;
    static constexpr double kRetrySeconds = 5.0;

    ServerAnalyticsSink(std::string url, const std::filesystem::path& crashFolder);
    ~ServerAnalyticsSink() override { endLife(); }

    std::string Name() const override { return "server"; }
    std::string CheckDependencies() override;
    void Take(AnalyticsRecord record) override;
    void Flush() override;

    bool isSending() const { return sending_; }
    std::size_t queued() const { return queue_.size(); }

private:
    void Finished(std::size_t sent, bool accepted);

    std::string url_;
    JsonLinesFile crashes_;
    std::deque<AnalyticsRecord> queue_;
    std::size_t dropped_ = 0;
    std::size_t droppedInFlight_ = 0;
    bool sending_ = false;
    double retryAt_ = 0;
};
