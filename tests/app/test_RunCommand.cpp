// Whole plays through velmora-cli's entry point: the stage is cached, the game scene sets it
// up, the blocks are dropped into the panels, the run button is pressed and the clock runs.

#include "app/cli/CliMain.h"
#include "app/cli/RunCommand.h"
#include "model/CommandTypes.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

std::string Stage(const std::string& name) { return (testsupport::SourceDir() / "content" / name).string(); }

struct Outcome {
    int code = -1;
    std::string out, err;
    Json json;
};

Outcome Cli(std::vector<std::string> args) {
    args.insert(args.begin(), "velmora-cli");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome o;
    o.code = VelmoraCliMain(static_cast<int>(argv.size()), argv.data(), out, err);
    o.out = out.str();
    o.err = err.str();
    if (o.code == 0 && !o.out.empty() && o.out.front() == '{') o.json = Json::parse(o.out);
    return o;
}

// A play with no game server: these cases are about the play itself (test_LocalGameServer.cpp
// plays against one).
Outcome Play(const std::string& stage, const std::string& program, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"run", "--stage", Stage(stage), "--program", program, "--no-server"};
    args.insert(args.end(), more.begin(), more.end());
    return Cli(args);
}

// A file in a fresh temporary folder, removed with the test.
class TempFiles {
public:
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }

private:
    testsupport::TempDir dir_{"velmora-cli-test"};
};

std::vector<std::string> Events(const Json& report) { return report["events"].get<std::vector<std::string>>(); }

// ---- winning ----

TEST(RunCommand, WinningPlaysReportTheScoreTheRobotAndTheRecordThatIsSent) {
    Outcome o = Play("stage_01_first_steps.json", "N,N,C,E,E");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(o.err.empty());
    EXPECT_EQ(o.out.back(), '\n');
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "one line";
    const Json& r = o.json;
    std::vector<std::string> keys;
    for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ending", "stars", "crystals", "crystalsInMap", "blocks", "robot",
                                              "seconds", "events", "trials", "entireTrial", "resultId"}));
    EXPECT_EQ(r["ending"], "won");
    EXPECT_EQ(r["stars"], 3);
    EXPECT_EQ(r["crystals"], 1);
    EXPECT_EQ(r["crystalsInMap"], 1);
    EXPECT_EQ(r["blocks"], 5);
    EXPECT_EQ(r["robot"]["tile"], Json::array({2, 2, 0}));
    EXPECT_EQ(r["robot"]["yaw"], 90);
    EXPECT_TRUE(Events(r).empty());
    // The flag is reached during the fifth step: four steps (the collect taking its full second)
    // and part of the fifth; a program taller than the panel's window also waits for the panel
    // to scroll (at most 50 frames), so the upper bound allows for that.
    const double seconds = r["seconds"].get<double>();
    EXPECT_GT(seconds, 0.8 * 3 + 1.0);
    EXPECT_LT(seconds, 0.8 * 3 + 1.0 + 0.8 + 0.1 + 50.0 / 60);
    // A program that fits the window: the flag during the fourth step.
    const double short4 = Play("stage_01_first_steps.json", "N,N,E,E").json["seconds"].get<double>();
    EXPECT_GT(short4, 0.8 * 3);
    EXPECT_LT(short4, 0.8 * 4 + 0.1);

    ASSERT_EQ(r["trials"]["trialsList"].size(), 1u);
    const Json& trial = r["trials"]["trialsList"][0];
    EXPECT_EQ(trial["starCollected"], 3);
    EXPECT_EQ(trial["collectablesCollected"], 1);
    EXPECT_EQ(trial["order"], 1);
    EXPECT_EQ(trial["answer"].size(), 5u);
    EXPECT_EQ(trial["answer"][2]["actionId"], 8);

    const Json& sent = r["entireTrial"];
    ASSERT_TRUE(sent.is_object());
    EXPECT_EQ(sent["question_id"], kHeadlessQuestionId);
    EXPECT_EQ(sent["status"], "complete");
    EXPECT_EQ(sent["difficulty"], "unknown");
    EXPECT_EQ(Json::parse(sent["trials_json"].get<std::string>()), r["trials"]);
    EXPECT_EQ(sent["is_sent_to_server"], 0);
    EXPECT_TRUE(r["resultId"].is_null()) << "no server took it";
}

