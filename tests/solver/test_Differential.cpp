// The interpreter and the game scene agree: on every content stage with its program, on the
// plays kept from earlier disagreements, and on generated plays.
#include "Differential.h"
#include "PlayGenerator.h"
#include "model/CommandNotation.h"
#include "solver/Program.h"
#include "solver/Stage.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using differential::Case;
using differential::Describe;

void ExpectAgreement(const Case& c, const std::string& what) {
    std::string error;
    auto game = differential::RunGame(c, error);
    ASSERT_TRUE(game) << what << ": the game refused the play: " << error;
    auto interpreted = differential::RunInterpreter(c);
    EXPECT_EQ(Describe(*game), Describe(interpreted)) << what << "\n  program " << c.program << " f1 " << c.f1
                                                      << " f2 " << c.f2 << " seed " << c.seed;
}

std::vector<std::string> Codes(const std::string& flat) {
    std::vector<std::string> codes;
    std::stringstream in(flat);
    for (std::string code; std::getline(in, code, ',');) codes.push_back(code);
    return codes;
}

// The README gives a preset stage's whole main panel; `run` adds blocks after the preset ones.
// A program that starts with the preset's blocks is played with the blocks after them; one that
// fills the preset's Loops and Ifs (it holds the preset's blocks, not first) with the preset alone.
std::string BlocksAfterThePreset(const std::string& program, const std::filesystem::path& stageFile) {
    std::ifstream in(stageFile);
    std::stringstream text;
    text << in.rdbuf();
    const solver::Stage stage = solver::Stage::FromText(text.str(), stageFile.string());
    if (stage.preset.program.main.empty()) return program;
    const std::vector<std::string> preset = Codes(FormatCommandNotation(solver::ToAnswers(stage.preset.program.main)));
    const std::vector<std::string> whole = Codes(FormatCommandNotation(ParseCommandNotation(program).commands));
    if (whole.size() >= preset.size() && std::equal(preset.begin(), preset.end(), whole.begin())) {
        std::string rest;
        for (size_t i = preset.size(); i < whole.size(); ++i) rest += (rest.empty() ? "" : ",") + whole[i];
        return rest;
    }
    return "";
}

int PlayCount() {
    if (const char* env = std::getenv("VELMORA_DIFF_PLAYS"); env && *env) return std::atoi(env);
    return 80;  // a bounded share for CI; VELMORA_DIFF_PLAYS runs more
}

// A long run stops after this many disagreements (VELMORA_DIFF_MAX_DISAGREEMENTS to see them all).
int MaxDisagreements() {
    if (const char* env = std::getenv("VELMORA_DIFF_MAX_DISAGREEMENTS"); env && *env) return std::atoi(env);
    return 10;
}

uint32_t FirstSeed() {
    if (const char* env = std::getenv("VELMORA_DIFF_FIRST_SEED"); env && *env) return static_cast<uint32_t>(std::atoll(env));
    return 1;
}

TEST(Differential, ContentStagesWithTheirPrograms) {
    std::ifstream in(testsupport::SourceDir() / "content" / "README.md");
    std::stringstream text;
    text << in.rdbuf();
    std::string readme = text.str();
    std::regex section(R"(## (stage_\d+_\w+\.json))");
    auto begin = std::sregex_iterator(readme.begin(), readme.end(), section);
    int stages = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::string file = (*it)[1];
        size_t from = static_cast<size_t>(it->position());
        size_t to = readme.find("\n## ", from + 1);
        std::string body = readme.substr(from, to == std::string::npos ? std::string::npos : to - from);
        auto field = [&](const std::string& name) {
            std::smatch m;
            std::regex line("- " + name + ": `([^`]*)`");
            return std::regex_search(body, m, line) ? std::string(m[1]) : std::string();
        };
        Case c;
        c.stageFile = testsupport::SourceDir() / "content" / file;
        c.program = BlocksAfterThePreset(field("Program"), c.stageFile);
        c.f1 = field("Function 1");
        c.f2 = field("Function 2");
        // The seed only chooses what the magic boxes hold: stages without boxes are played once.
        std::ifstream stageIn(c.stageFile);
        const auto stageDoc = nlohmann::ordered_json::parse(stageIn, nullptr, false);
        bool hasBoxes = false;
        if (stageDoc.is_object() && stageDoc.contains("additonal") && stageDoc["additonal"].is_array())
            for (const auto& object : stageDoc["additonal"]) hasBoxes = hasBoxes || object.value("typeId", 0) == 4;
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            if (seed > 1 && !hasBoxes) break;
            c.seed = seed;
            ExpectAgreement(c, file);
        }
        ++stages;
    }
    EXPECT_GE(stages, 60);
}

