/*
 * Turns a content folder into an in-memory tree of levels, stages and questions and answers
 * lookups on it. Load parses the catalogue and checks its outer shape, then Read collects the
 * stage texts by question id before walking the levels, because each question needs its text and
 * checksum at that point. The first failed check abandons the whole load, so a half-filled
 * catalogue is not returned. The lookups scan the finished tree, and the picture methods build on
 * them and look at the disk on each call. The language helpers use only their arguments.
 */
#include "server/Catalogue.h"

#include "platform/Files.h"
#include "platform/Sha256.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace server {
namespace {

// 1048576 bytes, passed as the limit for the catalogue and the source list as well as for each
// stage file.
constexpr std::uint64_t kMaxStageBytes = 1 << 20;

// Judges the text alone, without touching the disk. Parts are compared whole, so "a/../b" is
// refused while "a..b" passes.
bool IsSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}

// Takes a number or a numeric string: 7 and "7" both give 7. Absent members, other types and text
// that stoi rejects give 0, which Read relies on to notice a missing question id.
int IntOf(const nlohmann::ordered_json& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        try {
            return std::stoi(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// A number comes back as its JSON text, so an order of 3 and an order of "3" read the same.
std::string TextOf(const nlohmann::ordered_json& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return "";
}

}  // namespace

std::optional<Catalogue> Catalogue::Load(const std::filesystem::path& contentDir, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Catalogue> {
        if (error) *error = why;
        return std::nullopt;
    };
    auto text = platform::Files::ReadText(contentDir / kCatalogueFile, kMaxStageBytes);
    if (!text) return fail(std::string("cannot read ") + kCatalogueFile);
    // With exceptions turned off, a syntax error yields a discarded value, which the next check
    // catches.
    auto root = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("levels") || !root["levels"].is_array())
        return fail(std::string(kCatalogueFile) + " is not a catalogue");

    // Parsing no longer throws here, but value() in Read does when a node is not an object or
    // showTutorial is not a boolean. The catch turns that into an ordinary failure with a reason.
    try {
        return Read(root, *text, contentDir, error);
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string(kCatalogueFile) + ": " + e.what());
    }
}

std::optional<Catalogue> Catalogue::Read(const nlohmann::ordered_json& root, const std::string& text,
                                         const std::filesystem::path& contentDir, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Catalogue> {
        if (error) *error = why;
        return std::nullopt;
    };
    Catalogue c;
    c.contentDir_ = contentDir;
    c.catalogueText_ = text;
    auto sourceLines = platform::Files::ReadLines(contentDir / kSourcesFile, kMaxStageBytes);
    if (!sourceLines) return fail(std::string("cannot read ") + kSourcesFile);
    std::map<int, std::string> stageById;
    for (const auto& raw : *sourceLines) {
        // Trailing whitespace, including the "\r" of a CRLF file, would otherwise become part of
        // the file name.
        std::string line = raw;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        auto sep = line.find("||");
        // Lines without the separator are skipped, whereas a line that has it but no readable id
        // fails the load.
        if (line.empty() || sep == std::string::npos) continue;
        int id = 0;
        try {
            id = std::stoi(line.substr(0, sep));
        } catch (...) {
            return fail(std::string(kSourcesFile) + ": " + line);
        }
        // For "101||a/b.json" the separator is at 3, so the id is 101 and the name starts at 5.
        std::string file = line.substr(sep + 2);
        if (!IsSafeRelativeName(file)) return fail("question " + std::to_string(id) + " names no safe file");
        auto stageText = platform::Files::ReadText(contentDir / file, kMaxStageBytes);
        if (!stageText) return fail("cannot read " + file);
        auto parsed = nlohmann::ordered_json::parse(*stageText, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) return fail(file + " is not a stage definition");
        // emplace leaves an existing entry alone and reports false, so a repeated id stops the
        // load instead of one text silently winning.
        if (!stageById.emplace(id, *stageText).second) return fail("question " + std::to_string(id) + " has two sources");
        // The map serves the lookup by id below; this list keeps the file's order and also holds
        // sources that no catalogue question uses.
        c.sources_.emplace_back(id, *stageText);
    }
    // Declared outside the loops so that ids are unique across all levels, not just within a
    // stage; FindQuestion can then have only one match.
    std::set<int> questionIds;
    for (const auto& l : root["levels"]) {
        Level level;
        level.id = IntOf(l, "id");
        level.order = IntOf(l, "order");
        level.levelName = l.value("levelName", nlohmann::ordered_json::object());
        for (const auto& s : l.value("stages", nlohmann::ordered_json::array())) {
            Stage stage;
            stage.id = IntOf(s, "id");
            stage.name = TextOf(s, "name");
            stage.order = IntOf(s, "order");
            stage.learningObjective = s.value("learningObjective", nlohmann::ordered_json::object());
            stage.totalStars = IntOf(s, "totalStars");
            for (const auto& q : s.value("questions", nlohmann::ordered_json::array())) {
                Question question;
                question.id = IntOf(q, "id");
                question.order = TextOf(q, "order");
                question.showTutorial = q.value("showTutorial", false);
                question.fileName = TextOf(q, "fileName");
                question.info = q.value("info", nlohmann::ordered_json::object());
                // Requiring ids above 0 also lets PictureFile use 0 for "no question".
                if (question.id <= 0 || !questionIds.insert(question.id).second)
                    return fail("question id " + std::to_string(question.id) + " is missing or used twice");
                auto source = stageById.find(question.id);
                if (source == stageById.end()) return fail("question " + std::to_string(question.id) + " has no source");
                question.stageText = source->second;
                question.checksum = platform::Sha256::Of(source->second);
                stage.questions.push_back(std::move(question));
            }
            level.stages.push_back(std::move(stage));
        }
        c.levels_.push_back(std::move(level));
    }
    return c;
}