TEST(RunCommand, EveryShapeOfStarConditionsAndEveryKindOfBlock) {
    struct Case {
        std::string stage, program, f1, f2;
        int stars, crystals, blocks;
    } cases[] = {
        // stage 1: star 2 "no_of_cst>=1", star 3 "no_of_cst>=1&&no_of_cmds<=5"
        {"stage_01_first_steps.json", "N,N,E,E", "", "", 1, 0, 4},
        {"stage_01_first_steps.json", "N,N,C,E,E,N", "", "", 2, 1, 6},
        // stage 2: a cracked tile; "no_of_cmds<8" / "no_of_cmds=6"
        {"stage_02_mind_the_crack.json", "F,F,F,TL,F,F", "", "", 3, 0, 6},
        {"stage_02_mind_the_crack.json", "F,F,F,TL,F,F,TR", "", "", 2, 0, 7},
        // stage 3: loops and jumps up and down
        {"stage_03_up_the_steps.json", "LP_L3(J),F,LP_L2(J)", "", "", 3, 0, 5},
        {"stage_03_up_the_steps.json", "J,J,J,F,LP_L2(J)", "", "", 2, 0, 6},
        // stage 4: a door opened by its switch; no third-star condition
        {"stage_04_the_secret_switch.json", "N,E,W,N,N,N", "", "", 3, 0, 6},
        // stage 5: the preset loop and if, the program adds nothing
        {"stage_05_mystery_boxes.json", "", "", "", 2, 0, 4},
        // stage 6: function panels
        {"stage_06_helper_functions.json", "F1,F2,F1,F2,F1", "N,E", "C", 3, 2, 5},
        // stage 7: an endless loop with ifs
        {"stage_07_around_the_corner.json", "LP_Linf(IF_Cs(C),IF_Cc(TR),F)", "", "", 3, 1, 6},
        // stage 8: in single-player play only the first robot and its flag count
        {"stage_08_two_friends.json", "F,F,F", "", "", 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage + " " + c.program);
        std::vector<std::string> more;
        if (!c.f1.empty()) more.insert(more.end(), {"--f1", c.f1});
        if (!c.f2.empty()) more.insert(more.end(), {"--f2", c.f2});
        Outcome o = Play(c.stage, c.program, more);
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.json["ending"], "won");
        EXPECT_EQ(o.json["stars"], c.stars);
        EXPECT_EQ(o.json["crystals"], c.crystals);
        EXPECT_EQ(o.json["blocks"], c.blocks);
        EXPECT_EQ(o.json["trials"]["trialsList"][0]["starCollected"], c.stars);
    }
}

// The stage's preset program is laid out first; the given blocks are dropped after it.
TEST(RunCommand, TheGivenBlocksFollowThePresetProgram) {
    Outcome o = Play("stage_05_mystery_boxes.json", "C");
    ASSERT_EQ(o.code, 0) << o.err;
    const Json& answer = o.json["trials"]["trialsList"][0]["answer"];
    ASSERT_EQ(answer.size(), 2u) << answer.dump();
    EXPECT_EQ(answer[0]["actionId"], static_cast<int>(CommandActions::Loop));
    EXPECT_EQ(answer[0]["child"].size(), 3u);
    EXPECT_EQ(answer[1]["actionId"], static_cast<int>(CommandActions::Collect));
    EXPECT_EQ(o.json["blocks"], 5);
}

