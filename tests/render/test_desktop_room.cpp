// The desktop game playing a stage in a started collaborative room, without a collaboration
// server: the room's record names the players, the shared run plays once the stage is up.

#include "app/ExitCodes.h"
#include "app/desktop/DesktopMain.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DesktopRoomTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp_{"velmora-room"};
    // Built from tmp_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    fs::path dir_ = tmp_.path();

    // The samples are the ones kept with the documentation, so a change to those files can break
    // these tests.
    static std::string Sample(const std::string& name) { return (testsupport::SourceDir() / "docs" / "collab" / name).string(); }

    // Runs the game to its end and returns its exit code. Only the error text is handed back; the
    // normal output is dropped.
    int Play(std::vector<std::string> extra, std::string& errors) {
        // The wait gives the shared run time to play before the picture is taken. A run refused at
        // its start never gets this far.
        std::ofstream(dir_ / "steps.txt") << "wait 9\nshot end.png\n";
        const std::string steps = (dir_ / "steps.txt").string(), shot = (dir_ / "shot.png").string();
        std::vector<std::string> args = {"velmora", "--script", steps, "--screenshot", shot, "--lang", "en",
                                         "--size",  "640x360",  "--no-server"};
        // The pointers below are collected only after this insert, which may move the strings.
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int rc = VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err);
        errors = err.str();
        return rc;
    }
};

TEST_F(DesktopRoomTest, AStageIsPlayedInTheRoomWithItsSharedRun) {
    std::string err;
    ASSERT_EQ(Play({"--stage", Sample("stage-four-corners.json"), "--room", Sample("room-four.json"), "--as", "602",
                    "--shared-run", Sample("run-four-win.json")},
                   err),
              0)
        << err;
    // Nothing at all may be reported, so even a warning in a run that ends with 0 fails the test.
    EXPECT_EQ(err, "");
    EXPECT_TRUE(fs::is_regular_file(dir_ / "end.png"));
}

TEST_F(DesktopRoomTest, ARoomThatCannotBePlayedIsRefusedWithItsReason) {
    // Broken at its first key; it stands in once for the room and once for the shared run.
    std::ofstream(dir_ / "broken.json") << "{not json";
    const std::string stage = Sample("stage-four-corners.json"), room = Sample("room-four.json");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each case spoils one thing and keeps the rest usable, so the reason is certain. The last one
    // has a good stage, room and member, which leaves the shared run as the only cause.
    const Case cases[] = {
        {{"--room", room, "--as", "602"}, "--room and --shared-run need --stage"},
        {{"--stage", stage, "--room", room, "--as", "999"}, "the room has no member with the account id 999"},
        {{"--stage", stage, "--room", (dir_ / "broken.json").string(), "--as", "602"}, "the room is not a JSON object"},
        {{"--stage", stage, "--room", room, "--as", "602", "--shared-run", (dir_ / "broken.json").string()},
         "the shared run is not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string err;
        // The code is the same for all four, so only the text below tells them apart.
        EXPECT_EQ(Play(c.args, err), exitcode::kBadInput) << c.says;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

}  // namespace