// The result points into this catalogue's own tree and must not be used after it is gone.
const Catalogue::Level* Catalogue::FindLevel(int levelId) const {
    for (const auto& level : levels_)
        if (level.id == levelId) return &level;
    return nullptr;
}

const Catalogue::Question* Catalogue::FindQuestion(int questionId) const {
    for (const auto& level : levels_)
        for (const auto& stage : level.stages)
            for (const auto& question : stage.questions)
                if (question.id == questionId) return &question;
    return nullptr;
}

std::optional<std::filesystem::path> Catalogue::PictureFile(const std::string& name) const {
    // Reads the digits between prefix and ".png": "question_12.png" has 15 characters, less 9 and
    // 4 leaves "12". The length test demands at least one digit and keeps the subtraction from
    // wrapping.
    auto idAfter = [&](const std::string& prefix) -> std::optional<int> {
        const std::string suffix = ".png";
        if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return std::nullopt;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        // Nine digits reach at most 999999999, which fits an int, so stoi cannot throw.
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](unsigned char ch) { return std::isdigit(ch); }))
            return std::nullopt;
        return std::stoi(digits);
    };
    int questionId = 0;
    if (auto id = idAfter("question_"); id && FindQuestion(*id)) {
        questionId = *id;
    } else if (auto level = idAfter("level_"); level && FindLevel(*level)) {
        // Stages without questions are passed over; a level with none at all leaves the id at 0.
        for (const auto& stage : FindLevel(*level)->stages)
            if (!stage.questions.empty()) {
                questionId = stage.questions.front().id;
                break;
            }
    }
    if (questionId == 0) return std::nullopt;
    // The path is rebuilt from the parsed number, so the requested text never becomes part of it:
    // "question_007.png" looks for "question_7.png".
    std::filesystem::path file = contentDir_ / kPicturesFolder / ("question_" + std::to_string(questionId) + ".png");
    std::error_code ec;
    // With the error_code overload, a file system error counts as no picture instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::string Catalogue::LevelImagePath(const Level& level) const {
    const std::string name = "level_" + std::to_string(level.id) + ".png";
    return PictureFile(name) ? "/images/" + name : "";
}

// A plain string is returned whatever the language. In an object, "zh-HK" is looked up as "zh_HK",
// and an absent, empty or non-text entry falls through to "en_US".
std::string Catalogue::Localized(const nlohmann::ordered_json& texts, const std::string& langCode) {
    if (texts.is_string()) return texts.get<std::string>();
    if (!texts.is_object()) return "";
    std::string member = langCode;
    for (char& ch : member)
        if (ch == '-') ch = '_';
    for (const std::string& key : {member, std::string("en_US")}) {
        auto it = texts.find(key);
        if (it != texts.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    }
    return "";
}

nlohmann::ordered_json Catalogue::LocalizedInfo(const nlohmann::ordered_json& info, const std::string& langCode) {
    // An absent objective is passed on as null, which Localized turns into "", so both members are
    // present in the result even for an empty briefing.
    nlohmann::ordered_json out = {{"objective", Localized(info.value("objective", nlohmann::ordered_json()), langCode)},
                                  {"imagesAndText", nlohmann::ordered_json::array()}};
    for (const auto& entry : info.value("imagesAndText", nlohmann::ordered_json::array()))
        out["imagesAndText"].push_back({{"image", Localized(entry.value("image", nlohmann::ordered_json()), langCode)},
                                        {"text", Localized(entry.value("text", nlohmann::ordered_json()), langCode)}});
    return out;
}

}  // namespace server