TEST(RunCommand, AnAnswerDocumentTakesFunctionBodiesFromTheFirstCalls) {
    TempFiles files;
    // The main panel of stage 6 as the game writes it: every call carries its function's blocks.
    Json n = {{"id", 0}, {"order", 1}, {"actionId", 1}, {"count", 0}, {"condition", 0}, {"child", Json::array()}};
    Json e = n;
    e["order"] = 2;
    e["actionId"] = 4;
    Json c = n;
    c["actionId"] = 8;
    auto call = [](int order, int id, Json body) {
        return Json{{"id", 0}, {"order", order}, {"actionId", id}, {"count", 0}, {"condition", 0}, {"child", body}};
    };
    Json answer = {{"answer",
                    {call(1, 14, {n, e}), call(2, 15, {c}), call(3, 14, {n, e}), call(4, 15, {c}), call(5, 14, {n, e})}}};
    Outcome o = Cli({"run", "--stage", Stage("stage_06_helper_functions.json"), "--answer",
                     files.Write("answer.json", answer.dump()), "--no-server"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.json["ending"], "won");
    EXPECT_EQ(o.json["stars"], 3);
    // The recorded program writes the function's blocks under every call, as the game does.
    EXPECT_EQ(o.json["trials"]["trialsList"][0]["answer"], answer["answer"]);
}

// ---- other endings ----

TEST(RunCommand, AProgramThatRunsOutLeavesTheStageAsIncomplete) {
    Outcome o = Play("stage_01_first_steps.json", "N,N");
    ASSERT_EQ(o.code, 0) << o.err;
    const Json& r = o.json;
    EXPECT_EQ(r["ending"], "program-ended");
    EXPECT_EQ(r["stars"], 0);
    EXPECT_EQ(r["robot"]["tile"], Json::array({0, 2, 0}));
    EXPECT_NEAR(r["seconds"].get<double>(), 2 * 0.8, 0.1);
    // Leaving through the pause panel records the program as an attempt and sends the play.
    ASSERT_EQ(r["trials"]["trialsList"].size(), 1u);
    EXPECT_EQ(r["trials"]["trialsList"][0]["starCollected"], 0);
    EXPECT_EQ(r["entireTrial"]["status"], "incomplete");
    EXPECT_EQ(r["entireTrial"]["difficulty"], "unknown");
}

TEST(RunCommand, BlockedMovesAreReportedAsTheRobotsEvents) {
    Outcome walls = Play("stage_03_up_the_steps.json", "F,J,J,J,J");
    ASSERT_EQ(walls.code, 0) << walls.err;
    EXPECT_EQ(walls.json["ending"], "program-ended");
    EXPECT_EQ(Events(walls.json), (std::vector<std::string>{"hit the wall", "jump in place and die"}));
    EXPECT_EQ(walls.json["robot"]["tile"], Json::array({3, 0, 3}));

    // The cracked tile gives way once the robot has walked off it.
    Outcome crack = Play("stage_02_mind_the_crack.json", "F,F,F,TL,TL,F,F");
    ASSERT_EQ(crack.code, 0) << crack.err;
    EXPECT_EQ(Events(crack.json), (std::vector<std::string>{"fall on water", "fall on water"}));
    EXPECT_EQ(crack.json["robot"]["tile"], Json::array({3, 0, 0}));
    EXPECT_EQ(crack.json["robot"]["yaw"], 270);
}

TEST(RunCommand, ABadCrystalSendsEverythingBackToTheStart) {
    Outcome o = Play("stage_07_around_the_corner.json", "F,F,C");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.json["ending"], "reset-by-bad-crystal");
    EXPECT_EQ(Events(o.json), std::vector<std::string>{"collected bad crystal"});
    EXPECT_EQ(o.json["robot"]["tile"], Json::array({0, 0, 0}));
    EXPECT_EQ(o.json["robot"]["yaw"], 0);
    EXPECT_EQ(o.json["crystals"], 0);
    // Two steps, then the collect: 0.25 s to the message and 0.6 s more to the reset.
    EXPECT_NEAR(o.json["seconds"].get<double>(), 2 * 0.8 + 0.85, 0.1);
}

TEST(RunCommand, AnEndlessLoopRunsUntilTheTimeLimit) {
    Outcome o = Play("stage_07_around_the_corner.json", "LP_Linf(TR)", {"--max-seconds", "5"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.json["ending"], "timeout");
    EXPECT_NEAR(o.json["seconds"].get<double>(), 5.0, 0.05);
    EXPECT_EQ(o.json["entireTrial"]["status"], "incomplete");
}

TEST(RunCommand, TooManyBlocksKeepTheRunButtonDisabled) {
    Outcome o = Play("stage_01_first_steps.json", "N,N,C,E,E,E,E,E,E");  // nine blocks, eight allowed
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.json["ending"], "run-disabled");
    EXPECT_EQ(o.json["blocks"], 9);
    EXPECT_EQ(o.json["seconds"], 0.0);
    EXPECT_EQ(o.json["robot"]["tile"], Json::array({0, 0, 0}));
}

TEST(RunCommand, FastSpeedHalvesTheRun) {
    // A program that fits the panel's window: its scrolling, one step per frame, is not halved.
    Outcome normal = Play("stage_01_first_steps.json", "N,N,E,E");
    Outcome fast = Play("stage_01_first_steps.json", "N,N,E,E", {"--speed", "2"});
    ASSERT_EQ(normal.code, 0) << normal.err;
    ASSERT_EQ(fast.code, 0) << fast.err;
    EXPECT_EQ(fast.json["ending"], "won");
    // Every wait is halved; the frame or two each of the four steps takes besides does not shrink.
    EXPECT_NEAR(fast.json["seconds"].get<double>(), normal.json["seconds"].get<double>() / 2, 4 * 2.0 / 60);
    EXPECT_LT(fast.json["seconds"].get<double>(), normal.json["seconds"].get<double>() * 0.6);
}

