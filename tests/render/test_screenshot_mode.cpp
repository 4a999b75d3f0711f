#include "app/desktop/DesktopMain.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool Near(int x, int y, int r, int g, int b, int tol) const {
        const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    }
};

Image Load(const fs::path& p) {
    Image img;
    int ch = 0;
    unsigned char* data = stbi_load(p.string().c_str(), &img.w, &img.h, &ch, 3);
    if (!data) return img;
    img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * 3);
    stbi_image_free(data);
    return img;
}

struct Blob {
    int count = 0;
    double x = 0, y = 0;
};

Blob Find(const Image& img, int r, int g, int b, int tol = 6) {
    Blob blob;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.Near(x, y, r, g, b, tol)) blob.x += x, blob.y += y, ++blob.count;
    if (blob.count) blob.x /= blob.count, blob.y /= blob.count;
    return blob;
}

double Distance(const Blob& a, const Blob& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class ScreenshotModeTest : public ::testing::Test {
protected:
    int Play(const std::string& stage, const std::string& script, std::string* errors = nullptr,
             std::string* output = nullptr, const std::vector<std::string>& extra = {}) {
        std::ofstream(dir_ / "steps.txt") << script;
        const std::string stagePath = (testsupport::SourceDir() / "content" / stage).string();
        const std::string steps = (dir_ / "steps.txt").string(), shot = (dir_ / "shot.png").string();
        std::vector<const char*> argv = {"velmora",  "--stage", stagePath.c_str(), "--script", steps.c_str(),
                                         "--screenshot", shot.c_str(), "--lang", "en", "--size", "960x540",
                                         "--seed", "1", "--no-server"};
        for (const std::string& arg : extra) argv.push_back(arg.c_str());
        std::ostringstream out, err;
        int rc = VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err);
        if (errors) *errors = err.str();
        if (output) *output = out.str();
        if (!errors) {
            EXPECT_EQ(err.str(), "");
        }
        return rc;
    }
    testsupport::TempDir tmp_{"velmora-shots"};  // the case's own: its step files and pictures
    fs::path dir_ = tmp_.path();
};

}  // namespace

// First steps: walk north, pick up the crystal, walk east to the flag (N,N,C,E,E). The robot is
// drawn magenta and the goal flag cyan so that their pixels can be found.
TEST_F(ScreenshotModeTest, AContentStagePlayedThroughTheScriptShowsBlocksAndAMovingRobot) {
    const std::string script = R"(# first steps
highlight Player0 #ff00ff
highlight EndFlag4(Clone) #00ffff
shot start.png
drop N
drop N
drop C
drop E
drop E
shot program.png
run
wait 3.8
shot walking.png
)";
    ASSERT_EQ(Play("stage_01_first_steps.json", script), 0);
    Image start = Load(dir_ / "start.png"), program = Load(dir_ / "program.png"), walking = Load(dir_ / "walking.png");
    ASSERT_EQ(start.w, 960);
    ASSERT_EQ(walking.h, 540);

    // The dragged blocks appear in the main panel: movement blocks are blue, the collect block green.
    auto newPixels = [](const Image& before, const Image& after, int r, int g, int b) {
        int n = 0;
        for (int y = 0; y < after.h; ++y)
            for (int x = 0; x < after.w; ++x)
                if (after.Near(x, y, r, g, b, 6) && !before.Near(x, y, r, g, b, 6)) ++n;
        return n;
    };
    EXPECT_GT(newPixels(start, program, 79, 158, 250), 4 * 1500) << "four blue direction blocks";
    EXPECT_GT(newPixels(start, program, 82, 199, 117), 1000) << "one green collect block";

    // The robot moves from its start tile towards the goal.
    Blob robot0 = Find(start, 255, 0, 255), robot1 = Find(walking, 255, 0, 255), flag = Find(start, 0, 255, 255);
    ASSERT_GT(robot0.count, 300) << "the robot is on the screen";
    ASSERT_GT(robot1.count, 300);
    ASSERT_GT(flag.count, 300) << "the goal flag is on the screen";
    EXPECT_GT(Distance(robot0, robot1), 15.0) << "the robot moved";
    EXPECT_LT(Distance(robot1, flag), Distance(robot0, flag) - 10.0) << "towards the flag";
}

