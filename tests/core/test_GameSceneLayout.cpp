// The game scene's interface at the window sizes children play at: landscape 800x600,
// 1280x720 and 1920x1080, and a portrait 720x1280. Every control, counter and panel the child
// uses lies wholly on the screen and none covers another.

#include "core/LabelSizes.h"
#include "core/PlayScenario.h"
#include "core/ScreenProjection.h"

#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/UIGeometry.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"
#include "shell/LanguageManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

namespace scene_test {
namespace {

// What the child sees and presses; the palette is told by its entries, whose grid box is
// larger than they are.
const char* const kControls[] = {"ProfileHeader", "Compass",         "PauseButton",      "FastForwardX1", "GoalButton",
                                 "HintButton",    "ResetButton",     "CommandsReader",   "RunButtonSingle",
                                 "StepButton",    "AgainButton",     "CameraSlider",     "GoalCard",
                                 "UndoButton",    "RedoButton",      "ClearButton"};

// A screen rectangle with the name used for it in failure messages and, for palette entries, in
// prefix checks.
struct Box {
    std::string name;
    engine::Rect rect;
};

// Two boxes overlap if they share more than half a pixel on both axes. If one ends at x = 100 and
// the other starts at 99.6, then 99.6 + 0.5 is not below 100 and they merely touch; a start at
// 99.4 gives 99.9 and counts as overlap, provided the y ranges meet too.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    const float eps = 0.5f;  // touching edges are fine
    return a.xMin() + eps < b.xMax() && b.xMin() + eps < a.xMax() && a.yMin() + eps < b.yMax() && b.yMin() + eps < a.yMax();
}

// Writes the name with the x range and then the y range, so that a failed check tells where the
// box was.
std::string Describe(const Box& box) {
    std::ostringstream out;
    out << box.name << " [" << box.rect.xMin() << ".." << box.rect.xMax() << " x " << box.rect.yMin() << ".."
        << box.rect.yMax() << "]";
    return out.str();
}

// Adds the measuring helpers to the play scenario. The screen size is engine-wide state changed by
// these tests, so it is put back before the base class tears the scene down.
class GameSceneLayoutTest : public PlayScenarioTest {
protected:
    void TearDown() override {
        engine::Screen::Reset();
        PlayScenarioTest::TearDown();
    }

    // The shown controls' screen boxes.
    std::vector<Box> Boxes() const {
        // Controls that are missing, hidden or without a screen rectangle are skipped silently,
        // because not all of them are up at the same time. A test that depends on one must
        // therefore ask for it itself, or its checks would pass for want of a box.
        std::vector<Box> boxes;
        for (const char* name : kControls) {
            engine::GameObject* g = Find(name);
            if (!g || !g->activeInHierarchy()) continue;
            if (auto rect = engine::UI::ScreenRect(g)) boxes.push_back({name, *rect});
        }
        for (const auto& entry : cm().buttonsContainer->children()) {
            // The prefix keeps palette entries apart from the named controls; the tests below pick
            // them out by it.
            if (!entry->activeInHierarchy()) continue;
            if (auto rect = engine::UI::ScreenRect(entry.get())) boxes.push_back({"palette " + entry->name, *rect});
        }
        return boxes;
    }

    // Half a pixel of rounding is allowed at each screen edge, matching the tolerance in Overlap.
    // The inner loop starts at i + 1, so each pair is compared once and no box is compared with
    // itself.
    void ExpectApartAndOnScreen(const std::vector<Box>& boxes, int width, int height) const {
        const engine::Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
        for (size_t i = 0; i < boxes.size(); ++i) {
            const engine::Rect& r = boxes[i].rect;
            EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= screen.width + 0.5f &&
                        r.yMax() <= screen.height + 0.5f)
                << Describe(boxes[i]) << " leaves the screen";
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(Overlap(r, boxes[j].rect)) << Describe(boxes[i]) << " covers " << Describe(boxes[j]);
        }
    }
};