TEST(RunCommand, TheSeedDecidesWhichMagicBoxHoldsTheBadCrystal) {
    // Stage 5 without its preset: collecting in every box meets the bad crystal sooner or later,
    // depending on how the boxes were filled.
    Json stage = Json::parse(std::ifstream(Stage("stage_05_mystery_boxes.json")));
    stage["presetCommand"] = Json::array();
    TempFiles files;
    const std::string path = files.Write("boxes.json", stage.dump());
    auto play = [&](int seed) {
        return Cli({"run", "--stage", path, "--program", "LP_L3(F,C,F)", "--seed", std::to_string(seed), "--no-server"});
    };
    std::set<std::string> outcomes;
    for (int seed = 1; seed <= 8; ++seed) {
        Outcome first = play(seed);
        Outcome again = play(seed);
        ASSERT_EQ(first.code, 0) << first.err;
        const std::string what = first.json["ending"].get<std::string>() + " after " + first.json["seconds"].dump();
        EXPECT_EQ(what, again.json["ending"].get<std::string>() + " after " + again.json["seconds"].dump())
            << "seed " << seed;
        EXPECT_EQ(first.json["events"], again.json["events"]);
        outcomes.insert(what);
    }
    EXPECT_GE(outcomes.size(), 2u) << "different seeds fill the boxes differently";
}

// ---- bad input ----

TEST(RunCommand, BadInputExitsWithTwoAndOneLineSayingWhatAndWhere) {
    TempFiles files;
    const std::string notObject = files.Write("list.json", "[1, 2, 3]");
    const std::string notJson = files.Write("broken.json", "{\n  \"players\": [\n}");
    const std::string stage1 = Stage("stage_01_first_steps.json");
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"run", "--stage", "/no/such/stage.json", "--program", "F"}, "/no/such/stage.json"},
        {{"run", "--stage", notObject, "--program", "F"}, "list.json"},
        {{"run", "--stage", notJson, "--program", "F"}, "broken.json"},
        {{"run", "--stage", stage1, "--program", "N,X,E"}, "\"X\""},
        {{"run", "--stage", stage1, "--program", "N,LP_L2,E"}, "not closed"},
        {{"run", "--stage", stage1, "--program", "N,IF_Cs(C"}, "not closed"},
        {{"run", "--stage", stage1, "--program", "N,J"}, "block 2"},   // stage 1 offers no jump
        {{"run", "--stage", stage1, "--program", "C,C"}, "block 2"},   // one collect allowed
        {{"run", "--stage", stage1, "--program", "N", "--f1", "N,F1"}, "--f1"},
        {{"run", "--stage", stage1, "--answer", "/no/such/answer.json"}, "answer.json"},
        {{"run", "--stage", stage1, "--answer", notObject}, "list.json"},
        {{"run", "--stage", stage1}, "--program"},
        {{"run", "--stage", stage1, "--program", "N", "--speed", "3"}, "--speed"},
        {{"run", "--program", "N"}, "--stage"},
        {{"run", "--stage", stage1, "--program", "N", "--max-seconds", "0"}, "--max-seconds"},
        {{"run", "--stage", stage1, "--program", "N", "--max-seconds", "soon"}, "--max-seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        Outcome o = Cli(c.args);
        EXPECT_EQ(o.code, kRunExitBadInput);
        EXPECT_TRUE(o.out.empty()) << o.out;
        ASSERT_FALSE(o.err.empty());
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_NE(o.err.find(c.mentions), std::string::npos) << o.err;
    }
    // The notation's own position: the column of the unknown code.
    EXPECT_NE(Cli({"run", "--stage", stage1, "--program", "N,X,E"}).err.find("column 3"), std::string::npos);
    // The answer document's position.
    const std::string badAnswer = files.Write("bad.json", R"({"answer":[{"actionId":7},{"actionId":13}]})");
    EXPECT_NE(Cli({"run", "--stage", stage1, "--answer", badAnswer}).err.find("answer[1]"), std::string::npos);
}

