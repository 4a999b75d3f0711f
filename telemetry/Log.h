#pragma once

#include "telemetry/LogMessage.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

// The game's bounded in-memory log. Repeats of the last record (same text, same place,
// same category and level) are folded into it by counting occurrences.
class Log {
public:
    using Level = LogLevel;
    using Category = LogCategory;
    using Options = LogOptions;
    using Listener = std::function<void()>;
    using Where = std::source_location;

    static constexpr int messageQueueSize = 8196;

    static Log& Instance();

    // Category Console.
    static void Trivial(std::string_view message, Where where = Where::current());
    static void Minor(std::string_view message, Where where = Where::current());
    static void Normal(std::string_view message, Where where = Where::current());
    static void Important(std::string_view message, Where where = Where::current());
    static void Critical(std::string_view message, Where where = Where::current());
    static void Trivial(Category category, std::string_view message, Where where = Where::current());
    static void Minor(Category category, std::string_view message, Where where = Where::current());
    static void Normal(Category category, std::string_view message, Where where = Where::current());
    static void Important(Category category, std::string_view message, Where where = Where::current());
    static void Critical(Category category, std::string_view message, Where where = Where::current());

    // The stack text of the record is the caller's place ("file:line function").
    static void Record(Category category, Level level, std::string_view message, Where where = Where::current());
    static void Record(Category category, Level level, std::string_view message, std::string_view stack);
    static void Record(const LogMessage& message);

    // Told when the last record folds a repeat and when the oldest record is dropped.
    static void SetListener(Listener listener);

    // Named values to watch; keys are kept in upper case, a missing value as "<null>".
    static void Watch(std::string_view nvpKey, const std::optional<std::string>& nvpValue);
    static void Watch(std::string_view nvpKey, const char* nvpValue);

    // "file:line function" of a source place, file without its folders.
    static std::string StackText(const Where& where);

    int Count() const { return static_cast<int>(messages.size()); }
    int TotalLogCount() const { return Count(); }
    // Keeps, newest first, the records among the first lockedAt stored ones (all when lockedAt <= 0)
    // whose category shares a bit with categories, whose level is at least level and whose
    // message contains keyword, ignoring letter case. Returns how many were kept.
    int FilterLogs(Category categories, Level level, std::string_view keyword = {}, int lockedAt = 0);
    // A page of the last filter result.
    std::vector<LogMessage> GetRange(int position, int pageSize) const;
    const std::deque<LogMessage>& GetAllLogs() const { return messages; }
    void SetIntercept(bool on) { interceptOn = on; }
    bool IsInterceptOn() const { return interceptOn; }
    void SetConsole(bool redirectToConsole) { useConsole = redirectToConsole; }
    bool IsConsoleOn() const { return useConsole; }
    // Empties the stored records; the last filter result, listener and switches stay.
    void Clear() { messages.clear(); }
    const std::map<std::string, std::string>& GetAllWatches() const { return watches; }

    std::deque<LogMessage> messages;          // oldest first
    std::vector<LogMessage> current;          // last filter result, newest first
    Listener action;
    bool useConsole = false;                  // write to the engine's console instead of storing
    bool interceptOn = true;                  // kept for callers; changes nothing here
    std::map<std::string, std::string> watches;

private:
    Log() = default;
    void add(Category category, Level level, std::string_view message, std::string_view stack);
    void add(const LogMessage& record);
    bool foldsInto(const LogMessage& last, Category category, Level level, std::string_view message,
                   std::string_view stack) const;
    // Console mode or a folded repeat: nothing to append.
    bool consumed(Category category, Level level, std::string_view message, std::string_view stack);
    void dropOverflow();
    void notify();
};
