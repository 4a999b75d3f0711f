#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The levels, stages and questions the server offers, read from a content folder laid out as
// the packaged content is made: the catalogue "level_details/levelstage.json" (the learning
// centre's own format) and "level_details/question_sources.txt", whose lines
// "<question id>||<stage file>" name each question's stage definition, relative to the folder.
class Catalogue {
public:
    struct Question {
        int id = 0;
        std::string order;  // the mission number text
        bool showTutorial = false;
        std::string fileName;  // the name the catalogue gives it on the device
        nlohmann::ordered_json info;  // objective and pictures, texts per language
        std::string stageText;        // the stage definition, as in its file
        std::string checksum;         // SHA-256 of stageText
    };
    struct Stage {
        int id = 0;
        std::string name;
        int order = 0;
        nlohmann::ordered_json learningObjective;
        int totalStars = 0;
        std::vector<Question> questions;
    };
    struct Level {
        int id = 0;
        int order = 0;
        nlohmann::ordered_json levelName;
        std::vector<Stage> stages;
    };

    static constexpr const char* kCatalogueFile = "level_details/levelstage.json";
    static constexpr const char* kSourcesFile = "level_details/question_sources.txt";
    // The stages' pictures, rendered by the game: "pictures/question_<id>.png".
    static constexpr const char* kPicturesFolder = "pictures";

    // Reads and checks the whole catalogue; nullopt (with the reason) when anything is missing,
    // unreadable or names a file outside the folder.
    static std::optional<Catalogue> Load(const std::filesystem::path& contentDir, std::string* error);

    const std::vector<Level>& levels() const { return levels_; }
    const std::string& catalogueText() const { return catalogueText_; }
    // Every question source in file order: its id and stage definition text.
    const std::vector<std::pair<int, std::string>>& sources() const { return sources_; }
    const Level* FindLevel(int levelId) const;
    const Question* FindQuestion(int questionId) const;

    // The picture file served under "/images/" + name: "question_<id>.png" for a question of the
    // catalogue, "level_<id>.png" for a level (the picture of its first question); nullopt when
    // the name is neither or the picture was not rendered.
    std::optional<std::filesystem::path> PictureFile(const std::string& name) const;
    // The level's "imagePath" in the level list, "" when it has no picture.
    std::string LevelImagePath(const Level& level) const;

    // The text of a per-language member for a list language code ("en-US", "zh-HK", ...):
    // that language, else English, else "".
    static std::string Localized(const nlohmann::ordered_json& texts, const std::string& langCode);
    // A question's briefing with every text in one language.
    static nlohmann::ordered_json LocalizedInfo(const nlohmann::ordered_json& info, const std::string& langCode);

private:
    static std::optional<Catalogue> Read(const nlohmann::ordered_json& root, const std::string& text,
                                         const std::filesystem::path& contentDir, std::string* error);

    std::filesystem::path contentDir_;
    std::vector<Level> levels_;
    std::string catalogueText_;
    std::vector<std::pair<int, std::string>> sources_;
};

}  // namespace server