TEST_F(GameSceneLayoutTest, NothingCoversAnotherControlAtAnyWindowSize) {
    PlayStage stage;
    for (int y = 0; y <= 3; ++y) stage.tiles.push_back({0, y, 0});
    stage.goal = {0, 3, 0};
    // Seven entries, so that the palette is checked with a good number of buttons in it rather
    // than one or two.
    stage.palette = {{5, -1}, {6, -1}, {7, -1}, {8, -1}, {9, 3}, {10, 2}, {11, 1}};
    const std::pair<int, int> sizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {720, 1280}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The size is set before the stage is loaded, so the scene is laid out for it from the
        // start. The same order is kept in the other tests.
        engine::Screen::SetSize(width, height);
        ASSERT_TRUE(Load(stage.Text()));
        // A fatal failure inside a helper ends just the helper, so this wrapper is needed to end
        // the test as well. Otherwise the layout would be measured without its program.
        ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,F,F"));
        // Frames are run before measuring so that the placed blocks and the layout have had time
        // to settle.
        engine::Engine::RunFrames(2);
        ASSERT_TRUE(Find("GoalCard")) << "the goal card is up when the stage is ready";
        ExpectApartAndOnScreen(Boxes(), width, height);

        // During a run: the stop button beside the run button, the goal card put away.
        engine::Input::Click(Find("RunButtonSingle"));
        engine::Engine::RunFrames(2);
        // Boxes would skip a missing stop button without a word, so its presence is checked before
        // the layout of the running state is judged.
        ASSERT_TRUE(Find("AgainButton"));
        ExpectApartAndOnScreen(Boxes(), width, height);
        // Ends the run before the next size is loaded, so that each size starts from a stage at
        // rest.
        engine::Input::Click(Find("AgainButton"));
        engine::Engine::RunFrames(2);
    }
}

// A tall window stacks the interface: the top bar, the map, the row of run controls, then the
// palette and the program panels side by side along the bottom, with the goal card in the
// palette's column; every shown word is drawn 14 px high or more.
TEST_F(GameSceneLayoutTest, ATallWindowStacksThePanelsUnderTheMapWithWordsOf14PixelsOrMore) {
    PlayStage stage;
    for (int y = 0; y <= 3; ++y) stage.tiles.push_back({0, y, 0});
    stage.goal = {0, 3, 0};
    stage.palette = {{5, -1}, {6, -1}, {7, -1}, {8, -1}, {9, 3}, {10, 2}, {11, 1}};
    for (const auto& [width, height] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        // Both languages are tried at each size because the length and height of the words, and
        // with them the layout and the smallest text, depend on the language.
        for (LangType lang : {LangType::English, LangType::Thai}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + LangTypeName(lang));
            engine::Screen::SetSize(width, height);
            // Set before loading, so that the scene is built with the words of this language.
            engine::Singleton<LanguageManager>::Instance()->SetLang(lang);
            ASSERT_TRUE(Load(stage.Text()));
            ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,F,F"));
            engine::Engine::RunFrames(2);
            ASSERT_TRUE(Find("GoalCard"));
            std::map<std::string, engine::Rect> at;
            std::optional<engine::Rect> palette;
            for (const Box& box : Boxes()) {
                // rfind with start position 0 can match at the very beginning alone, so this tests
                // whether the name starts with the prefix. Named controls go into the map; palette
                // entries fall through and are merged below.
                if (box.name.rfind("palette ", 0) != 0) {
                    at[box.name] = box.rect;
                    continue;
                }
                // Grows one rectangle around all palette entries. The first entry is the start
                // value; entries spanning x 10 to 60 and 70 to 120 would give x 10 and width 110.
                // The corners are worked out before the assignment, since they are read from the
                // old rectangle.
                if (!palette) palette = box.rect;
                const float x0 = std::min(palette->xMin(), box.rect.xMin()), y0 = std::min(palette->yMin(), box.rect.yMin());
                const float x1 = std::max(palette->xMax(), box.rect.xMax()), y1 = std::max(palette->yMax(), box.rect.yMax());
                palette = engine::Rect{x0, y0, x1 - x0, y1 - y0};
            }
            ASSERT_TRUE(palette);
            // These four are looked up with operator[] below, which would quietly add an empty
            // rectangle for a missing name and make the comparisons meaningless.
            for (const char* name : {"CommandsReader", "RunButtonSingle", "ProfileHeader", "GoalCard"})
                ASSERT_TRUE(at.count(name)) << name << " is not shown";
            const engine::Rect run = at["RunButtonSingle"], reader = at["CommandsReader"], card = at["GoalCard"];
            const float h = static_cast<float>(height);
            // Screen y grows upwards, so "under" means that the top edge of the lower box, yMax,
            // does not pass the bottom edge of the upper one, yMin.
            EXPECT_LE(reader.yMax(), run.yMin()) << "the program panels under the run controls";
            EXPECT_LE(palette->yMax(), run.yMin()) << "the palette under the run controls";
            EXPECT_LE(palette->xMax(), reader.xMin()) << "the palette beside the program panels";
            EXPECT_LE(card.yMax(), palette->yMin()) << "the goal card under the palette";
            EXPECT_LE(card.xMax(), reader.xMin()) << "the goal card in the palette's column";
            // The map gets the strip between the run controls and the top bar. The limit is 0.3 of
            // the height, which is 384 pixels at 1280 and 576 at 1920.
            EXPECT_GE(at["ProfileHeader"].yMin() - run.yMax(), 0.3f * h) << "a third of the window for the map";
            // The helper returns a text, so comparing it with an empty string makes a failure
            // print what it found instead of a bare false.
            EXPECT_EQ(LabelsUnder14Pixels(), "");
        }
    }
    // The language belongs to a singleton and not to the scene, so it is set back to English for
    // the tests that follow.
    engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::English);
}

