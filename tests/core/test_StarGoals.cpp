// The stage's star goals on the real game scene: the goal card when the stage is ready, in the
// child's language, put away by its button or the run and opened again by the goal button; and,
// on the result panel of a win, each star's goal, earned or not, and why not.

#include "core/PlayScenario.h"

#include "core/StarGoals.h"
#include "engine/Screen.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "progression/ResultPanel.h"
#include "shell/LanguageManager.h"

namespace scene_test {
namespace {

// The robot at (0, 0) faces north along a row of four tiles to the goal at (0, 3).
PlayStage Row(nlohmann::ordered_json starCondition) {
    PlayStage stage;
    stage.tiles = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
    stage.goal = {0, 3, 0};
    stage.starCondition = std::move(starCondition);
    return stage;
}

const nlohmann::ordered_json kShortAndWithACrystal = {
    {"star_1", ""},
    {"star_2", "no_of_cmds<=2"},
    {"star_3", "no_of_cst>=1"},
    {"star_1_display", {{"en_US", "Reach the flag"}, {"th_TH", "ไปถึงธง"}}},
    {"star_2_display", {{"en_US", "Use at most 2 blocks"}, {"zh_CN", "最多用2块积木"}}},
};

class StarGoalsTest : public PlayScenarioTest {
protected:
    void SetUp() override {
        PlayScenarioTest::SetUp();
        engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::English);
    }

    // The result panel of the won stage, as the stage result opens it once the play is sent.
    void OpenResult() {
        ASSERT_TRUE(result().isGameEnd);
        result().ShowResultPanel(true);
        engine::Engine::Frame();
        ASSERT_TRUE(goals().resultCard->activeInHierarchy());
    }

    StarGoals& goals() const { return *StarGoals::instance; }
    static std::string TextOf(const StarGoals::Row& row) { return row.text->text; }
    static bool Earned(const StarGoals::Row& row) { return row.star->sprite == StarGoals::kEarnedSprite; }
};

TEST_F(StarGoalsTest, TheGoalCardShowsEachStarsGoalInTheChildsLanguageUntilTheRunStarts) {
    ASSERT_TRUE(Load(Row(kShortAndWithACrystal).Text()));
    ASSERT_TRUE(goals().IsGoalCardShown()) << "shown when the stage is ready";
    EXPECT_EQ(TextOf(goals().goalRows[0]), "Reach the flag");
    EXPECT_EQ(TextOf(goals().goalRows[1]), "Use at most 2 blocks");
    // No display text: the goal is told from the condition.
    EXPECT_EQ(TextOf(goals().goalRows[2]), "Crystals: at least 1");

    // In Thai, what has a Thai text shows it, the rest falls back to English.
    auto* words = engine::Singleton<LanguageManager>::Instance();
    words->SetLang(LangType::Thai);
    EXPECT_EQ(TextOf(goals().goalRows[0]), "ไปถึงธง");
    EXPECT_EQ(TextOf(goals().goalRows[1]), "Use at most 2 blocks");
    EXPECT_EQ(goals().goalRows[0].text->font, words->GetFont());
    words->SetLang(LangType::SimplifiedChinese);
    EXPECT_EQ(TextOf(goals().goalRows[1]), "最多用2块积木");
    words->SetLang(LangType::English);

    // Put away by its button, opened again (and closed) by the goal button.
    engine::Input::Click(Find("GoalCardStartButton"));
    engine::Engine::Frame();
    EXPECT_FALSE(goals().IsGoalCardShown());
    engine::Input::Click(Find("GoalButton"));
    engine::Engine::Frame();
    EXPECT_TRUE(goals().IsGoalCardShown());

    // The run puts it away.
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("F"));
    engine::Input::Click(Find("RunButtonSingle"));
    engine::Engine::Frame();
    EXPECT_FALSE(goals().IsGoalCardShown());
}

