// A win bursts confetti from the robot for a moment, on the real game scene; a run that does
// not win shows none.

#include "core/PlayScenario.h"

#include "core/WinCelebration.h"

namespace scene_test {
namespace {

class WinCelebrationTest : public PlayScenarioTest {
protected:
    static WinCelebration& Celebration() { return *Find("WinCelebration")->GetComponent<WinCelebration>(); }
    // Only direct children of Confetti are looked at, and a piece counts as shown by its own
    // active flag. The raw pointers are for use while those pieces exist.
    static std::vector<engine::GameObject*> ShownPieces() {
        std::vector<engine::GameObject*> shown;
        for (const auto& piece : Find("Confetti")->children())
            if (piece->activeSelf()) shown.push_back(piece.get());
        return shown;
    }
};

TEST_F(WinCelebrationTest, AWinBurstsConfettiFromTheRobotThatFallsAndIsGone) {
    PlayStage stage;
    stage.tiles = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    stage.goal = {0, 2, 0};

    ASSERT_TRUE(Load(stage.Text()));
    // One F takes the robot from (0, 0) to (0, 1), one tile short of the goal at (0, 2), so this
    // run ends without a win.
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("F"));
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    EXPECT_FALSE(Celebration().IsPlaying()) << "no win, no confetti";
    EXPECT_TRUE(ShownPieces().empty());

    ASSERT_TRUE(Load(stage.Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,F"));
    engine::Input::Click(Find("RunButtonSingle"));
    // Stopping at the frame of the win leaves the burst still young enough to measure.
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return result().isGameEnd; }, 10));
    engine::Engine::RunFrames(2);
    ASSERT_TRUE(Celebration().IsPlaying());
    // The list is taken once, so height and spread are measured on the same pieces.
    std::vector<engine::GameObject*> pieces = ShownPieces();
    ASSERT_EQ(pieces.size(), static_cast<size_t>(WinCelebration::kPieces));
    // They rise above the robot and spread out, then fall.
    const engine::Vector3 robot = Robot().transform().position();
    engine::Engine::RunFor(0.4f);
    // The large start value lets the first piece set the minimum.
    float lowest = 1e9f, spreadX = 0;
    for (engine::GameObject* piece : pieces) {
        const engine::Vector3 p = piece->transform.position();
        lowest = std::min(lowest, p.y);
        spreadX = std::max(spreadX, std::fabs(p.x - robot.x));
    }
    EXPECT_GT(lowest, robot.y + 1.0f);
    EXPECT_GT(spreadX, 0.2f);
    // With the 0.4 s already run, this goes past the burst's whole duration.
    engine::Engine::RunFor(WinCelebration::kDuration);
    EXPECT_FALSE(Celebration().IsPlaying());
    EXPECT_TRUE(ShownPieces().empty());
}

}  // namespace
}  // namespace scene_test