TEST_F(GameSceneLayoutTest, TheCameraShowsEveryTileAndTheGoalClearOfThePanelsAtAnyWindowSize) {
    // The shape of a shipped corridor stage: east along y = 0, then north to the goal.
    PlayStage stage;
    // Five tiles along y = 0 and two more at x = 4 make seven, the last of them being the goal.
    // The corner makes the stage both wide and deep, so a camera fitted to one direction alone
    // would lose part of it.
    for (int x = 0; x <= 4; ++x) stage.tiles.push_back({x, 0, 0});
    stage.tiles.push_back({4, 1, 0});
    stage.tiles.push_back({4, 2, 0});
    stage.goal = {4, 2, 0};
    const std::pair<int, int> sizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {720, 1280}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        engine::Screen::SetSize(width, height);
        ASSERT_TRUE(Load(stage.Text()));
        engine::Engine::RunFrames(5);
        std::vector<Box> covers;
        // The program panel and the palette entries are the things that may hide the map here; the
        // other controls are left out of this check.
        for (const Box& box : Boxes())
            if (box.name == "CommandsReader" || box.name.rfind("palette ", 0) == 0) covers.push_back(box);
        ASSERT_FALSE(covers.empty());
        std::vector<std::pair<std::string, engine::Vector3>> points;
        for (const auto& tile : map().tilesParent->children())
            points.emplace_back("tile " + tile->name, tile->transform.position());
        // Taken before the flags are added to the same list, so that tiles and goals can be
        // counted separately.
        const size_t tiles = points.size();
        for (const auto& flag : map().endPointsParent->children())
            points.emplace_back("the goal " + flag->name, flag->transform.position());
        // The goal tile has no tile object of its own, so seven tiles in the stage give 6 objects
        // here, and the flag brings the points to 7. Without these counts an empty map would pass
        // the loop below.
        ASSERT_EQ(tiles, stage.tiles.size() - 1) << "every tile but the goal's, which its flag stands for";
        ASSERT_EQ(points.size(), tiles + 1) << "one goal";
        for (const auto& [name, world] : points) {
            // Projects the world position to screen pixels. There is no result for a point behind
            // the camera, so that is checked before the coordinates are read.
            const std::optional<engine::Vector2> at = DrawnAt(world, width, height);
            ASSERT_TRUE(at) << name << " is behind the camera";
            EXPECT_TRUE(at->x >= 0 && at->x <= static_cast<float>(width) && at->y >= 0 && at->y <= static_cast<float>(height))
                << name << " is off the screen at (" << at->x << ", " << at->y << ")";
            for (const Box& cover : covers)
                EXPECT_FALSE(cover.rect.Contains(*at)) << name << " lies under " << Describe(cover);
        }
    }
}

