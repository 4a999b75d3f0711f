#pragma once

#include <string>
#include <vector>

struct LogMessage;

// The robot's own log lines ("hit the wall", "fall on water", ...), collected in order from the
// game's in-memory log as frames go by, without the class and method prefix. Repeats that the
// log folds into one record count once per occurrence.
class RobotEventLog {
public:
    // Lines already in the log when it is made are not collected.
    RobotEventLog();

    // Collects what the log received since the last call (call it after every frame).
    void Poll();
    const std::vector<std::string>& events() const { return events_; }
    bool Saw(const std::string& event) const;

    // The robot's message of a log record, or "" when the record is not one of the robot's lines.
    static std::string RobotLine(const std::string& message);

private:
    void Take(const LogMessage& record, int occurrences);
    void Remember();

    const LogMessage* last_ = nullptr;
    int lastFrame_ = 0;
    int lastOccurrences_ = 0;
    std::string lastText_;
    std::vector<std::string> events_;
};
