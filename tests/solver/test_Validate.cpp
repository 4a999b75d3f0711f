// `velmora-cli validate` names what is wrong with each stage of a catalogue and fails on it.
#include "app/cli/CliMain.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Replace(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadText(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path << " has no " << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << text;
}

int Validate(const fs::path& catalogue, std::string& out, std::string& err, bool search = true) {
    const std::string dir = catalogue.string();
    const char* argv[] = {"velmora-cli", "validate", "--catalogue", dir.c_str(), "--no-search"};
    std::ostringstream o, e;
    int code = VelmoraCliMain(search ? 4 : 5, argv, o, e);
    out = o.str();
    err = e.str();
    return code;
}

// A copy of the shipped catalogue cut down to a few quick stages.
class ValidateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path content = testsupport::SourceDir() / "content";
        fs::create_directories(dir_.path() / "level_details");
        for (const char* name : {"README.md", "stage_01_first_steps.json", "stage_02_mind_the_crack.json",
                                 "stage_08_two_friends.json", "level_details/levelstage.json"})
            fs::copy_file(content / name, dir_.path() / name);
        std::ofstream(dir_.path() / "level_details" / "question_sources.txt")
            << "1001||stage_01_first_steps.json\n1002||stage_02_mind_the_crack.json\n1008||stage_08_two_friends.json\n";
    }
    fs::path Dir() const { return dir_.path(); }

    testsupport::TempDir dir_{"velmora-validate"};
};

TEST_F(ValidateTest, PassesTheShippedStagesOneLineEach) {
    std::string out, err;
    EXPECT_EQ(Validate(Dir(), out, err), 0) << out << err;
    EXPECT_TRUE(std::regex_search(out, std::regex("^1001 stage_01_first_steps.json: ok: fewest blocks for 1/2/3 stars "
                                                  "\\d+/\\d+/5, shipped program wins with 3 stars\n")))
        << out;
    EXPECT_NE(out.find("\n1008 stage_08_two_friends.json: ok"), std::string::npos) << out;
    EXPECT_NE(out.find("3 stages, 3 valid, 0 failed"), std::string::npos) << out;
}

TEST_F(ValidateTest, NamesEachFaultOfAStageAndExitsNonZero) {
    // Stage 1: a star text lacks a language, the README claims too few stars.
    Replace(Dir() / "stage_01_first_steps.json", R"(, "th_TH": "ไปถึงธง")", "");
    Replace(Dir() / "README.md", "- Wins with: 3 stars", "- Wins with: 2 stars");
    // Stage 2: its shipped program now breaks the tile and falls; no question in the briefings.
    Replace(Dir() / "README.md", "`F,F,F,TL,F,F`", "`F,F,F,TL,TL,F`");
    Replace(Dir() / "level_details" / "levelstage.json", "\"id\": 1002", "\"id\": 2002");
    // Stage 8: no program within its 4 blocks reaches the first robot's flag any more.
    Replace(Dir() / "stage_08_two_friends.json", R"("endPosX": 0, "endPosY": 3)", R"("endPosX": 0, "endPosY": 9)");
    std::string out, err;
    EXPECT_EQ(Validate(Dir(), out, err), 1) << out << err;
    std::istringstream lines(out);
    std::string one, two, eight;
    std::getline(lines, one);
    std::getline(lines, two);
    std::getline(lines, eight);
    EXPECT_NE(one.find("1001 stage_01_first_steps.json: FAILED: "), std::string::npos) << one;
    EXPECT_NE(one.find("wins with 3 stars, the README claims 2"), std::string::npos) << one;
    EXPECT_NE(one.find("star 1 text missing in th_TH"), std::string::npos) << one;
    EXPECT_NE(two.find("FAILED: "), std::string::npos) << two;
    EXPECT_NE(two.find("the shipped program ends"), std::string::npos) << two;
    EXPECT_NE(two.find("no briefing"), std::string::npos) << two;
    EXPECT_NE(eight.find("no program found that wins with 1 stars"), std::string::npos) << eight;
    EXPECT_NE(out.find("3 stages, 0 valid, 3 failed"), std::string::npos) << out;
}

// Without the search, a shipped 3-star win is the proof that every star level can be reached;
// a stage whose shipped program does not win is still searched, and fails when nothing wins.
TEST_F(ValidateTest, WithoutTheSearchTheShippedWinCertifiesTheStarLevels) {
    std::string out, err;
    EXPECT_EQ(Validate(Dir(), out, err, false), 0) << out << err;
    EXPECT_NE(out.find("1001 stage_01_first_steps.json: ok: every star level reached by the shipped program, "
                       "shipped program wins with 3 stars\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("fewest blocks"), std::string::npos) << out;

    Replace(Dir() / "stage_08_two_friends.json", R"("endPosX": 0, "endPosY": 3)", R"("endPosX": 0, "endPosY": 9)");
    EXPECT_EQ(Validate(Dir(), out, err, false), 1) << out << err;
    EXPECT_NE(out.find("no program found that wins with 1 stars"), std::string::npos) << out;
    EXPECT_NE(out.find("3 stages, 2 valid, 1 failed"), std::string::npos) << out;
}

TEST_F(ValidateTest, AnUnreadableCatalogueIsBadInput) {
    fs::remove(Dir() / "level_details" / "question_sources.txt");
    std::string out, err;
    EXPECT_EQ(Validate(Dir(), out, err), 2);
    EXPECT_NE(err.find("question_sources.txt cannot be read"), std::string::npos) << err;
}

}  // namespace
