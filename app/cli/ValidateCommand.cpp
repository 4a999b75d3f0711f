/*
 * Checks a catalogue of stages and prints one verdict line per listed stage, then a total. The
 * question list drives the loop: a line gives an id and a stage file, the file becomes a solver
 * stage, the README's program for it is played, and star levels still open go to the search. Star
 * texts and the question's briefing are then checked for missing languages. The checks report by
 * appending to one list of failures per stage, and a stage is valid when that list is still empty
 * at the end. The question index and the shipped programs are built before the loop, which looks
 * stages up in them.
 */
#include "app/cli/ValidateCommand.h"

#include "app/ExitCodes.h"
#include "app/cli/ShippedPrograms.h"
#include "engine/CappedFile.h"
#include "model/MapDataInfo.h"
#include "model/CommandNotation.h"
#include "model/StageDefinitionError.h"
#include "solver/Interpreter.h"
#include "solver/Search.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A text counts as complete when it has a non-empty string under each of these codes.
constexpr const char* kLanguages[] = {"zh_HK", "zh_CN", "en_US", "es_MX", "th_TH"};

// The catalogue's own lists and texts; stage files are held to the definition's own cap.
constexpr std::size_t kMaxCatalogueFileBytes = 16u << 20;

std::optional<std::string> ReadFile(const fs::path& path, std::size_t maxBytes = kMaxCatalogueFileBytes) {
    engine::CappedFileText read = engine::ReadCappedFile(path.string(), maxBytes);
    // The kind of read failure is dropped here; callers see just nullopt and word their own
    // message.
    if (!read) return std::nullopt;
    return std::move(read.text);
}

// The languages of a text object that are missing or empty, e.g. "es_MX, th_TH".
std::string MissingLanguages(const Json& text) {
    std::string missing;
    for (const char* code : kLanguages) {
        // The order of these tests matters: operator[] on a const Json requires an object that
        // holds the key, so is_object and contains have to come first.
        const bool present = text.is_object() && text.contains(code) && text[code].is_string() &&
                             !text[code].get<std::string>().empty();
        // The separator goes before a code when the list already has one, which gives "es_MX" for
        // one gap and "es_MX, th_TH" for two.
        if (!present) missing += (missing.empty() ? "" : ", ") + std::string(code);
    }
    return missing;
}

// Every question of levelstage.json by its id.
std::map<long long, Json> QuestionsById(const Json& levelstage) {
    std::map<long long, Json> questions;
    if (!levelstage.is_object() || !levelstage["levels"].is_array()) return questions;
    for (const Json& level : levelstage["levels"]) {
        if (!level.is_object() || !level.contains("stages") || !level["stages"].is_array()) continue;
        for (const Json& stage : level["stages"]) {
            if (!stage.is_object() || !stage.contains("questions") || !stage["questions"].is_array()) continue;
            // Entries without an integer id are passed over. If an id occurs twice, the later
            // question replaces the earlier one.
            for (const Json& question : stage["questions"])
                if (question.is_object() && question.contains("id") && question["id"].is_number_integer())
                    questions[question["id"].get<long long>()] = question;
        }
    }
    return questions;
}

void CheckBriefing(const Json* question, std::vector<std::string>& failures) {
    if (!question) {
        failures.push_back("no briefing: the question is not in levelstage.json");
        return;
    }
    // The conditional yields a temporary copy whose life the reference extends. A missing "info"
    // becomes a null value, which the is_object test below turns into a failure.
    const Json& info = question->contains("info") ? (*question)["info"] : Json();
    if (!info.is_object()) {
        failures.push_back("no briefing: the question has no \"info\"");
        return;
    }
    // An absent objective falls back to null, so it is reported as missing in all five languages
    // instead of throwing.
    if (std::string missing = MissingLanguages(info.value("objective", Json())); !missing.empty())
        failures.push_back("briefing objective missing in " + missing);
    const Json& pages = info.contains("imagesAndText") ? info["imagesAndText"] : Json();
    if (!pages.is_array() || pages.empty()) {
        failures.push_back("briefing has no pages (\"imagesAndText\")");
        return;
    }
    // Pages are numbered from 1 in the message, and a page that is not an object counts as one
    // with no text.
    for (size_t i = 0; i < pages.size(); ++i)
        if (std::string missing = MissingLanguages(pages[i].is_object() ? pages[i].value("text", Json()) : Json());
            !missing.empty())
            failures.push_back("briefing page " + std::to_string(i + 1) + " text missing in " + missing);
}

void CheckStarTexts(const Json& definition, std::vector<std::string>& failures) {
    // A definition that is not an object, including one that did not parse as JSON, ends up as
    // null here and gets a failure for each of the three star texts.
    const Json& stars = definition.is_object() && definition.contains("starCondition") ? definition["starCondition"] : Json();
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "star_" + std::to_string(n) + "_display";
        const Json& text = stars.is_object() && stars.contains(key) ? stars[key] : Json();
        if (std::string missing = MissingLanguages(text); !missing.empty())
            failures.push_back("star " + std::to_string(n) + " text missing in " + missing);
    }
}

