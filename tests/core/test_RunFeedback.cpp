// A run that does not win tells the child what happened, on the real game scene: the bubble's
// word, the warning spot on the map, the mark on the block that went wrong, and the try-again
// button once the run is over. The run itself goes on exactly as before.

#include "core/PlayScenario.h"

#include "core/RunFeedback.h"
#include "engine/UIGraphics.h"
#include "shell/WordKeys.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace scene_test {
namespace {

using Mishap = RunFeedback::Mishap;
using Tile = std::tuple<int, int, int>;

constexpr int kBadCrystalType = 5;

// The robot at (0, 0) faces north along (0, 1) to the goal at (0, 2). East is a wall two
// levels up, west is water, south a drop; nothing lies east of (0, 1).
PlayStage Corridor() {
    PlayStage stage;
    stage.tiles = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 2}, {-1, 0, 0, 4}, {0, -1, -1}};
    stage.goal = {0, 2, 0};
    return stage;
}

class RunFeedbackTest : public PlayScenarioTest {
protected:
    RunFeedback& feedback() const { return *RunFeedback::instance; }
    bool BubbleShown() const { return feedback().bubble->activeSelf(); }
    bool TryAgainShown() const { return feedback().tryAgainButton->activeSelf(); }
    std::string BubbleText() const { return Find("FeedbackText")->GetComponent<engine::Label>()->text; }

    // The indices of the main panel's blocks that show the warning mark.
    std::vector<int> MarkedBlocks() const {
        std::vector<int> marked;
        const auto blocks = MainBlocks();
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i]->mishapMark->activeSelf()) marked.push_back(static_cast<int>(i));
        return marked;
    }
};

TEST_F(RunFeedbackTest, ARunThatDoesNotWinSaysWhatHappenedAndMarksTheBlock) {
    struct Case {
        const char* program;
        Mishap mishap;
        std::optional<int> marked;  // the block marked as the one that went wrong
        Tile end;
        std::optional<Tile> spot;   // where the warning spot stands (tile x, y)
    };
    const Case cases[] = {
        {"E", Mishap::Wall, 0, {0, 0, 0}, Tile{1, 0, 0}},
        {"W", Mishap::Water, 0, {0, 0, 0}, Tile{-1, 0, 0}},
        {"S", Mishap::Edge, 0, {0, 0, 0}, Tile{0, -1, 0}},
        {"J", Mishap::JumpInPlace, 0, {0, 0, 0}, Tile{0, 0, 0}},
        {"F", Mishap::EndedBeforeGoal, std::nullopt, {0, 1, 0}, std::nullopt},
        // The program goes on after a blocked move; the first one that went wrong is shown.
        {"E,N", Mishap::Wall, 0, {0, 1, 0}, Tile{1, 0, 0}},
        {"F,E,W,TR", Mishap::Water, 1, {0, 1, 0}, Tile{1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(Load(Corridor().Text()));
        EXPECT_FALSE(BubbleShown());
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(c.program));
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        ASSERT_FALSE(result().isGameEnd);
        EXPECT_EQ(RobotTile(), c.end);
        EXPECT_FALSE(cm().areCommandsRunning) << "the run waits for stop, as before";

        EXPECT_EQ(feedback().mishap(), c.mishap);
        EXPECT_TRUE(BubbleShown());
        EXPECT_TRUE(TryAgainShown());
        EXPECT_EQ(feedback().messageKey(), RunFeedback::KeyOf(c.mishap));
        EXPECT_FALSE(BubbleText().empty());
        EXPECT_NE(BubbleText(), feedback().messageKey()) << "the bubble shows the word, not its key";
        EXPECT_EQ(MarkedBlocks(), c.marked ? std::vector<int>{*c.marked} : std::vector<int>{});

        engine::GameObject* spot = feedback().spotMark.get();
        EXPECT_EQ(spot->activeSelf(), c.spot.has_value());
        if (c.spot) {
            EXPECT_FLOAT_EQ(spot->transform.localPosition.x, static_cast<float>(std::get<0>(*c.spot)));
            EXPECT_FLOAT_EQ(spot->transform.localPosition.z, static_cast<float>(std::get<1>(*c.spot)));
        }
    }
}

TEST_F(RunFeedbackTest, AMishapIsShownAsSoonAsItHappensAndTryAgainStopsTheRunLikeStop) {
    ASSERT_TRUE(Load(Corridor().Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("E,N,N"));
    engine::Input::Click(Find("RunButtonSingle"));
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return BubbleShown(); }, 2));
    EXPECT_EQ(feedback().mishap(), Mishap::Wall);
    EXPECT_FALSE(TryAgainShown()) << "the program is still running";
    // The robot goes on with the next blocks and wins: a win puts nothing in the bubble's place.
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return result().isGameEnd; }, 10));
    EXPECT_NE(feedback().mishap(), Mishap::EndedBeforeGoal);
    EXPECT_FALSE(TryAgainShown());

    ASSERT_TRUE(Load(Corridor().Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("W"));
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    ASSERT_TRUE(TryAgainShown());
    engine::Input::Click(feedback().tryAgainButton.get());
    engine::Engine::RunFrames(2);
    // The same as the stop button: the attempt is recorded and the stage starts over.
    EXPECT_TRUE(cm().areCommandsRunning);
    ASSERT_EQ(cm().resultTrials.trialsList.size(), 1u);
    EXPECT_EQ(cm().resultTrials.trialsList[0].starCollected, 0);
    EXPECT_EQ(RobotTile(), (Tile{0, 0, 0}));
    EXPECT_FALSE(BubbleShown());
    EXPECT_FALSE(feedback().spotMark->activeSelf());
    EXPECT_EQ(MarkedBlocks(), std::vector<int>{});
}

