/*
 * Holds analytics records in a memory queue and posts the oldest of them as one JSON batch. Take
 * adds at the back and Flush sends a copy of the front, so a record leaves the queue only once
 * Finished hears that it was accepted, or when the full queue pushes it out. The flag sending_
 * ties the three together: Flush sets it, Finished clears it, and Take reads it to count drops
 * that may shift the batch being sent. Sending therefore depends on Flush being called again and
 * again.
 */
#include "telemetry/ServerAnalyticsSink.h"

#include "engine/Time.h"
#include "platform/HttpClient.h"
#include "telemetry/LogableClass.h"

#include <algorithm>

using Quorvane::LogableClass;

namespace {
constexpr auto kCat = LogCategory::Network;

// Parsing runs without exceptions, so a 2xx answer with an empty or non-JSON body still counts as
// accepted. Only a boolean false refuses it: {"success":false} is a refusal, {"success":"no"} is
// not.
bool Accepted(const platform::HttpResponse& response) {
    if (response.statusCode < 200 || response.statusCode >= 300) return false;
    auto body = nlohmann::json::parse(response.body, nullptr, false);
    return !(body.is_object() && body.contains("success") && body["success"].is_boolean() &&
             !body["success"].get<bool>());
}
}  // namespace

ServerAnalyticsSink::ServerAnalyticsSink(std::string url, const std::filesystem::path& crashFolder)
    : url_(std::move(url)), crashes_(crashFolder / "crash_reports.jsonl") {}

std::string ServerAnalyticsSink::CheckDependencies() {
    if (url_.rfind("http://", 0) != 0 && url_.rfind("https://", 0) != 0)
        return "the event-log address is not an http(s) address";
    return crashes_.Open();
}

void ServerAnalyticsSink::Take(AnalyticsRecord record) {
    if (record.kind == AnalyticsRecord::Kind::CrashReport) crashes_.Append(record.ToJSON().dump());
    // A full queue gives up its oldest record for the new one. During a send that oldest record
    // may belong to the batch, so Finished needs the separate count.
    if (queue_.size() >= kMaxQueued) {
        queue_.pop_front();
        ++dropped_;
        if (sending_) ++droppedInFlight_;
    }
    queue_.push_back(std::move(record));
}

void ServerAnalyticsSink::Flush() {
    if (dropped_) {
        LogableClass::QVLOG_Important(std::to_string(dropped_) +
                                          " analytics records were dropped: the event-log server took none",
                                      kCat);
        dropped_ = 0;
    }
    if (sending_ || queue_.empty() || engine::Time::timeExact() < retryAt_) return;
    const std::size_t count = std::min(queue_.size(), kBatchSize);
    nlohmann::ordered_json batch = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < count; ++i) batch.push_back(queue_[i].ToJSON());

    platform::HttpRequest request;
    request.method = "POST";
    request.url = url_;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = nlohmann::ordered_json{{"batch", std::move(batch)}}.dump();
    // Set before Send, so that a callback run during the call could not have its reset
    // overwritten.
    sending_ = true;
    platform::HttpClient::Shared().Send(
        std::move(request),
        {[this, count](const platform::HttpResponse& response) {
             const bool accepted = Accepted(response);
             if (!accepted)
                 LogableClass::QVLOG_Important("The event-log server refused " + std::to_string(count) +
                                                   " analytics records (status " +
                                                   std::to_string(response.statusCode) + "); they are kept",
                                               kCat);
             Finished(count, accepted);
         },
         [this, count](const platform::HttpFailure& failure) {
             LogableClass::QVLOG_Important(std::string("Analytics records not sent : ") +
                                               platform::HttpFailure::KindName(failure.kind) + "; they are kept",
                                           kCat);
             Finished(count, false);
         },
         nullptr},
        this);
}

// The batch was the front of the queue; records taken meanwhile only ever come after it. Records
// dropped from the front while it was in flight shorten what is left of it.
void ServerAnalyticsSink::Finished(std::size_t sent, bool accepted) {
    sending_ = false;
    // With 100 sent and 30 dropped meanwhile, 70 are left to erase. With 150 dropped the whole
    // batch is already gone, so 0 are left and no newer, unsent record is erased.
    const std::size_t left = sent - std::min(sent, droppedInFlight_);
    droppedInFlight_ = 0;
    if (!accepted) {
        retryAt_ = engine::Time::timeExact() + kRetrySeconds;
        return;
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(std::min(left, queue_.size())));
}
