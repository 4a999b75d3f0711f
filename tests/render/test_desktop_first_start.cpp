// A newcomer's first start of the whole desktop game, headless, against the game server the
// game starts itself: the configuration form, the terms, the login form, guest play, the level
// map; and the picture of the first screen when no script is given.

#include "app/desktop/DesktopMain.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A fresh folder for each test holds the script, the pictures and the game's data; a second start
// within one test finds what the first left there.
class DesktopFirstStartTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-first-start"};

    int Start(std::vector<std::string> args, std::string& out, std::string& err) {
        // The shared arguments go in front of the caller's. Port 0 lets the system pick a free
        // one, so a server already running on this machine is not in the way.
        args.insert(args.begin(), {"velmora", "--dev", "--lang", "en", "--size", "800x600", "--server-port", "0",
                                   "--data-dir", (dir / "data").string(), "--screenshot", (dir / "shot.png").string()});
        // These pointers lead into the strings of args, which must not change until the game has
        // returned.
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream o, e;
        int rc = VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), o, e);
        // Both texts are replaced at every start, whatever the exit code, so a failed run can
        // still print them.
        out = o.str();
        err = e.str();
        return rc;
    }
};

TEST_F(DesktopFirstStartTest, TermsLoginFormAndGuestPlayReachTheLevelMap) {
    // The waits with "until" name an object of the next screen, since the number of frames before
    // it appears is not fixed; the click that follows then has its target.
    std::ofstream(dir / "steps.txt") << "frames 3\nclick ConfirmButton\nuntil AcceptToggle\nshot terms.png\n"
                                        "click AcceptToggle\nframes 2\nclick AcceptButton\nuntil LoginUI\nshot login.png\n"
                                        "click GuestButton\nuntil LevelMapCanvas\nshot map.png\n";
    std::string out, err;
    ASSERT_EQ(Start({"--script", (dir / "steps.txt").string()}, out, err), 0) << out << err;
    for (const char* picture : {"terms.png", "login.png", "map.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / picture)) << picture << "\n" << out;
}

TEST_F(DesktopFirstStartTest, WithoutAScriptThePictureIsOfTheFirstScreenOnceItRests) {
    std::string out, err;
    // With no script to end it, the game must take its picture and return by itself.
    ASSERT_EQ(Start({}, out, err), 0) << err;
    EXPECT_NE(out.find("shot.png"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "shot.png"));
}

TEST_F(DesktopFirstStartTest, TheLearningCentreEditionOpensItsLevelScreenAndAnUnknownEditionIsRefused) {
    // No terms or login steps here: the level screen is awaited straight after the configuration
    // form.
    std::ofstream(dir / "steps.txt") << "frames 3\nclick ConfirmButton\nuntil Chapter1\nshot lc.png\n";
    std::string out, err;
    ASSERT_EQ(Start({"--edition", "LearningCenter", "--script", (dir / "steps.txt").string()}, out, err), 0) << out << err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "lc.png"));

    // The message is checked as well as the code, since a start that failed for another reason
    // would also return something other than 0.
    EXPECT_NE(Start({"--edition", "Classroom"}, out, err), 0);
    EXPECT_NE(err.find("--edition"), std::string::npos) << err;
}

}  // namespace
