// The desktop game without a stage: the configuration screen first, with the permission
// setting of the command line and of a file, played headless through a script.

#include "app/desktop/DesktopMain.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test has its own folder, so the unpacked content of one run cannot make another test pass.
class DesktopStartTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-start"};

    // Writes the script, runs the game with it and returns the exit code. A later call in the same
    // test overwrites the script and both texts but keeps the data folder.
    int Start(const std::string& script, std::vector<std::string> extra, std::string& output, std::string& errors) {
        std::ofstream(dir / "steps.txt") << script;
        const std::string steps = (dir / "steps.txt").string(), shot = (dir / "shot.png").string(),
                          data = (dir / "data").string();
        // Every run already has --dev, which matters to a test that adds another build setting.
        std::vector<std::string> args = {"velmora", "--dev",  "--script", steps, "--screenshot", shot,
                                         "--lang",  "en",     "--size",   "800x600", "--data-dir", data,
                                         "--no-server"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        int rc = VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err);
        output = out.str();
        errors = err.str();
        return rc;
    }
};

TEST_F(DesktopStartTest, ConfirmingWithEveryPermissionUnpacksTheContentAndReachesTheFirstScene) {
    std::string out, err;
    // The 30 frames after the click leave time for unpacking and for the change of scene before
    // the second picture.
    ASSERT_EQ(Start("frames 3\nshot form.png\nclick ConfirmButton\nframes 30\nshot first.png\n", {}, out, err), 0) << err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "form.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "first.png"));
    // The data folder starts out without these, so finding them shows that this run unpacked the
    // content.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "data" / "coding.db"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "tncpp"));
}

TEST_F(DesktopStartTest, ARefusalShowsThePanelWhoseQuitButtonEndsTheGame) {
    std::string out, err;
    ASSERT_EQ(Start("frames 3\nclick ConfirmButton\nframes 4\nclick OpenSettingsButton\nframes 2\nclick QuitButton\n"
                    "frames 2\nshot never.png\n",
                    {"--refuse-permission-forever", "WRITE_EXTERNAL_STORAGE"}, out, err),
              0)
        << err;
    EXPECT_NE(out.find("the game was quit before line 7"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "coding.db"));  // the game was never entered
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
}

TEST_F(DesktopStartTest, BadPermissionSettingsAreRefusedWithTheirReason) {
    std::string out, err;
    EXPECT_EQ(Start("frames 1\n", {"--refuse-permission", "PHOTOS"}, out, err), 2);
    EXPECT_NE(err.find("PHOTOS: not a permission name"), std::string::npos) << err;
    // The permission name is a real one here; it is the second word that cannot be read, and the
    // message has to point to its line in the file.
    std::ofstream(dir / "p.txt") << "CAMERA maybe\n";
    EXPECT_EQ(Start("frames 1\n", {"--permissions", (dir / "p.txt").string()}, out, err), 2);
    EXPECT_NE(err.find("line 1"), std::string::npos) << err;
    // Only --release is added, as Start passes --dev itself.
    EXPECT_EQ(Start("frames 1\n", {"--release"}, out, err), 2);  // --dev and --release together
    EXPECT_NE(err.find("choose one"), std::string::npos) << err;
}

}  // namespace
