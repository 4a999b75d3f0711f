#pragma once

#include <string>
#include <string_view>

// Severity of a log record.
enum class LogLevel { Trivial = 0, Minor = 1, Normal = 2, Important = 3, Critical = 4 };

// Where a record comes from; one bit per record, combined with | when filtering.
enum class LogCategory : int {
    Console = 1,
    System = 2,
    GUI = 4,
    AI = 8,
    Network = 16,
    Physics = 32,
    General = 64,
    Animation = 128,
    Sound = 256,
    Camera = 512,
};

enum class LogOptions : int { UseConsole = 1, ShowPrefix = 2 };

constexpr LogCategory operator|(LogCategory a, LogCategory b) {
    return static_cast<LogCategory>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr LogCategory operator&(LogCategory a, LogCategory b) {
    return static_cast<LogCategory>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr LogOptions operator|(LogOptions a, LogOptions b) {
    return static_cast<LogOptions>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr LogOptions operator&(LogOptions a, LogOptions b) {
    return static_cast<LogOptions>(static_cast<int>(a) & static_cast<int>(b));
}

// Member name of the level ("Trivial" ... "Critical"); the number for any other value.
std::string LogLevelName(LogLevel level);
// Member name of a single category bit ("Console" ... "Camera"); the number for any other value.
std::string LogCategoryName(LogCategory category);

// One record of the in-memory log.
struct LogMessage {
    float time = 0;                          // seconds since the app started
    int frame = 0;                           // frame number when recorded
    LogCategory category = LogCategory::Console;
    LogLevel level = LogLevel::Trivial;
    std::string message;
    std::string stack;
    int occurances = 1;                      // times logged in a row

    // time (2 decimals), frame, category, level, "message", "stack"
    std::string ToCSV() const;
    // The text with every double quote turned into a single quote.
    static std::string SanitizeString(std::string_view target);
};
