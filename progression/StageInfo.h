#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One picture and text of a question's briefing.
struct ImagesAndText {
    std::string image;  // a path below the language's picture folder; empty: none
    std::string text;
};

// A question's briefing, read from the "info" of the chapter list.
struct StageInfo {
    std::string objective;
    std::vector<ImagesAndText> imagesAndText;

    // Members missing or of another type read as empty.
    static StageInfo FromJson(const nlohmann::ordered_json& info);
};