// Whether `full` is `preset` with blocks added: the preset's blocks appear in it in order, each
// with its own count and condition and with its own children in the same sense.
bool Extends(const solver::BlockList& full, const solver::BlockList& preset) {
    // Matches greedily from the left: at is the index of the next preset block still to be found.
    // With preset A B and full A C B, at goes 0, 1, 1, 2 and the answer is true. Taking the
    // earliest match loses nothing, since it leaves the longest rest for the blocks that follow.
    size_t at = 0;
    for (const solver::Block& b : full) {
        if (at == preset.size()) break;
        const solver::Block& p = preset[at];
        if (b.command == p.command && b.count == p.count && b.condition == p.condition && Extends(b.children, p.children))
            ++at;
    }
    // An empty preset is extended by any list, so the caller tests for emptiness separately.
    return at == preset.size();
}

// Returns the stars the shipped program wins with on every filling of the boxes, 0 when it fails.
int CheckShippedProgram(const solver::Stage& stage, const ShippedProgram* shipped, std::vector<std::string>& failures,
                        std::string& summary) {
    // Returning 0 claims no star level, which makes the caller search for all three.
    if (!shipped || shipped->program.empty()) {
        failures.push_back("the README ships no program for it");
        return 0;
    }
    solver::Program written;
    const std::pair<const std::string*, solver::BlockList*> panels[] = {
        {&shipped->program, &written.main}, {&shipped->functionOne, &written.functionOne}, {&shipped->functionTwo, &written.functionTwo}};
    for (const auto& [text, into] : panels) {
        CommandNotationResult parsed = ParseCommandNotation(*text);
        if (!parsed.ok()) {
            failures.push_back("shipped program \"" + *text + "\" does not read: " + parsed.error);
            return 0;
        }
        *into = solver::FromAnswers(parsed.commands);
    }
    // A shipped program that fills the preset blocks is the whole main panel; otherwise its
    // blocks come after the preset ones, as a player adds them. When it can be read both ways
    // (its blocks hold the preset's in order), the reading whose play wins is the one meant.
    const solver::BlockList& preset = stage.preset.program.main;
    // The function panels of this combined program are used in both readings below; the two differ
    // in the main panel alone.
    solver::Program full = solver::WithPreset(stage, written);
    if (!preset.empty() && Extends(written.main, preset)) {
        solver::Program whole = written;
        whole.functionOne = full.functionOne;
        whole.functionTwo = full.functionTwo;
        solver::PlayOptions first;
        first.recordEvents = false;
        // The whole-panel reading is chosen if it wins, and also if neither reading wins. The
        // appended reading is kept only when it wins and the other does not.
        if (solver::Play(stage, whole, first).ending == solver::Ending::Won ||
            solver::Play(stage, full, first).ending != solver::Ending::Won)
            full = whole;
    }
    if (!solver::FitsPanelLimits(stage, full)) {
        failures.push_back("the shipped program does not fit the panels' limits");
        return 0;
    }
    auto fillings = solver::AllBoxFillings(stage);
    // A stage without fillings still needs one play, so an empty filling is added to make the loop
    // run once.
    if (fillings.empty()) fillings.push_back({});
    // Starts at the highest star count and drops to the lowest win. With no claim in the README,
    // fillings won with 3 and 2 stars give 2.
    int fewest = 3;
    for (size_t i = 0; i < fillings.size(); ++i) {
        solver::PlayOptions play;
        play.boxFilling = fillings[i];
        play.recordEvents = false;
        solver::PlayOutcome o = solver::Play(stage, full, play);
        std::string where = fillings.size() > 1 ? " (box filling " + std::to_string(i + 1) + ")" : "";
        if (o.ending != solver::Ending::Won) {
            failures.push_back("the shipped program ends \"" + std::string(solver::EndingName(o.ending)) + "\"" + where);
            return 0;
        }
        // A claim of -1 means the README gives none, so the comparison is skipped here and the gap
        // is reported after the loop.
        if (shipped->stars >= 0 && o.stars != shipped->stars) {
            failures.push_back("the shipped program wins with " + std::to_string(o.stars) + " stars, the README claims " +
                               std::to_string(shipped->stars) + where);
            return 0;
        }
        fewest = std::min(fewest, o.stars);
    }
    // The missing claim fails the stage, but the stars proven by the plays are still returned, so
    // the caller need not search those levels.
    if (shipped->stars < 0) failures.push_back("the README claims no stars for the shipped program");
    summary = "shipped program wins with " + std::to_string(fewest) + " stars";
    return fewest;
}

}  // namespace

