// The map camera of single play frames every shipped stage clear of the panels at the window
// sizes children play at: the robot's start, the goal and the corners of the stage are drawn on
// the screen and under no control, panel, card or tutorial text.

#include "core/CameraFraming.h"
#include "core/PlayScenario.h"
#include "core/ScreenProjection.h"

#include "engine/RenderHint.h"
#include "engine/Screen.h"
#include "engine/UIGeometry.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace scene_test {
namespace {

struct Cover {
    std::string name;
    engine::Rect rect;
};

class CameraFramingTest : public PlayScenarioTest {
protected:
    void TearDown() override {
        engine::Screen::Reset();
        PlayScenarioTest::TearDown();
    }

    // Every shown interface object a child reads or presses over the map.
    std::vector<Cover> Covers() const {
        std::vector<Cover> covers;
        auto add = [&](engine::GameObject* g, const std::string& name) {
            if (!g || !g->activeInHierarchy()) return;
            if (auto r = engine::UI::ScreenRect(g)) covers.push_back({name, *r});
        };
        for (const char* name : {"ProfileHeader", "Compass", "PauseButton", "FastForwardX1", "FastForwardX2", "GoalButton",
                                 "HintButton", "ResetButton", "CommandsReader", "RunButtonSingle", "StepButton",
                                 "AgainButton", "CameraSlider", "GoalCard", "TutorialFrame"})
            add(Find(name), name);
        for (const auto& entry : cm().buttonsContainer->children()) add(entry.get(), "palette " + entry->name);
        return covers;
    }

    // What the child must see: the robot at its start, the goal, the stage's outer corners.
    std::vector<std::pair<std::string, engine::Vector3>> Sights() const {
        std::vector<std::pair<std::string, engine::Vector3>> sights;
        sights.emplace_back("the robot", Robot().transform().position());
        for (const auto& flag : map().endPointsParent->children())
            sights.emplace_back("the goal " + flag->name, flag->transform.position());
        engine::Vector3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (const auto& tile : map().tilesParent->children()) {
            const auto hints = tile->GetComponentsInChildren<engine::RenderHint>();
            if (std::none_of(hints.begin(), hints.end(), [](const engine::RenderHint* h) { return h->enabled(); }))
                continue;  // not drawn (the other robot's tiles in single play)
            const engine::Vector3 p = tile->transform.position();
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        for (float x : {low.x - 0.5f, high.x + 0.5f})
            for (float z : {low.z - 0.5f, high.z + 0.5f})
                for (float y : {low.y, high.y}) sights.emplace_back("a corner of the stage", engine::Vector3{x, y, z});
        return sights;
    }

    void ExpectFramed(int width, int height) const {
        const std::vector<Cover> covers = Covers();
        for (const auto& [name, world] : Sights()) {
            const std::optional<engine::Vector2> at = DrawnAt(world, width, height);
            ASSERT_TRUE(at) << name << " is behind the camera";
            EXPECT_TRUE(at->x >= 0 && at->x <= static_cast<float>(width) && at->y >= 0 && at->y <= static_cast<float>(height))
                << name << " is off the screen at (" << at->x << ", " << at->y << ")";
            for (const Cover& cover : covers)
                EXPECT_FALSE(cover.rect.Contains(*at)) << name << " at (" << at->x << ", " << at->y << ") lies under "
                                                       << cover.name;
        }
    }
};

const std::pair<int, int> kSizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {720, 1280}};

TEST_F(CameraFramingTest, EveryShippedStageIsFramedClearOfThePanelsAtEveryWindowSize) {
    std::vector<std::string> stages;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "content"))
        if (entry.path().extension() == ".json" && entry.path().filename().string().rfind("stage_", 0) == 0)
            stages.push_back(entry.path().filename().string());
    std::sort(stages.begin(), stages.end());
    ASSERT_GE(stages.size(), 60u);
    for (const auto& [width, height] : kSizes) {
        engine::Screen::SetSize(width, height);
        for (const std::string& file : stages) {
            SCOPED_TRACE(file + " at " + std::to_string(width) + "x" + std::to_string(height));
            ASSERT_TRUE(Load(ContentStage(file)));
            ASSERT_TRUE(Find("GoalCard")) << "the goal card is up";
            ASSERT_NO_FATAL_FAILURE(ExpectFramed(width, height));
        }
    }
}

// The first mission: a one-tile stage whose robot stood at the left, under the goal card and
// the tutorial's text; and the camera comes back to its framing after a restart.
TEST_F(CameraFramingTest, TheFirstMissionsRobotStandsClearOfTheGoalCardAndTheTutorialText) {
    for (const auto& [width, height] : kSizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        engine::Screen::SetSize(width, height);
        account->SetChosenStageId(88);
        GameDataCtx::isShowTutorial = true;
        ServeStage(ContentStage("stage_088_one_step.json"));
        ASSERT_TRUE(LoadGameScene());
        engine::Engine::RunFrames(10);
        ASSERT_TRUE(Find("TutorialFrame")) << "the tutorial's text is up";
        ASSERT_NO_FATAL_FAILURE(ExpectFramed(width, height));

        const engine::Vector3 framed = Find("Main Camera")->transform.position();
        map().InitCamera();  // a restart puts the stage's own placement back
        engine::Engine::RunFrames(2);
        const engine::Vector3 again = Find("Main Camera")->transform.position();
        EXPECT_NEAR(again.x, framed.x, 1e-3);
        EXPECT_NEAR(again.y, framed.y, 1e-3);
        EXPECT_NEAR(again.z, framed.z, 1e-3);
    }
}

TEST(CameraFramingFreeArea, IsTheLargestRectangleNoCoverTouches) {
    struct Case {
        const char* what;
        std::vector<engine::Rect> covers;
        engine::Rect expected;
    };
    const engine::Rect screen{0, 0, 100, 50};
    const Case cases[] = {
        {"nothing covers", {}, screen},
        {"a column at each side", {{0, 0, 20, 50}, {70, 0, 30, 50}}, {20, 0, 50, 50}},
        {"a top bar over part of the width", {{0, 40, 60, 10}, {80, 0, 20, 50}}, {0, 0, 80, 40}},
        {"a cover beyond the screen", {{-10, -10, 30, 70}}, {20, 0, 80, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CameraFraming::LargestFreeRect(screen, c.covers), c.expected);
    }
}

}  // namespace
}  // namespace scene_test
