#include "app/desktop/DesktopMain.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <stb_image.h>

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
             std::string* output = nullptr) {
        std::ofstream(dir_ / "steps.txt") << script;
        const std::string stagePath = (testsupport::SourceDir() / "content" / stage).string();
        const std::string steps = (dir_ / "steps.txt").string(), shot = (dir_ / "shot.png").string();
        std::vector<const char*> argv = {"velmora",  "--stage", stagePath.c_str(), "--script", steps.c_str(),
                                         "--screenshot", shot.c_str(), "--lang", "en", "--size", "960x540",
                                         "--seed", "1"};
        std::ostringstream out, err;
        int rc = VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err);
        if (errors) *errors = err.str();
        if (output) *output = out.str();
        EXPECT_EQ(err.str(), "");
        return rc;
    }
    testsupport::TempDir dir_{"velmora-shots"};  // the case's own: its step files and pictures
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
    EXPECT_NE(output.find("the game was left for the menus before line 13"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir_ / "never.png"));
}

TEST_F(ScreenshotModeTest, BadScriptsAndStagesAreReportedWithTheirPlace) {
    std::ofstream(dir_ / "bad.txt") << "wait 1\njump around\n";
    const std::string stage = (testsupport::SourceDir() / "content" / "stage_01_first_steps.json").string();
    const std::string bad = (dir_ / "bad.txt").string(), shot = (dir_ / "x.png").string();
    std::ostringstream out, err;
    std::vector<const char*> argv = {"velmora", "--stage", stage.c_str(), "--script", bad.c_str(), "--screenshot", shot.c_str()};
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
    EXPECT_NE(err3.str().find("the file cannot be read"), std::string::npos) << err3.str();
}