int ValidateCatalogue(const ValidateOptions& options, std::ostream& out, std::ostream& err) {
    constexpr const char* kPrefix = "velmora-cli validate: ";
    const fs::path dir = options.catalogue;
    const auto sources = ReadFile(dir / "level_details" / "question_sources.txt");
    if (!sources) {
        err << kPrefix << "--catalogue " << options.catalogue << ": level_details/question_sources.txt cannot be read\n";
        return exitcode::kBadInput;
    }
    const auto levelstageText = ReadFile(dir / "level_details" / "levelstage.json");
    // With exceptions turned off, malformed text gives a discarded value, which is tested next to
    // the unreadable file.
    Json levelstage = levelstageText ? Json::parse(*levelstageText, nullptr, false) : Json();
    if (!levelstageText || levelstage.is_discarded()) {
        err << kPrefix << "--catalogue " << options.catalogue << ": level_details/levelstage.json cannot be read\n";
        return exitcode::kBadInput;
    }
    const std::map<long long, Json> questions = QuestionsById(levelstage);
    // An unreadable README is treated as an empty one: the run goes on, and stages that parse fail
    // for having no shipped program.
    const auto shippedPrograms = ReadShippedPrograms(ReadFile(dir / "README.md").value_or(""));

    int stages = 0, failed = 0;
    std::istringstream lines(*sources);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        ++stages;
        std::vector<std::string> failures;
        std::vector<std::string> passed;
        // For "12||a.json" the id text is "12" and the file "a.json". Without the bars, the id
        // text is the whole line and the file is empty.
        const size_t bar = line.find("||");
        const std::string idText = line.substr(0, bar);
        const std::string file = bar == std::string::npos ? "" : line.substr(bar + 2);
        long long id = 0;
        // stoll throws when the text does not start with a number or the number does not fit; both
        // become a failure of this line, and the loop goes on to the next.
        try {
            id = std::stoll(idText);
        } catch (const std::exception&) {
            failures.push_back("\"" + line + "\" is no \"<question id>||<stage file>\" line");
        }
        const auto text = failures.empty() ? ReadFile(dir / file, MapDataInfo::kMaxDefinitionBytes) : std::nullopt;
        if (failures.empty() && !text) failures.push_back("the stage file cannot be read");
        if (text) {
            // Parsed a second time as plain JSON so that the star texts can be checked even when
            // the stage itself is refused.
            const Json definition = Json::parse(*text, nullptr, false);
            std::optional<solver::Stage> stage;
            try {
                stage = solver::Stage::FromText(*text, file);
            } catch (const StageDefinitionError& e) {
                failures.push_back(std::string("does not parse: ") + e.what());
            }
            if (stage) {
                std::string summary;
                const auto it = shippedPrograms.find(file);
                const int shippedStars =
                    CheckShippedProgram(*stage, it == shippedPrograms.end() ? nullptr : &it->second, failures, summary);
                std::string blocks;
                std::string unproven;
                for (int stars = 1; stars <= 3; ++stars) {
                    // Levels up to the shipped program's stars count as reached. If it wins with
                    // 2, only 3 is searched; if it fails, 1, 2 and 3 are. With searchFewest all
                    // three are searched regardless.
                    if (!options.searchFewest && stars <= shippedStars) continue;
                    solver::SearchOptions search;
                    search.stars = stars;
                    search.maxSeconds = options.maxSecondsPerSolve;
                    solver::SearchResult result = solver::Solve(*stage, search);
                    // Builds the "4/6/-" form, where a dash marks a level for which no program was
                    // found.
                    blocks += (blocks.empty() ? "" : "/") + (result.found ? std::to_string(result.blocks) : std::string("-"));
                    if (!result.found)
                        failures.push_back("no program found that wins with " + std::to_string(stars) +
                                           " stars: " + result.reason);
                    else if (!result.complete)
                        unproven += (unproven.empty() ? "" : ", ") + std::to_string(stars);
                }
                // A search that found a program but did not complete is no failure; it only adds
                // the "not proven fewest" note to this text.
                if (options.searchFewest)
                    passed.push_back("fewest blocks for 1/2/3 stars " + blocks +
                                     (unproven.empty() ? "" : " (not proven fewest for " + unproven + " stars)"));
                else if (shippedStars >= 3)
                    passed.push_back("every star level reached by the shipped program");
                if (!summary.empty()) passed.push_back(summary);
            }
            CheckStarTexts(definition, failures);
        }
        if (bar != std::string::npos && !idText.empty()) {
            const auto q = questions.find(id);
            CheckBriefing(q == questions.end() ? nullptr : &q->second, failures);
        }
        out << idText << " " << file << ": ";
        // The notes in passed are printed for a valid stage only; one failure replaces them with
        // the list of failures.
        if (failures.empty()) {
            out << "ok";
            for (size_t i = 0; i < passed.size(); ++i) out << (i ? ", " : ": ") << passed[i];
        } else {
            // Counts the stage once, however many failures it has, so valid and failed add up to
            // stages.
            ++failed;
            out << "FAILED";
            for (size_t i = 0; i < failures.size(); ++i) out << (i ? "; " : ": ") << failures[i];
        }
        out << "\n";
    }
    out << stages << " stages, " << (stages - failed) << " valid, " << failed << " failed\n";
    // An empty list leaves failed at 0, so it needs its own test to avoid being reported as
    // success.
    if (stages == 0) {
        err << kPrefix << "the catalogue names no stages\n";
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
