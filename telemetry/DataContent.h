#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The data of one pixel event, as the "data" column of "DB_Logger" keeps it.
struct DataContent {
    std::string Event;
    int TouchEvent = 0;
    std::string Category;
    std::string Label;

    // {"Event" : "...", "TouchEvent" : "4", "Category" : "...", "Label" : "..."}: every value a
    // JSON string, on one line.
    std::string ToDataText() const;
    // The members in the same order, the touch event as text.
    nlohmann::ordered_json ToJSON() const;
    // Reads a data text back; none when it is not one.
    static std::optional<DataContent> FromDataText(const std::string& text);
};