// The secret switch, won: the result panel comes up with its stars (gold), and its main menu
// button ends the play (the window would close; the steps after it are not run).
TEST_F(ScreenshotModeTest, AWonStageShowsTheResultPanelWithStarsAndItsMenuButtonEndsThePlay) {
    const std::string script = R"(drop N
drop E
drop W
drop N
drop N
drop N
shot program.png
run
wait 14
shot result.png
click MainMenuButton
wait 1
shot never.png
)";
    std::string output;
    ASSERT_EQ(Play("stage_04_the_secret_switch.json", script, nullptr, &output), 0);
    Image program = Load(dir_ / "program.png"), result = Load(dir_ / "result.png");
    ASSERT_EQ(result.w, 960);

    // Gold star pixels, counted in three columns around the middle of the screen.
    auto starColumns = [](const Image& img) {
        std::vector<int> columns(3, 0);
        for (int y = 0; y < img.h; ++y)
            for (int x = img.w / 4; x < img.w * 3 / 4; ++x)
                if (img.Near(x, y, 255, 204, 41, 12)) ++columns[(x - img.w / 4) * 3 / (img.w / 2)];
        return columns;
    };
    for (int n : starColumns(program)) EXPECT_LT(n, 50) << "no stars while the program is being made";
    std::vector<int> stars = starColumns(result);
    for (int i = 0; i < 3; ++i) EXPECT_GT(stars[i], 800) << "star " << i + 1 << " of the result panel";
    // The network error panel (white box, dark words) does not stand in for the result panel.
    EXPECT_EQ(output.find("never.png"), std::string::npos);
    // No server is asked, so the menu follows the click at once.
    EXPECT_NE(output.find("the game was left for the menus before line 12"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir_ / "never.png"));
}

TEST_F(ScreenshotModeTest, BadScriptsAndStagesAreReportedWithTheirPlace) {
    std::ofstream(dir_ / "bad.txt") << "wait 1\njump around\n";
    const std::string stage = (testsupport::SourceDir() / "content" / "stage_01_first_steps.json").string();
    const std::string bad = (dir_ / "bad.txt").string(), shot = (dir_ / "x.png").string();
    std::ostringstream out, err;
    std::vector<const char*> argv = {"velmora", "--stage", stage.c_str(), "--script", bad.c_str(), "--screenshot", shot.c_str(),
                                     "--no-server"};
    EXPECT_EQ(VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err), 2);
    EXPECT_NE(err.str().find("line 2: unknown step 'jump'"), std::string::npos) << err.str();

    std::ofstream(dir_ / "missing.txt") << "drop F\n";  // stage 1 offers no forward block
    const std::string missing = (dir_ / "missing.txt").string();
    std::ostringstream out2, err2;
    argv[4] = missing.c_str();
    EXPECT_EQ(VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out2, err2), 5);
    EXPECT_NE(err2.str().find("line 1 (drop)"), std::string::npos) << err2.str();
    EXPECT_FALSE(fs::exists(shot));

    std::ostringstream out3, err3;
    const std::string nowhere = (dir_ / "nowhere.json").string();
    argv[2] = nowhere.c_str();
    EXPECT_EQ(VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out3, err3), 2);
    EXPECT_NE(err3.str().find(nowhere + ": no such file"), std::string::npos) << err3.str();
}

// Hostile scripts and options: refused before the play with exit 2 and a "velmora: " line that
// states the bound; nothing is written outside the screenshot's folder.
TEST_F(ScreenshotModeTest, HostileScriptsAndOptionsAreRefusedWithTheBound) {
    const std::string stage = (testsupport::SourceDir() / "content" / "stage_01_first_steps.json").string();
    const std::string shot = (dir_ / "x.png").string(), folder = dir_.string();
    struct Case {
        std::string script;  // "" : no script file of its own
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"wait 1e30\n", {}, "line 1: wait 1e30: a wait is at most 600 seconds"},
        {"wait 3e38\n", {}, "a wait is at most 600 seconds"},
        {"frames 3e9\n", {}, "line 1: frames 3e9: a step runs at most 36000 frames"},
        {"frames 2e9\n", {}, "a step runs at most 36000 frames"},
        {"wait 1\n" + std::string(""), {"--script", "/dev/zero"}, "--script /dev/zero: larger than 1 MiB"},
        {"", {"--script", folder}, "--script " + folder + ": is a directory, not a file"},
        {"", {"--stage", folder}, "--stage " + folder + ": is a directory, not a file"},
        {"shot ../../x.png\n", {}, "line 1: shot ../../x.png: a named shot is a file name beside the screenshot"},
        {"shot /abs.png\n", {}, "a named shot is a file name beside the screenshot"},
        {"shot ..\n", {}, "a named shot is a file name beside the screenshot"},
        {"", {"--speed", "fast"}, "--speed"},
        {"", {"--no-such-option"}, "--no-such-option"},
        {"", {"--seed", "-1"}, "--seed"},
        {"", {"--quit-after", "nan"}, "--quit-after nan: give a number of seconds above 0"},
        {"", {"--program", [] {
                  std::string blocks;
                  for (int i = 0; i <= 500; ++i) blocks += i ? ",N" : "N";
                  return blocks;
              }()},
         "--program: 501 blocks; a program holds at most 500"},
        {"", {"--quit-after", "-3"}, "--quit-after -3: give a number"},
    };
    std::string hour;
    for (int i = 0; i < 7; ++i) hour += "wait 600\n";  // each allowed, together over an hour
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({hour, {}, "line 7: the script's waits and frames pass 216000 frames (an hour of play)"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.says);
        std::ofstream(dir_ / "steps.txt") << (c.script.empty() ? "wait 0\n" : c.script);
        const std::string steps = (dir_ / "steps.txt").string();
        std::vector<std::string> args = {"velmora", "--stage", stage, "--script", steps, "--screenshot", shot};
        for (size_t i = 0; i < c.args.size(); ++i) {
            auto at = std::find(args.begin(), args.end(), c.args[i]);
            if (at != args.end() && i + 1 < c.args.size()) *(at + 1) = c.args[++i];
            else args.push_back(c.args[i]);
        }
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        EXPECT_EQ(VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err), 2);
        EXPECT_EQ(err.str().rfind("velmora: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(shot));
    }
    EXPECT_FALSE(fs::exists(dir_.parent_path().parent_path() / "x.png"));
}

