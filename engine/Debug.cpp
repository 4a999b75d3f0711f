/*
 * Sends each message through Write, which stores it in a bounded history, echoes it to standard
 * error if asked, then hands it to the listeners in the order they were added. The state sits in
 * one console object, built on first use and used without locking.
 */
#include "engine/Debug.h"

#include <iostream>
#include <map>

namespace engine {
namespace {
constexpr size_t kHistoryLimit = 4096;
struct Console {
    std::map<int, Debug::Listener> listeners;
    int nextId = 1;
    std::vector<std::pair<LogType, std::string>> history;
    bool echo = false;
};
Console& console() {
    static Console c;
    return c;
}
}  // namespace

void Debug::Log(const std::string& m) { Write(LogType::Log, m); }
void Debug::LogWarning(const std::string& m) { Write(LogType::Warning, m); }
void Debug::LogError(const std::string& m) { Write(LogType::Error, m); }
void Debug::LogException(const std::string& m) { Write(LogType::Exception, m); }

void Debug::Write(LogType type, const std::string& message) {
    auto& c = console();
    // Drops the oldest 2048 at once when 4096 are held, so the costly shift from the front is not
    // paid on each write.
    if (c.history.size() >= kHistoryLimit) c.history.erase(c.history.begin(), c.history.begin() + kHistoryLimit / 2);
    c.history.emplace_back(type, message);
    if (c.echo) std::cerr << message << '\n';
    // Copy: a listener may add or remove listeners.
    auto listeners = c.listeners;
    // A listener removed during this loop still gets the current message; one added waits for the
    // next.
    for (auto& [id, l] : listeners) {
        if (l) l(message, std::string(), type);
    }
}

int Debug::AddListener(Listener listener) {
    auto& c = console();
    int id = c.nextId++;
    c.listeners.emplace(id, std::move(listener));
    return id;
}
void Debug::RemoveListener(int id) { console().listeners.erase(id); }
const std::vector<std::pair<LogType, std::string>>& Debug::History() { return console().history; }
void Debug::ClearHistory() { console().history.clear(); }
void Debug::SetEcho(bool echo) { console().echo = echo; }

}  // namespace engine