TEST_F(StarGoalsTest, TheResultTellsEachStarsGoalAndWhyAMissedStarWasMissed) {
    struct Case {
        const char* program;
        int stars;
        std::array<std::string, 3> reasons;  // "" for an earned star
    };
    const Case cases[] = {
        {"F,F,F", 1, {"", "Blocks: at most 2 (you had 3)", "Earn the second star first."}},
        {"LP_L3(F)", 2, {"", "", "Crystals: at least 1 (you had 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(Load(Row(kShortAndWithACrystal).Text()));
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(c.program));
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        ASSERT_NO_FATAL_FAILURE(OpenResult());
        EXPECT_EQ(result().GetResultStarCount(), c.stars);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            const StarGoals::Row& row = goals().resultRows[i];
            EXPECT_EQ(Earned(row), i < c.stars);
            const std::string goal = TextOf(goals().goalRows[i]);
            EXPECT_EQ(TextOf(row), c.reasons[i].empty() ? goal : goal + "\n" + c.reasons[i]);
        }
        // A stage without crystals has no crystal figure to show; the blocks figure stays.
        ResultPanel& panel = *result().resultPanel;
        EXPECT_FALSE(panel.crystalsText->gameObject()->activeSelf());
        EXPECT_FALSE(panel.crystalsLabel->gameObject()->activeSelf());
        EXPECT_TRUE(panel.stepsText->gameObject()->activeSelf());
    }
}

// The result's star goals stand beside the result frame, whole on the screen, at every window
// size the game is played in.
TEST_F(StarGoalsTest, TheResultsStarGoalsLieBesideTheResultFrameAtEverySize) {
    ASSERT_TRUE(Load(Row(kShortAndWithACrystal).Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,F,F"));
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    ASSERT_NO_FATAL_FAILURE(OpenResult());
    engine::GameObject* card = goals().resultCard.get();
    engine::Transform* frame = card->parent()->transform.Find("Frame");
    ASSERT_NE(frame, nullptr);
    for (auto [w, h] : {std::pair{800, 600}, {1280, 720}, {1920, 1080}, {720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::SetSize(w, h);
        engine::Engine::Frame();
        const engine::Rect c = *engine::UI::ScreenRect(card), f = *engine::UI::ScreenRect(frame->gameObject());
        EXPECT_LE(c.xMax(), f.xMin()) << "the card reaches " << c.xMax() << ", the frame starts at " << f.xMin();
        for (const engine::Rect& r : {c, f})
            EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= static_cast<float>(w) && r.yMax() <= static_cast<float>(h))
                << r.xMin() << ".." << r.xMax() << " x " << r.yMin() << ".." << r.yMax();
        for (const StarGoals::Row& row : goals().resultRows) {
            const engine::Rect t = *engine::UI::ScreenRect(row.text->gameObject());
            EXPECT_TRUE(t.xMin() >= c.xMin() && t.xMax() <= c.xMax() && t.yMin() >= c.yMin() && t.yMax() <= c.yMax());
        }
    }
    engine::Screen::Reset();
}

TEST_F(StarGoalsTest, AStageWithCrystalsShowsItsCrystalFigure) {
    PlayStage stage = Row({{"star_1", ""}, {"star_2", ""}, {"star_3", ""}});
    stage.objects = {{1, {0, 1, 0}}};
    ASSERT_TRUE(Load(stage.Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,C,F,F"));
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    ASSERT_NO_FATAL_FAILURE(OpenResult());
    EXPECT_TRUE(result().resultPanel->crystalsText->gameObject()->activeSelf());
    EXPECT_EQ(result().GetResultStarCount(), 3);
    for (const StarGoals::Row& row : goals().resultRows) {
        EXPECT_TRUE(Earned(row));
        EXPECT_EQ(TextOf(row), "Reach the flag") << "a star without a condition is earned by the win";
    }
}

}  // namespace
}  // namespace scene_test
