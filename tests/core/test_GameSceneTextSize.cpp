// Every word the child reads on the game scene, in each of the five languages, is drawn at
// least 14 pixels high in a 1280x720 window: when the stage is ready (goal card, palette,
// counters, buttons) and on the result panel after a win (stars' goals, figures, rating).

#include "core/LabelSizes.h"
#include "core/PlayScenario.h"

#include "engine/Screen.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "progression/StageResult.h"
#include "shell/LanguageManager.h"

#include <cmath>
#include <sstream>

namespace scene_test {
namespace {

class GameSceneTextSizeTest : public PlayScenarioTest {
protected:
    void TearDown() override {
        engine::Screen::Reset();
        PlayScenarioTest::TearDown();
    }

    static std::string TooSmall() { return LabelsUnder14Pixels(); }
};

TEST_F(GameSceneTextSizeTest, EveryShownWordIsAtLeast14PixelsAt1280x720InEveryLanguage) {
    PlayStage stage;
    for (int y = 0; y <= 3; ++y) stage.tiles.push_back({0, y, 0});
    stage.goal = {0, 3, 0};
    stage.palette = {{5, -1}, {6, -1}, {7, -1}, {8, -1}, {9, 3}, {10, 2}, {11, 1}, {14, -1}};
    stage.starCondition = {{"star_1", ""}, {"star_2", "no_of_cmds<=2"}, {"star_3", ""}};
    engine::Screen::SetSize(1280, 720);
    for (LangType lang : {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese,
                          LangType::Spanish, LangType::Thai}) {
        SCOPED_TRACE(LangTypeName(lang));
        engine::Singleton<LanguageManager>::Instance()->SetLang(lang);
        ASSERT_TRUE(Load(stage.Text()));
        engine::Engine::RunFrames(2);
        ASSERT_TRUE(Find("GoalCard"));
        EXPECT_EQ(TooSmall(), "") << "with the stage ready";
        ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,F,F"));
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        ASSERT_TRUE(result().isGameEnd);
        result().ShowResultPanel(true);
        engine::Engine::RunFrames(3);
        EXPECT_EQ(TooSmall(), "") << "on the result panel";
    }
}

}  // namespace
}  // namespace scene_test