TEST_F(RunFeedbackTest, ABadCrystalIsToldAfterTheStageStartsOverAndTryAgainOnlyPutsTheBubbleAway) {
    PlayStage stage = Corridor();
    stage.objects = {{kBadCrystalType, {0, 1, 0}}};
    ASSERT_TRUE(Load(stage.Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,C,F"));
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    EXPECT_TRUE(cm().areCommandsRunning) << "the bad crystal reset the stage";
    EXPECT_EQ(RobotTile(), (Tile{0, 0, 0}));
    EXPECT_EQ(feedback().mishap(), Mishap::BadCrystal);
    EXPECT_TRUE(BubbleShown());
    EXPECT_EQ(MarkedBlocks(), std::vector<int>{1});

    engine::Input::Click(feedback().tryAgainButton.get());
    engine::Engine::RunFrames(2);
    EXPECT_FALSE(BubbleShown());
    EXPECT_EQ(MarkedBlocks(), std::vector<int>{});
    EXPECT_TRUE(cm().areCommandsRunning) << "no run was started";
    EXPECT_TRUE(cm().resultTrials.trialsList.empty()) << "a bad crystal records no attempt, as before";
}

// The robot's body shows a blocked move (a shake at the wall, a dip at the water) and stands where
// it stood once the reaction is over; the robot's tile and the run go on as before.
TEST_F(RunFeedbackTest, TheRobotsBodyShowsABlockedMoveAndComesBackToItsPlace) {
    for (const auto& [program, mishap] : {std::pair{"E", Mishap::Wall}, std::pair{"W", Mishap::Water}}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(Load(Corridor().Text()));
        engine::GameObject* body = Robot().playerObject.get();
        ASSERT_NE(body, nullptr);
        const engine::Vector3 rest = body->transform.localPosition;
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(program));
        engine::Input::Click(Find("RunButtonSingle"));
        ASSERT_TRUE(engine::Engine::RunUntil([this] { return BubbleShown(); }, 2));
        EXPECT_EQ(feedback().mishap(), mishap);
        ASSERT_TRUE(feedback().IsReacting());
        float furthest = 0;
        ASSERT_TRUE(engine::Engine::RunUntil([&] {
            const engine::Vector3 at = body->transform.localPosition;
            furthest = std::max(furthest, std::fabs(at.x - rest.x) + std::fabs(at.y - rest.y) + std::fabs(at.z - rest.z));
            return !feedback().IsReacting();
        }, 2));
        EXPECT_GT(furthest, 0.05f) << "the body moved while it reacted";
        const engine::Vector3 back = body->transform.localPosition;
        EXPECT_EQ(back.x, rest.x);
        EXPECT_EQ(back.y, rest.y);
        EXPECT_EQ(back.z, rest.z);
        EXPECT_EQ(RobotTile(), (Tile{0, 0, 0})) << "the refused move leaves the robot on its tile";
    }
    // Each reaction starts and ends where the body stands, and moves in between.
    for (Mishap m : {Mishap::Wall, Mishap::Water, Mishap::Edge, Mishap::JumpInPlace}) {
        const engine::Vector3 start = RunFeedback::ReactionOffset(m, 0);
        const engine::Vector3 end = RunFeedback::ReactionOffset(m, RunFeedback::kReactionSeconds);
        const engine::Vector3 mid = RunFeedback::ReactionOffset(m, RunFeedback::kReactionSeconds * 0.2f);
        EXPECT_EQ(start.x + start.y + start.z, 0.0f);
        EXPECT_EQ(end.x + end.y + end.z, 0.0f);
        EXPECT_GT(std::fabs(mid.x) + std::fabs(mid.y) + std::fabs(mid.z), 0.01f) << static_cast<int>(m);
    }
}

}  // namespace
}  // namespace scene_test
