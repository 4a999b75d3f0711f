#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// The engine's own console. Listeners see every message (with a short stack text) on the main thread.
class Debug {
public:
    using Listener = std::function<void(const std::string& message, const std::string& stack, LogType type)>;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static void LogException(const std::string& message);
    static void Write(LogType type, const std::string& message);

    static int AddListener(Listener listener);   // returns an id for RemoveListener
    static void RemoveListener(int id);

    // Messages written so far (kept for tests and the developer overlay; bounded).
    static const std::vector<std::pair<LogType, std::string>>& History();
    static void ClearHistory();
    // Whether messages are echoed to standard error (off by default; the CLI keeps stdout clean).
    static void SetEcho(bool echo);
};

}  // namespace engine
