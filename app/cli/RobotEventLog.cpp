/*
 * Collects what happened to the robots by reading the game's log. Each Poll turns the records and
 * repeats added since the previous look into events, and Saw searches those. The constructor marks
 * the log's present end as seen, so earlier records do not count.
 */
#include "app/cli/RobotEventLog.h"

#include "telemetry/Log.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {
constexpr std::string_view kRobotClass = "PlayerController.";
constexpr std::string_view kSeparator = " : ";
constexpr std::array<std::string_view, 6> kRobotLines{"hit the wall",          "fall on water",
                                                      "fall to the ground",    "jump in place and die",
                                                      "collected bad crystal", "death by fire"};
}  // namespace

RobotEventLog::RobotEventLog() { Remember(); }

// Gives "hit the wall" for "PlayerController.X : hit the wall". The text after the first separator
// must equal a listed line entirely; anything longer, or from another class, gives an empty
// string.
std::string RobotEventLog::RobotLine(const std::string& message) {
    if (message.rfind(kRobotClass, 0) != 0) return "";
    size_t at = message.find(kSeparator);
    if (at == std::string::npos) return "";
    std::string_view text = std::string_view(message).substr(at + kSeparator.size());
    for (std::string_view line : kRobotLines)
        if (text == line) return std::string(text);
    return "";
}

bool RobotEventLog::Saw(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
}

void RobotEventLog::Take(const LogMessage& record, int occurrences) {
    std::string line = RobotLine(record.message);
    if (line.empty()) return;
    for (int i = 0; i < occurrences; ++i) events_.push_back(line);
}

void RobotEventLog::Remember() {
    const auto& all = Log::Instance().GetAllLogs();
    if (all.empty()) {
        last_ = nullptr;
        return;
    }
    // The contents are copied because the record may be dropped later; the pointer is then only
    // compared, not followed.
    const LogMessage& newest = all.back();
    last_ = &newest;
    lastFrame_ = newest.frame;
    lastOccurrences_ = newest.occurances;
    lastText_ = newest.message;
}

void RobotEventLog::Poll() {
    const auto& all = Log::Instance().GetAllLogs();
    // Records stay where they are while newer ones are added and the oldest dropped, so the last
    // record seen is found by its place (and checked by its contents); when it has been dropped,
    // every record left is newer.
    size_t start = 0;
    if (last_) {
        for (size_t i = all.size(); i-- > 0;) {
            const LogMessage& record = all[i];
            if (&record == last_ && record.frame == lastFrame_ && record.message == lastText_) {
                // A repeated message raises the count of its record: seen at 2 and now at 5, it
                // adds three events.
                Take(record, record.occurances - lastOccurrences_);
                start = i + 1;
                break;
            }
        }
    }
    for (size_t i = start; i < all.size(); ++i) Take(all[i], all[i].occurances);
    Remember();
}