// Hostile files and programs: refused with exit 2 and one line naming the limit, without reading
// more than the cap and without placing more blocks than a program holds.
TEST(RunCommand, HostileFilesAndProgramsAreRefusedNamingTheLimit) {
    TempFiles files;
    const std::string stage1 = Stage("stage_01_first_steps.json");
    const std::string folder = std::filesystem::path(files.Write("x", "")).parent_path().string();
    std::string blocks;
    for (std::size_t i = 0; i <= kMaxProgramBlocks; ++i) blocks += i ? ",N" : "N";
    std::string answerBlocks;
    for (std::size_t i = 0; i <= kMaxProgramBlocks; ++i) answerBlocks += std::string(i ? "," : "") + R"({"actionId":1})";
    const std::string manyBlocks = files.Write("many.json", R"({"answer":[)" + answerBlocks + "]}");
    const std::string brokenAnswer = files.Write("broken-answer.json", "{\n  \"answer\": [\n    {\"actionId\": 1},,\n  ]\n}");
    const std::string bigAnswer = files.Write("big-answer.json", R"({"answer":[],"x":")" + std::string(2 << 20, 'x') + "\"}");
    const std::string crowded = files.Write("crowded.json", [] {
        Json stage = Json::parse(R"({"players":[{"endPosX":1}],"stageMap":[]})");
        for (int i = 0; i < 5; ++i) stage["stageMap"].push_back({{"posX", 0}, {"posY", 0}, {"posZ", 0}, {"typeId", 1}});
        return stage.dump();
    }());
    const std::string rawName = files.Write("bad-\xff\xfe-name.json", "[1]");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"run", "--stage", folder, "--program", "N"}, "--stage " + folder + ": is a directory, not a file"},
        {{"run", "--stage", "/dev/zero", "--program", "N"}, "--stage /dev/zero: larger than 4 MiB"},
        {{"run", "--stage", crowded, "--program", "N"}, "more than 4 tiles at 0,0,0"},
        {{"run", "--stage", stage1, "--answer", folder}, "--answer " + folder + ": is a directory, not a file"},
        {{"run", "--stage", stage1, "--answer", "/dev/zero"}, "--answer /dev/zero: larger than 1 MiB"},
        {{"run", "--stage", stage1, "--answer", bigAnswer}, "larger than 1 MiB"},
        {{"run", "--stage", stage1, "--answer", brokenAnswer}, brokenAnswer + ":3:21: not a JSON document: syntax error"},
        {{"run", "--stage", stage1, "--answer", manyBlocks}, "501 blocks; a program holds at most 500"},
        {{"run", "--stage", stage1, "--program", blocks}, "--program: 501 blocks; a program holds at most 500"},
        {{"run", "--stage", stage1, "--program", "N", "--f1", blocks}, "--f1: 501 blocks"},
        {{"run", "--stage", rawName, "--program", "N"}, "bad-\\xFF\\xFE-name.json"},
        {{"solve", "--stage", "/dev/zero"}, "--stage /dev/zero: larger than 4 MiB"},
        {{"solve", "--stage", folder}, "--stage " + folder + ": is a directory, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Outcome o = Cli(c.args);
        EXPECT_EQ(o.code, kRunExitBadInput);
        EXPECT_TRUE(o.out.empty()) << o.out;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_EQ(o.err.rfind("velmora-cli " + c.args[0] + ": ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
}

// A run killed before it could clean up leaves its folder; the next run removes it (and leaves
// the folders of live runs alone).
TEST(RunCommand, FoldersOfKilledRunsAreRemovedByTheNextRun) {
    const auto base = std::filesystem::temp_directory_path();
    pid_t gone = ::fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const auto stale = base / ("velmora-run-" + std::to_string(gone) + "-1");
    const auto live = base / ("velmora-run-" + std::to_string(::getppid()) + "-1");
    std::filesystem::create_directories(stale / "inner");
    std::filesystem::create_directories(live);
    Outcome o = Play("stage_01_first_steps.json", "N,N,C,E,E");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live)) << "its process is alive";
    std::filesystem::remove_all(live);
}

TEST(RunCommand, VersionAndHelpStillWork) {
    Outcome version = Cli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("velmora-cli ") + VELMORA_VERSION + "\n");
    Outcome help = Cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("run"), std::string::npos);
    Outcome runHelp = Cli({"run", "--help"});
    EXPECT_EQ(runHelp.code, 0);
    EXPECT_NE(runHelp.out.find("--max-seconds"), std::string::npos);
}

}  // namespace
