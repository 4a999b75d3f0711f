/*
 * Turns levels, categories and whole log records into text, a record becoming one CSV row.
 */
#include "telemetry/LogMessage.h"

#include <charconv>

std::string LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Trivial: return "Trivial";
        case LogLevel::Minor: return "Minor";
        case LogLevel::Normal: return "Normal";
        case LogLevel::Important: return "Important";
        case LogLevel::Critical: return "Critical";
    }
    return std::to_string(static_cast<int>(level));
}

std::string LogCategoryName(LogCategory category) {
    switch (category) {
        case LogCategory::Console: return "Console";
        case LogCategory::System: return "System";
        case LogCategory::GUI: return "GUI";
        case LogCategory::AI: return "AI";
        case LogCategory::Network: return "Network";
        case LogCategory::Physics: return "Physics";
        case LogCategory::General: return "General";
        case LogCategory::Animation: return "Animation";
        case LogCategory::Sound: return "Sound";
        case LogCategory::Camera: return "Camera";
    }
    // Combined bits match no case, so Console | GUI comes out as "5".
    return std::to_string(static_cast<int>(category));
}

std::string LogMessage::SanitizeString(std::string_view target) {
    std::string out(target);
    for (char& c : out)
        if (c == '"') c = '\'';
    return out;
}

std::string LogMessage::ToCSV() const {
    // Locale-independent fixed notation: the decimal separator is always '.'.
    char buf[64];
    // Even the largest float has 39 digits before the point, so sign, point and two decimals fit
    // into 64 characters.
    auto res = std::to_chars(buf, buf + sizeof buf, time, std::chars_format::fixed, 2);
    std::string line(buf, res.ptr);
    line += ',';
    line += std::to_string(frame);
    line += ',';
    line += LogCategoryName(category);
    line += ',';
    line += LogLevelName(level);
    line += ",\"";
    // The text fields are wrapped in double quotes, so a double quote inside would end the field
    // early; commas and line breaks may stay. A row reads 12.50,300,AI,Minor,"msg","stack", and
    // occurances is not part of it.
    line += SanitizeString(message);
    line += "\",\"";
    line += SanitizeString(stack);
    line += '"';
    return line;
}