// A picture that cannot be written is an error (exit 5 and a message), never reported as written.
TEST_F(ScreenshotModeTest, APictureThatCannotBeWrittenIsAnError) {
    const std::string stage = (testsupport::SourceDir() / "content" / "stage_01_first_steps.json").string();
    for (const std::string& shot : {std::string("/dev/full"), (dir_ / "no-such-folder" / "x.png").string()}) {
        std::vector<const char*> argv = {"velmora", "--stage", stage.c_str(), "--screenshot", shot.c_str(), "--size", "320x240",
                                         "--no-server"};
        std::ostringstream out, err;
        EXPECT_EQ(VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err), 5) << shot;
        EXPECT_NE(err.str().find("the picture " + shot + " could not be written"), std::string::npos) << err.str();
        EXPECT_EQ(out.str().find(shot), std::string::npos) << "not listed as written: " << out.str();
    }
}

// Settings that cannot be saved (the preferences file's name taken by a folder) are told once on
// the console and shown on the screen; the play goes on.
TEST_F(ScreenshotModeTest, SettingsThatCannotBeSavedAreToldOnceOnTheConsoleAndTheScreen) {
    fs::create_directories(dir_ / "data" / "preferences.json" / "inside");
    std::ofstream(dir_ / "steps.txt") << "wait 1\nshot\n";
    const std::string stage = (testsupport::SourceDir() / "content" / "stage_01_first_steps.json").string();
    const std::string steps = (dir_ / "steps.txt").string(), shot = (dir_ / "shot.png").string(),
                      data = (dir_ / "data").string();
    std::vector<const char*> argv = {"velmora", "--stage", stage.c_str(), "--script", steps.c_str(), "--screenshot",
                                     shot.c_str(), "--lang", "en", "--size", "960x540", "--data-dir", data.c_str(),
                                     "--no-server"};
    std::ostringstream out, err;
    EXPECT_EQ(VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
    const std::string said = err.str();
    EXPECT_EQ(said.rfind("velmora: Settings cannot be saved: ", 0), 0u) << said;
    EXPECT_EQ(said.find("Settings cannot be saved", 10), std::string::npos) << "once: " << said;
    Image img = Load(shot);
    ASSERT_GT(img.w, 0);
    int strip = 0;  // the warning's dark red strip across the top
    for (int x = 0; x < img.w; x += 4) strip += img.Near(x, 3, 140, 30, 30, 30) ? 1 : 0;
    EXPECT_GT(strip, img.w / 8) << "of " << img.w / 4;
}

// A written program is placed through the palette before the steps run: blocks the stage has
// preset (stage 5's locked loop and if) stand for the program's own, the function panels get
// theirs, and both stages are won with every star.
TEST_F(ScreenshotModeTest, GivenProgramsArePlacedBeforeTheStepsAndWin) {
    struct Case {
        std::string stage;
        std::vector<std::string> programs;
    } cases[] = {
        {"stage_05_mystery_boxes.json", {"--program", "LP_L3(F,IF_Cs(C),F)"}},
        {"stage_06_helper_functions.json", {"--program", "F1,F2,F1,F2,F1", "--f1", "N,E", "--f2", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        ASSERT_EQ(Play(c.stage, "run\nwait 16\nshot result.png\n", nullptr, nullptr, c.programs), 0);
        Image result = Load(dir_ / "result.png");
        ASSERT_EQ(result.w, 960);
        EXPECT_GT(Find(result, 255, 204, 41, 12).count, 2400) << "three gold stars on the result panel";
    }
    // A program that does not fit the preset is refused, with its place.
    std::string errors;
    EXPECT_EQ(Play("stage_05_mystery_boxes.json", "run\n", &errors, nullptr, {"--program", "F,C"}), 2);
    EXPECT_NE(errors.find("--program, block 1 (F): the panel holds another block here"), std::string::npos) << errors;
}