TEST_F(GameSceneLayoutTest, AProgramOfTwelveBlocksShowsWholeOrScrollsWithAVisibleBar) {
    PlayStage stage;
    for (int y = 0; y <= 3; ++y) stage.tiles.push_back({0, y, 0});
    stage.goal = {0, 3, 0};
    int scrolled = 0;  // sizes at which the program is longer than its window
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        engine::Screen::SetSize(width, height);
        ASSERT_TRUE(Load(stage.Text()));
        engine::GameObject* bar = Find("MainScrollIndicator");
        // Also makes sure that no bar is left over from the size tried before, since the panel is
        // empty right after loading.
        EXPECT_EQ(bar, nullptr) << "no bar for an empty panel";
        ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,TL,TR,F,TL,TR,F,TL,TR,F,TL,TR"));
        engine::Engine::RunFrames(2);
        engine::ScrollRect* scroll = cm().mainPanelScrollRect.get();
        ASSERT_NE(scroll, nullptr);
        // The viewport is the visible part of the panel. Blocks are measured against it and not
        // against the scrolled content, which is longer.
        const engine::Rect window = *engine::UI::ScreenRect(scroll->viewport.get());
        const auto blocks = MainBlocks();
        ASSERT_EQ(blocks.size(), 12u);
        // Just the vertical range is compared, as the panel is scrolled up and down. Half a pixel
        // of rounding is allowed at both ends.
        auto inWindow = [&](const ActionBlocksAnswer* block) {
            const engine::Rect r = *engine::UI::ScreenRect(block->gameObject());
            return r.yMin() >= window.yMin() - 0.5f && r.yMax() <= window.yMax() + 0.5f;
        };
        // The last block decides, because the program starts at the top and the end is what gets
        // cut off first. The continue skips the count, so taking this branch at either size fails
        // the check after the loop.
        if (inWindow(blocks.back())) {
            EXPECT_EQ(Find("MainScrollIndicator"), nullptr) << "the whole program shows: no bar";
            continue;
        }
        bar = Find("MainScrollIndicator");
        ASSERT_NE(bar, nullptr) << "a program longer than its window shows the bar";
        const auto* indicator = bar->GetComponent<engine::Scrollbar>();
        // The bar's size is the visible share of the program; less than 1 means that part of it is
        // out of view.
        EXPECT_LT(indicator->size(), 1.0f);
        // The scroll position runs from 1 at the top to 0 at the bottom, so a freshly placed
        // program reads 1, and setting 0 below jumps to its end.
        EXPECT_NEAR(indicator->normalizedValue(), 1.0f, 1e-3) << "at the top";
        scroll->SetVerticalNormalizedPosition(0);
        engine::Engine::RunFrames(2);
        EXPECT_TRUE(inWindow(blocks.back())) << "scrolled down, the last block shows";
        EXPECT_NEAR(indicator->normalizedValue(), 0.0f, 1e-3) << "and the bar says so";
        ++scrolled;
    }
    // Keeps the scrolling half of the test from being skipped unnoticed if a change to the layout
    // made the program fit.
    EXPECT_EQ(scrolled, 2) << "twelve blocks are longer than the panel's window at both sizes";
}

}  // namespace
}  // namespace scene_test
