/*
 * Routes records by kind: crash reports are appended inside Take, while everything else queues in
 * pending_ until Flush writes it as one batch. CheckDependencies opens both files first.
 */
#include "telemetry/FileAnalyticsSink.h"

#include "telemetry/LogableClass.h"

using Quorvane::LogableClass;

FileAnalyticsSink::FileAnalyticsSink(const std::filesystem::path& folder)
    : events_(folder / EventsFileName), crashes_(folder / CrashFileName) {}

std::string FileAnalyticsSink::CheckDependencies() {
    std::string problem = events_.Open();
    if (problem.empty()) problem = crashes_.Open();
    return problem;
}

void FileAnalyticsSink::Take(AnalyticsRecord record) {
    if (record.kind == AnalyticsRecord::Kind::CrashReport) {
        crashes_.Append(record.ToJSON().dump());
        return;
    }
    // At 4096 waiting records the oldest makes room for the new one, and the loss is only counted
    // here so that Flush can report it in a single line.
    if (pending_.size() >= kMaxPending) {
        pending_.erase(pending_.begin());
        ++dropped_;
    }
    pending_.push_back(std::move(record));
}

void FileAnalyticsSink::Flush() {
    if (dropped_) {
        LogableClass::QVLOG_Important(std::to_string(dropped_) + " analytics events were dropped: the file took none",
                                      LogCategory::System);
        dropped_ = 0;
    }
    if (pending_.empty() || !events_.isOpen()) return;
    std::string text;
    for (const auto& record : pending_) {
        // Newlines go between records only; the batch has none at its end.
        if (!text.empty()) text += '\n';
        text += record.ToJSON().dump();
    }
    // The queue is cleared only after a successful append, so a failed batch is tried again, in
    // the same order, at the next Flush.
    if (events_.Append(text))
        pending_.clear();
    else
        LogableClass::QVLOG_Important("Cannot write " + events_.path().filename().string() +
                                          "; its events are kept for the next frame",
                                      LogCategory::System);
}
