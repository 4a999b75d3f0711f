#pragma once

// A catalogue for the download benchmarks: 66 questions of nearly 1 MB each, of text that does not
// compress much, so the reference server builds a stage package of about 50 MB from it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace benchsupport {

inline void MakeLargeCatalogue(const std::filesystem::path& content, std::uint32_t seed) {
    std::filesystem::create_directories(content / "level_details");
    std::mt19937 random(seed);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    nlohmann::ordered_json questions = nlohmann::ordered_json::array();
    std::ofstream sources(content / "level_details" / "question_sources.txt");
    for (int i = 0; i < 66; ++i) {
        std::string padding(1000000 - 64, 'x');
        for (char& c : padding) c = alphabet[random() % 64];
        std::string name = "stage_" + std::to_string(i) + ".json";
        std::ofstream(content / name)
            << nlohmann::ordered_json{{"players", nlohmann::ordered_json::array()}, {"padding", padding}}.dump();
        sources << 1000 + i << "||" << name << "\n";
        questions.push_back({{"id", 1000 + i},
                             {"order", std::to_string(i + 1)},
                             {"fileName", "question_" + std::to_string(1000 + i) + ".json"}});
    }
    nlohmann::ordered_json catalogue = {
        {"levels", {{{"id", 1}, {"order", 1}, {"stages", {{{"id", 10}, {"questions", questions}}}}}}}};
    std::ofstream(content / "level_details" / "levelstage.json") << catalogue.dump();
}

}  // namespace benchsupport