// Generated plays on which the two once disagreed, after the win or at the time limit, on
// whether one more command starts, or moves the robot, before the play ends.
TEST(Differential, PlaysThatOnceDisagreed) {
    struct Kept {
        uint32_t seed;
        const char* why;
    };
    const Kept kept[] = {
        // The runner scrolls a tall main panel to the next block before running it.
        {100941, "scroll"}, {100991, "scroll"}, {101015, "scroll"}, {102063, "scroll"}, {102330, "scroll"},
        {103273, "scroll"}, {103558, "scroll"}, {107453, "scroll"}, {108865, "scroll"},
        // The goal is noticed a frame late when the robot reaches it in a frame without a physics step.
        {106653, "physics step"},
        // A turn due as the game ends is stopped before the robot has moved.
        {102285, "turn at the end"}, {106537, "turn at the end"}, {101442, "turn a frame before the end"},
        // Out of time: a command due in the last frame still starts; a turn due then keeps the facing.
        {200216, "last frame"}, {202149, "last frame"}, {204671, "turn in the last frame"},
        {104753, "turn in the last frame"},
    };
    testsupport::TempDir dir("velmora-differential-kept");
    for (const Kept& k : kept) {
        playgen::GeneratedPlay play = playgen::Generate(k.seed);
        Case c;
        c.stageFile = dir / "stage.json";
        std::ofstream(c.stageFile) << play.stage.dump();
        c.program = play.program;
        c.f1 = play.f1;
        c.f2 = play.f2;
        c.seed = k.seed;
        c.maxSeconds = 90;
        ExpectAgreement(c, std::string("play ") + std::to_string(k.seed) + " (" + k.why + ")");
    }
}

TEST(Differential, GeneratedPlays) {
    testsupport::TempDir dir("velmora-differential");
    const int count = PlayCount();
    const uint32_t first = FirstSeed();
    int disagreements = 0, afterTheWin = 0, played = 0;
    const int most = MaxDisagreements();
    for (int i = 0; i < count && disagreements < most; ++i) {
        ++played;
        const uint32_t seed = first + static_cast<uint32_t>(i);
        playgen::GeneratedPlay play = playgen::Generate(seed);
        Case c;
        c.stageFile = dir / "stage.json";
        std::ofstream(c.stageFile) << play.stage.dump();
        c.program = play.program;
        c.f1 = play.f1;
        c.f2 = play.f2;
        c.seed = seed;
        c.maxSeconds = 90;
        std::string error;
        auto game = differential::RunGame(c, error);
        ASSERT_TRUE(game) << "play " << seed << ": the game refused it: " << error << "\n" << play.stage.dump();
        auto interpreted = differential::RunInterpreter(c);
        if (std::getenv("VELMORA_DIFF_TIMES"))
            std::printf("time %u %s %.4f %.4f %s\n", seed, game->ending.c_str(), game->seconds, interpreted.seconds,
                        c.program.c_str());
        if (const char* dump = std::getenv("VELMORA_DIFF_DUMP"); dump && std::atoll(dump) == seed)
            std::ofstream(dump + std::string(".json")) << play.stage.dump();
        const bool agree = Describe(*game) == Describe(interpreted);
        if (!agree) {
            ++disagreements;
            // Both won the same way and differ only in what the robot did after its win.
            if (game->ending == "won" && interpreted.ending == "won" && game->stars == interpreted.stars &&
                game->crystals == interpreted.crystals)
                ++afterTheWin;
            ADD_FAILURE() << "play " << seed << "\n  game        " << Describe(*game) << "\n  interpreter "
                          << Describe(interpreted) << "\n  program " << c.program << " | f1 " << c.f1 << " | f2 "
                          << c.f2 << "\n  stage " << play.stage.dump();
        }
    }
    if (disagreements > 0)
        std::printf("%d of %d generated plays disagree, %d of them only after the win\n", disagreements, played,
                    afterTheWin);
}

}  // namespace
