// The menus and popups of the whole game at 1280x720, as the desktop draws them, in each of the
// five languages: every shown word is drawn 14 px high or more and fits its box (no word cut, no
// line wider than its box). The walk: the terms, the login form with its wrong-login message,
// guest play, the level list with its introduction, a chapter, a briefing,
// the settings and the language list.

#include "app/desktop/DesktopMain.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kWalk = R"(frames 3
click ConfirmButton
until AcceptToggle
wait 1
words
click AcceptToggle
click AcceptButton
until UsernameField
type UsernameField nobody
type PasswordField wrong
click LoginButton
until IncorrectLoginMessage
wait 0.5
words
click GuestButton
until Level1
wait 1
words
click TutorialCloseButton
wait 0.5
words
click Level1
until Question4
wait 1.5
words
click Question4
until BriefingStartButton
wait 1.5
words
click BriefingCloseButton
until SettingsButton
wait 1
click SettingsButton
wait 1
words
click LanguageButton
wait 1
words
)";

class MenuWords : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuWords, EveryShownWordOfTheMenusIs14PixelsAndFitsAt1280x720) {
    {
        const char* lang = GetParam();
        testsupport::TempDir dir{"velmora-menu-words"};
        std::ofstream(dir / "walk.txt") << kWalk;
        std::vector<std::string> args = {"velmora", "--dev", "--lang", lang, "--size", "1280x720", "--server-port", "0",
                                         "--data-dir", (dir / "data").string(), "--script", (dir / "walk.txt").string(),
                                         "--screenshot", (dir / "last.png").string()};
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        EXPECT_EQ(VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
        EXPECT_EQ(err.str().find("words under 14 px"), std::string::npos) << err.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuWords, ::testing::Values("en", "tc", "sc", "es", "th"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
