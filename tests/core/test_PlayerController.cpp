/*
 * Drives the robot of a stage through its moves and compares tile, scene position, facing,
 * animation, log and callbacks with worked-out values, many of them frame by frame at 60 frames a
 * second. A typical test loads a stage, places the robot, starts a move with a tracked callback
 * and then advances the engine by hand, so nothing moves between two checks unless frames are run.
 * Some tests call the moves directly, others lay out a program and press run, and the last group
 * feeds command lists to the lock-step player of a two-robot stage. Trigger volumes matter to the
 * crystal, switch, fire and goal checks: single-player tests that call moves directly must enable
 * the robot's volume and run a few frames before relying on a contact. Game mode, gender, speed
 * and sound settings are shared state, so a test sets the ones it depends on before acting.
 */
#include "core/PlayerFixture.h"

#include "collab/PlayerInfo.h"

#include "core/CollectableItem.h"
#include "core/FloorSwitchesAndDoor.h"
#include "core/StarConditionManager.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Time.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace player_test {
namespace {

using engine::Engine;
using engine::Time;

// A named empty list is needed because a bare {} cannot be deduced as an argument of EXPECT_EQ.
// Comparing whole lists also makes a failure print the unexpected lines.
const std::vector<std::string> kNoLog;

// ---- placement and animation ----

TEST_F(PlayerTest, StartPositionPlacesTheRobotOnItsTileWithTheYawOfItsDirectionCode) {
    Stage("stage_03_up_the_steps.json");
    struct Case {
        int code, yaw;
    };
    // Codes 0 and 5 lie outside the range 1 to 4 and fall back to yaw 0, the same facing as code
    // 1.
    for (Case c : {Case{1, 0}, Case{2, 180}, Case{3, 270}, Case{4, 90}, Case{0, 0}, Case{5, 0}}) {
        // Raised by hand so that the check below proves placing the robot clears the flag; a flag
        // that was already false would prove nothing.
        Robot().isAboveEndPoint = true;
        Place(2, 0, 2, c.code);
        EXPECT_EQ(Yaw(), c.yaw) << c.code;
        // The tile is (x, y, height) while the scene puts the height second, so tile (2, 0, 2)
        // stands at scene (2, 2, 0).
        EXPECT_EQ(Tile(), Vector3(2, 0, 2));
        EXPECT_EQ(ScenePosition(), Vector3(2, 2, 0));  // (x, z, y)
        EXPECT_FALSE(Robot().isAboveEndPoint);
        EXPECT_EQ(LastState(Robot().boyAnimator), "boy_idle");
        // Equal start and target rotations mean that no half-finished turn is carried over from an
        // earlier placement.
        EXPECT_EQ(Robot().initialRotation, Robot().finalRotation);
    }

    // A reset puts it back there after it has moved.
    Place(0, 0, 0, kRight);
    Completion done;
    Robot().JumpMotionAction(Track(done));
    RunUntilDone(done);
    // Guards the reset checks: had the jump been refused, the robot would still be on (0, 0, 0)
    // and they would pass without a reset.
    ASSERT_EQ(Tile(), Vector3(1, 0, 1));
    Robot().InitPlayerPosition();
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
    EXPECT_EQ(ScenePosition(), Vector3(0, 0, 0));
    EXPECT_EQ(Yaw(), 90);
}

TEST_F(PlayerTest, AnimationsAreNamedByGenderAndPlayAtTheSpeedSetting) {
    Stage("stage_01_first_steps.json");
    // The position in this array is the index given to PlayAnimationByIdx, so the order must match
    // the controller's: 0 is idle, 1 walk, and so on up to 6, lose.
    const char* names[] = {"idle", "walk", "jump", "turn", "take", "win", "lose"};
    for (int gender : {0, 1}) {
        account->SetUserGender(gender);
        for (int speed : {1, 2}) {
            cm->SetAnimationSpeed(speed);
            for (int i = 0; i <= 6; ++i) {
                Robot().PlayAnimationByIdx(i);
                const std::string expected = std::string(gender == 0 ? "boy_" : "girl_") + names[i];
                const auto& body = gender == 0 ? Robot().boyAnimator : Robot().girlAnimator;
                // Walking has a playback factor of its own on top of the speed setting: at speed 2
                // the walk plays at 2.55 and the other states at 2.0.
                const float playback = speed * (i == 1 ? 1.275f : 1.0f);
                EXPECT_EQ(body->currentState(), expected);
                EXPECT_FLOAT_EQ(body->speed, playback) << expected << " at speed " << speed;
                // The suit is a second animator drawn with the body, so it has to receive the same
                // state at the same speed or the two would drift apart.
                EXPECT_EQ(Robot().spaceSuitAnimator->currentState(), expected);
                EXPECT_FLOAT_EQ(Robot().spaceSuitAnimator->speed, playback);
            }
        }
    }
    // Each gender's body was asked only while that gender played: 7 states at 2 speeds.
    EXPECT_EQ(States(Robot().girlAnimator).size(), 14u);
    EXPECT_EQ(States(Robot().boyAnimator).size(), 1u + 14u);  // and the idle of the start position
    // The suit plays for both genders: 2 genders x 7 states x 2 speeds = 28. The start position's
    // idle, counted for the boy's body above, is not part of this sum.
    EXPECT_EQ(States(Robot().spaceSuitAnimator).size(), 28u);
}

TEST_F(PlayerTest, HeadArrowShowsOnlyOverTheLocalRobotInCollaborativePlay) {
    GameDataCtx::isSinglePlayer = false;
    Stage("stage_08_two_friends.json");
    account->SetPlayerNumber(1);
    for (PlayerController* robot : robots) robot->EnableArrowForCollaborationMode();
    EXPECT_FALSE(Robot(0).headArrow->activeSelf());
    EXPECT_TRUE(Robot(1).headArrow->activeSelf());

    GameDataCtx::isSinglePlayer = true;
    // Slot 0 now belongs to the local player, so robot 0 would qualify for the arrow; the
    // single-player flag alone has to keep it hidden.
    account->SetPlayerNumber(0);
    Robot(0).EnableArrowForCollaborationMode();
    EXPECT_FALSE(Robot(0).headArrow->activeSelf());  // single-player play never shows it
}

TEST_F(PlayerTest, MemberCardShowsNameHostAndTheAvatarOfTheLocalGender) {
    // The card is wired by hand, because SetInfo writes straight into the label, frame and picture
    // that these fields refer to.
    GameObject* card = GameObject::Create("Member");
    auto* info = card->AddComponent<PlayerInfo>();
    info->playerName = GameObject::Create("Name", card)->AddComponent<engine::Label>();
    info->avatarFrame = GameObject::Create("Frame", card);
    info->avatarPicture = GameObject::Create("Avatar", card)->AddComponent<engine::Image>();

    // The gender is not an argument of SetInfo but comes from the account, so it has to be set
    // before the call.
    account->SetUserGender(1);
    info->SetInfo(101, "Cy", true, true);
    EXPECT_EQ(info->playerId, 101);
    EXPECT_TRUE(info->isHost);
    EXPECT_EQ(info->playerName->text, "Cy");
    EXPECT_TRUE(info->avatarFrame->activeSelf());
    EXPECT_TRUE(info->avatarPicture->gameObject()->activeSelf());
    EXPECT_EQ(info->avatarPicture->sprite, info->girlPicture);

    // Emptied, as the member list clears its cards.
    account->SetUserGender(0);
    info->SetInfo(0, "", false, false);
    EXPECT_EQ(info->playerId, 0);
    EXPECT_FALSE(info->isHost);
    EXPECT_EQ(info->playerName->text, "");
    EXPECT_FALSE(info->avatarFrame->activeSelf());
    EXPECT_FALSE(info->avatarPicture->gameObject()->activeSelf());
    EXPECT_EQ(info->avatarPicture->sprite, info->boyPicture);
}

// ---- walking ----

TEST_F(PlayerTest, WalkInterpolatesInAStraightLineAndLandsExactlyOnTheTargetAfterPointEightSeconds) {
    Stage("stage_01_first_steps.json");  // start (0, 0) facing up
    Completion done;
    // Marks the frame from which the callback's frame number is counted; it is called right before
    // the move, so that done.frame is the length of the move in frames.
    Begin();
    engine::TaskHandle walk = Robot().ForwardMotionAction(true, Track(done));
    EXPECT_TRUE(walk.running());
    // The logical tile changes when the move starts, while the scene position follows over the
    // next 48 frames. Code that reads the tile during a walk gets the destination.
    EXPECT_EQ(Tile(), Vector3(0, 1, 0));  // the tile is taken at once
    EXPECT_EQ(Robot().movementDirection, "up");
    EXPECT_EQ(LastState(Robot().boyAnimator), "boy_walk");
    EXPECT_EQ(Robot().walkingSound->history().size(), 1u);

    // 12 frames are 0.2 s, a quarter of the 0.8 s walk, so the robot is a quarter of a tile along.
    Engine::RunFrames(12);
    ExpectNear(ScenePosition(), SceneOf(0, 0.25f, 0));
    Engine::RunFrames(12);
    ExpectNear(ScenePosition(), SceneOf(0, 0.5f, 0));
    // These bring the total to 48 frames. The robot is exactly on its target, yet the move still
    // counts as running: the callback and the idle state come a frame later.
    Engine::RunFrames(24);  // 0.8 s
    EXPECT_EQ(ScenePosition(), SceneOf(0, 1, 0));
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(LastState(Robot().boyAnimator), "boy_walk");

    Engine::RunFrames(1);  // the first frame after 0.8 s
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.frame, 49);
    EXPECT_EQ(ScenePosition(), SceneOf(0, 1, 0));
    EXPECT_EQ(LastState(Robot().boyAnimator), "boy_idle");
    EXPECT_TRUE(walk.done());
    // Running on shows that the callback fires once and is not repeated by later frames.
    Engine::RunFrames(30);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(RobotLog(), kNoLog);
}

TEST_F(PlayerTest, StepSoundNeedsTheSwitchAndTheStoredSoundSetting) {
    Stage("stage_06_helper_functions.json");  // (0,0) -> (0,1) -> (1,1) ...
    struct Case {
        bool playWalkingSound;
        int useSound;
        size_t plays;
    };
    // One case with both conditions met, then one with each of them missing alone, which shows
    // that neither is enough by itself.
    for (Case c : {Case{true, 1, 1}, Case{false, 1, 0}, Case{true, 0, 0}}) {
        Place(0, 0, 0, kUp);
        // The history grows from case to case, so without clearing it the expected counts of 1 and
        // 0 would include earlier walks.
        Robot().walkingSound->ClearHistory();
        engine::Preferences::SetInt("useSound", c.useSound);
        Completion done;
        Robot().ForwardMotionAction(c.playWalkingSound, Track(done));
        RunUntilDone(done);
        EXPECT_EQ(Tile(), Vector3(0, 1, 0));
        EXPECT_EQ(Robot().walkingSound->history().size(), c.plays) << c.playWalkingSound << " " << c.useSound;
    }
}

TEST_F(PlayerTest, DirectionBlocksTurnAtOnceThenStep) {
    Stage("stage_01_first_steps.json");  // tiles x 0..1, y 0..2
    struct Case {
        const char* movement;
        int yaw;
        Vector3 tile;  // after the move, from (0, 1)
    };
    // Going left from (0, 1) leads to x = -1, off the map: the robot still turns to 270 but stays
    // on its tile. An unknown word such as "sideways" acts like "right" and ends on (1, 1).
    for (Case c : {Case{"up", 0, {0, 2, 0}}, Case{"right", 90, {1, 1, 0}}, Case{"down", 180, {0, 0, 0}},
                   Case{"left", 270, {0, 1, 0}}, Case{"sideways", 90, {1, 1, 0}}}) {
        // Facing down at the start forces a turn in each case but "down", so a direction block
        // that merely stepped ahead would be caught.
        Place(0, 1, 0, kDown);
        Log::Instance().Clear();
        Completion done;
        Robot().DirectionalMovement(c.movement, Track(done));
        EXPECT_EQ(Yaw(), c.yaw) << c.movement;  // before any frame
        RunUntilDone(done);
        EXPECT_EQ(Tile(), c.tile) << c.movement;
        if (std::string(c.movement) == "left") {
            EXPECT_EQ(RobotLog(), std::vector<std::string>{"fall on water"});
        }
    }
}

// ---- blocked moves ----

struct BlockedCase {
    const char* stage;
    // The tile the robot is put on, with its height in z, and its direction code. The height need
    // not belong to a floor tile of the stage.
    int x, y, z, code;
    bool jump;
    // The line that the refused move must write to the robot's log.
    const char* line;
};

// Adds the parameter to the ordinary player fixture, so each blocked case gets a freshly set up
// stage and log.
class BlockedMoveTest : public PlayerTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedMoveTest, WritesItsLineStaysPutAndCompletesAtOnce) {
    const BlockedCase& c = GetParam();
    Stage(c.stage);
    Place(c.x, c.y, c.z, c.code);
    const Vector3 position = ScenePosition();
    const size_t statesBefore = States(Robot().boyAnimator).size();
    Completion done;
    engine::TaskHandle move = c.jump ? Robot().JumpMotionAction(Track(done)) : Robot().ForwardMotionAction(true, Track(done));
    // The callback runs inside the call itself. A caller that starts the next command from it
    // therefore does so before this call has returned, and the handle it gets back is empty.
    EXPECT_EQ(done.calls, 1);  // before any frame
    EXPECT_FALSE(move);
    EXPECT_EQ(RobotLog(), std::vector<std::string>{c.line});
    // 60 frames outlast both a walk (49) and a jump (40), so a move that had started in spite of
    // the refusal would show in the checks below.
    Engine::RunFrames(60);
    EXPECT_EQ(Tile(), Vector3(float(c.x), float(c.y), float(c.z)));
    EXPECT_EQ(ScenePosition(), position);
    EXPECT_EQ(States(Robot().boyAnimator).size(), statesBefore);  // no walk, no jump
    EXPECT_TRUE(Robot().walkingSound->history().empty());
    EXPECT_EQ(done.calls, 1);
}

// A walk needs a tile on the robot's own level and a jump one exactly a level up or down. The
// stairs rise by single steps, so the two-level cases come from the starting height: the tile at x
// = 1 has height 1, which is two above -1 and two below 3. The jump from (3, 0, 3) faces (4, 0,
// 3), a tile on the same level, and is refused for that reason.
INSTANTIATE_TEST_SUITE_P(
    ContentStages, BlockedMoveTest,
    ::testing::Values(
        BlockedCase{"stage_03_up_the_steps.json", 0, 0, 0, kRight, false, "hit the wall"},        // a step up
        BlockedCase{"stage_03_up_the_steps.json", 4, 0, 3, kRight, false, "fall to the ground"},  // a step down
        BlockedCase{"stage_01_first_steps.json", 0, 0, 0, kDown, false, "fall on water"},         // off the map
        BlockedCase{"stage_02_mind_the_crack.json", 2, 0, 0, kUp, false, "fall on water"},        // onto a rock
        BlockedCase{"stage_04_the_secret_switch.json", 0, 2, 0, kUp, false, "fall on water"},     // a closed door
        BlockedCase{"stage_03_up_the_steps.json", 3, 0, 3, kRight, true, "jump in place and die"},
        BlockedCase{"stage_01_first_steps.json", 0, 0, 0, kLeft, true, "fall on water"},
        BlockedCase{"stage_03_up_the_steps.json", 0, 0, -1, kRight, true, "hit the wall"},        // two levels up
        BlockedCase{"stage_03_up_the_steps.json", 0, 0, 3, kRight, true, "fall to the ground"}));  // two levels down

// ---- jumping ----

TEST_F(PlayerTest, JumpsUpAndDownFollowTheArcAndLandExactlyOneLevelAway) {
    Stage("stage_03_up_the_steps.json");  // heights 0 1 2 3 3 2 1 along y = 0, facing right
    // The arc is sin(u * k) * sqrt(2) with u running from 0 to 1. It starts at 0, peaks at 1.414
    // when u = 2/3, and ends at sin(135 degrees) * 1.414 = 1, exactly one level up.
    const float k = 3.0f * engine::kPi / 4.0f;
    const float root2 = std::sqrt(2.0f);
    // The robot is not placed again between the jumps, so each one starts from the landing of the
    // last: heights 0 to 1, 1 to 2 and 2 to 3.
    for (int step = 0; step < 3; ++step) {
        const float h0 = float(step);
        Completion done;
        Begin();
        engine::TaskHandle jump = Robot().JumpMotionAction(Track(done));
        ASSERT_TRUE(jump.running());
        EXPECT_EQ(LastState(Robot().boyAnimator), "boy_jump");
        EXPECT_EQ(Tile(), Vector3(float(step + 1), 0, float(step + 1)));
        float highest = h0;
        // 0.65 s at 60 frames a second is 39 frames, so u = f / 39 is the elapsed share of the
        // jump.
        for (int f = 1; f <= 39; ++f) {  // 0.65 s
            Engine::RunFrames(1);
            const float u = f / 39.0f;
            ExpectNear(ScenePosition(), {h0 + u, h0 + std::sin(u * k) * root2, 0}, 2e-3f);
            highest = std::max(highest, ScenePosition().y);
        }
        // Frame 26 falls exactly on the peak (26 / 39 = 2/3), so the sampled maximum reaches 1.414
        // and clears the bound of 1.4.
        EXPECT_GT(highest, h0 + 1.4f);  // above the higher tile
        EXPECT_EQ(done.calls, 0);
        Engine::RunFrames(1);
        EXPECT_EQ(done.calls, 1);
        EXPECT_EQ(done.frame, 40);
        EXPECT_EQ(ScenePosition(), SceneOf(h0 + 1, 0, h0 + 1));
        EXPECT_EQ(LastState(Robot().boyAnimator), "boy_idle");
    }

    Place(4, 0, 3, kRight);
    for (int step = 0; step < 2; ++step) {
        const float h0 = 3.0f - step;
        const float x0 = 4.0f + step;
        Completion done;
        Robot().JumpMotionAction(Track(done));
        float highest = h0;
        for (int f = 1; f <= 39; ++f) {
            Engine::RunFrames(1);
            const float u = f / 39.0f;
            // Jumping down is the same curve run backwards from the lower level: at u = 0 it gives
            // (h0 - 1) + 1 = h0, and at u = 1 it gives h0 - 1.
            ExpectNear(ScenePosition(), {x0 + u, (h0 - 1) + std::sin((1 - u) * k) * root2, 0}, 2e-3f);
            highest = std::max(highest, ScenePosition().y);
        }
        // The peak lies 1.414 above the landing level, which is 0.414 above the tile the robot
        // leaves. Frame 13 samples it exactly.
        EXPECT_GT(highest, h0 + 0.4f);  // still rises above the tile it leaves
        Engine::RunFrames(1);
        EXPECT_EQ(done.calls, 1);
        EXPECT_EQ(Tile(), Vector3(x0 + 1, 0, h0 - 1));
        EXPECT_EQ(ScenePosition(), SceneOf(x0 + 1, 0, h0 - 1));
    }
}

TEST_F(PlayerTest, JumpDirectionFollowsTheFacing) {
    Stage("stage_08_two_friends.json");  // tiles at x = 0 (height 0) and x = 3 (0, 0, 1 going north)
    Place(3, 1, 0, kUp);
    Completion done;
    Robot().JumpMotionAction(Track(done));
    // After 20 of 39 frames the robot is 0.51 of a tile along, so the scene's z is about 1.51
    // while x stays at 3. The bounds leave some room around that value.
    Engine::RunFrames(20);
    EXPECT_NEAR(ScenePosition().x, 3.0f, 1e-6f);
    EXPECT_GT(ScenePosition().z, 1.4f);
    EXPECT_LT(ScenePosition().z, 1.6f);
    RunUntilDone(done);
    EXPECT_EQ(Tile(), Vector3(3, 2, 1));
    EXPECT_EQ(ScenePosition(), SceneOf(3, 2, 1));
    EXPECT_EQ(Robot().movementDirection, "up");
}

// ---- turning ----

TEST_F(PlayerTest, TurningRightFourTimesFrom270AndLeftFromZero) {
    Stage("stage_01_first_steps.json");
    Place(0, 1, 0, kLeft);
    ASSERT_EQ(Yaw(), 270);
    const char* directions[] = {"up", "right", "down", "left"};
    const int expected[] = {0, 90, 180, 270};
    // Starting from 270, the first right turn crosses the wrap from 360 to 0, which is why the
    // expected list begins with 0 and not with 360.
    for (int i = 0; i < 4; ++i) {
        Completion done;
        Begin();
        engine::TaskHandle turn = Robot().RotatePlayer(CommandActions::RotateRight, Track(done));
        EXPECT_TRUE(turn.running());
        EXPECT_EQ(LastState(Robot().boyAnimator), "boy_turn");
        Engine::RunFrames(24);  // halfway: 45 degrees past the start
        // Halfway is 45 degrees before the target; adding 315 instead of subtracting 45 keeps the
        // number positive. For the first turn (0 + 315) % 360 = 315, midway between 270 and 360.
        const float halfway = float((expected[i] + 315) % 360);
        // Brings the difference of two angles into the range -180 to 180, so that yaws a full
        // circle apart count as equal: a difference of 360 gives 900 mod 360 - 180 = 0.
        EXPECT_NEAR(std::fmod(Robot().CurrentYaw() - halfway + 540.0f, 360.0f) - 180.0f, 0.0f, 0.01f) << i;
        RunUntilDone(done);
        EXPECT_EQ(done.frame, 49);
        EXPECT_EQ(Robot().CurrentYaw(), float(expected[i]));
        // Compared exactly and not within a tolerance, since the turn has to end on its target
        // rotation itself rather than on the last interpolated one.
        EXPECT_EQ(Robot().finalRotation, Robot().playerObject->transform.localRotation);
        EXPECT_EQ(LastState(Robot().boyAnimator), "boy_idle");
        // The direction word is checked after this refresh, which brings it in line with the
        // facing the turn has just reached.
        Robot().GetTemporaryCoorData();
        EXPECT_EQ(Robot().movementDirection, directions[i]);
    }
    EXPECT_EQ(Tile(), Vector3(0, 1, 0));  // turning never moves

    // Turning left from 0 crosses the wrap the other way: the result must read 270, not -90, and
    // the next turn gives 180.
    Place(0, 1, 0, kUp);
    Completion left;
    Robot().RotatePlayer(CommandActions::RotateLeft, Track(left));
    RunUntilDone(left);
    EXPECT_EQ(Robot().CurrentYaw(), 270.0f);
    Completion back;
    Robot().RotatePlayer(CommandActions::RotateLeft, Track(back));
    RunUntilDone(back);
    EXPECT_EQ(Robot().CurrentYaw(), 180.0f);
}

// The facing is compared as an exact float after 40 turns, so rounding errors of single turns must
// not add up.
TEST_F(PlayerTest, ManyTurnsKeepAnExactFacing) {
    Stage("stage_01_first_steps.json");
    Place(0, 1, 0, kUp);
    // Each third turn goes left: 13 of the 40 (3, 6, up to 39), against 27 to the right. The net
    // 14 quarter turns equal 2 after whole circles are dropped, hence 180.
    for (int i = 1; i <= 40; ++i) {
        Completion done;
        Robot().RotatePlayer(i % 3 == 0 ? CommandActions::RotateLeft : CommandActions::RotateRight, Track(done));
        RunUntilDone(done);
    }
    // 27 right and 13 left turns: 14 quarter turns to the right.
    EXPECT_EQ(Robot().CurrentYaw(), 180.0f);
    Completion done;
    // A real step confirms that movement uses the same facing: from (0, 1) facing down, the robot
    // has to arrive on (0, 0).
    Robot().ForwardMotionAction(false, Track(done));
    RunUntilDone(done);
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
}

// ---- the if-tests ----

TEST_F(PlayerTest, IfTestsLookLeftRightAndAheadOnTheRobotsOwnLevel) {
    // stage 7: floor (0,0) (0,1) (0,2) (1,2) (2,2) (2,1) and the goal (2,0); a rock at (1,1).
    Stage("stage_07_around_the_corner.json");
    // Left and right are the robot's own sides and change with its facing. The last flag is
    // negated: true means that the tile ahead cannot be walked on.
    struct Case {
        int x, y, code;
        bool left, right, cannotGoForward;
    };
    // Example: at (2, 1) facing left, the robot's left side is south, the goal (2, 0), and its
    // right side is north, (2, 2), so both are open; ahead lies the rock at (1, 1), so it cannot
    // go forward.
    const Case cases[] = {
        {0, 0, kUp, false, false, false},   {0, 1, kUp, false, false, false},
        {0, 2, kUp, false, true, true},     {0, 2, kRight, false, true, false},
        {2, 2, kRight, false, true, true},  {2, 2, kDown, false, true, false},
        {2, 1, kDown, false, false, false}, {1, 2, kLeft, false, false, false},
        {0, 2, kLeft, true, false, true},   {2, 1, kLeft, true, true, true},
    };
    for (const Case& c : cases) {
        Place(c.x, c.y, 0, c.code);
        SCOPED_TRACE("at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") facing " + std::to_string(Yaw()));
        EXPECT_EQ(Robot().CheckIsLeftOpen(), c.left);
        EXPECT_EQ(Robot().CheckIsRightOpen(), c.right);
        EXPECT_EQ(Robot().CheckIfCannotGoForward(), c.cannotGoForward);
    }
    // Another level is never open, even over a floor tile.
    Place(0, 1, 1, kUp);
    EXPECT_TRUE(Robot().CheckIfCannotGoForward());
    // Facing right at (0, 1), the neighbours on both sides, (0, 2) and (0, 0), are floor tiles one
    // level lower. Both must still report closed, so the height is really compared.
    Place(0, 1, 1, kRight);
    EXPECT_FALSE(Robot().CheckIsLeftOpen());
    EXPECT_FALSE(Robot().CheckIsRightOpen());
}

TEST_F(PlayerTest, GoodCrystalTestIsTrueOnlyInAGoodCrystalsVolume) {
    Stage("stage_07_around_the_corner.json");  // bad crystal at (0, 2), good one at (2, 2)
    // No program is started here, so the volume has to be switched on by hand for the robot to
    // notice crystals.
    EnableVolume();
    Engine::RunFrames(3);
    EXPECT_FALSE(Robot().CheckIfGoodCrystal());

    auto walk = [this] {
        Completion done;
        Robot().ForwardMotionAction(false, Track(done));
        RunUntilDone(done);
        // The callback belongs to the movement, while contacts are reported by the physics steps;
        // the extra frames let entering and leaving take effect before the checks.
        Engine::RunFrames(2);
    };
    walk();
    walk();  // onto the bad crystal
    ASSERT_TRUE(Robot().saveCollectableHit);
    EXPECT_EQ(Robot().saveCollectableHit->name, "badCrystal");
    // The robot does hold a crystal at this point, so the test must look at its kind and not
    // merely at whether there is one.
    EXPECT_FALSE(Robot().CheckIfGoodCrystal());

    Completion turned;
    Robot().RotatePlayer(CommandActions::RotateRight, Track(turned));
    RunUntilDone(turned);
    walk();
    // Leaving the volume has to drop the reference, so that a collect on the empty tile (1, 2)
    // finds nothing to take.
    EXPECT_FALSE(Robot().saveCollectableHit);  // left it behind
    walk();  // onto the good crystal
    ASSERT_TRUE(Robot().saveCollectableHit);
    EXPECT_EQ(Robot().saveCollectableHit->name, "collectable");
    EXPECT_TRUE(Robot().CheckIfGoodCrystal());
}

// ---- crystals ----

TEST_F(PlayerTest, CollectOnAnEmptyTileCompletesAtOnce) {
    Stage("stage_01_first_steps.json");
    EnableVolume();
    Engine::RunFrames(3);
    Completion done;
    engine::TaskHandle collect = Robot().CollectCollectable(Track(done));
    // As with a refused move, the handle is empty and the callback has already run, so a program
    // goes on without waiting for frames.
    EXPECT_FALSE(collect);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(result->totalStars, 0);
    EXPECT_NE(LastState(Robot().boyAnimator), "boy_take");
}

TEST_F(PlayerTest, GoodCrystalIsCountedBeforeItsAnimationAndRemovedAfterOneSecond) {
    Stage("stage_01_first_steps.json");  // a good crystal at (0, 2)
    EnableVolume();
    for (int i = 0; i < 2; ++i) {
        Completion step;
        Robot().ForwardMotionAction(false, Track(step));
        RunUntilDone(step);
    }
    Engine::RunFrames(2);
    ASSERT_TRUE(Robot().CheckIfGoodCrystal());
    // The remembered object is the one that was touched, while the component may sit on it or on
    // an object above it, hence the search through the parents.
    CollectableItem* item = Robot().saveCollectableHit->GetComponentInParent<CollectableItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->crystalAnimator->currentState(), "Crystal_Ready");
    // A Ref turns false once its object is destroyed, which makes the removal testable. The plain
    // item pointer must not be used after that point.
    engine::Ref<GameObject> crystal(item->gameObject());
    Audio().ClearRequests();
    // The result object gets a small energy bar of its own so that the fill and the "1/1" text can
    // be read back.
    GameObject* bar = GameObject::Create("EnergyBar");
    result->energyBar = bar->AddComponent<engine::Image>();
    result->energyBar->SetFillAmount(0);
    result->energyBarPercentageText = GameObject::Create("EnergyBarText", bar)->AddComponent<engine::Label>();

    Completion done;
    Begin();
    engine::TaskHandle collect = Robot().CollectCollectable(Track(done));
    // Collecting counts within the call, before any frame has run, so code that reads totalStars
    // during the animation already sees the new value.
    EXPECT_EQ(result->totalStars, 1);  // counted before anything is shown
    EXPECT_EQ(LastState(Robot().boyAnimator), "boy_take");
    EXPECT_TRUE(collect.running());
    EXPECT_FALSE(item->collectEffect->activeSelf());

    // Stops one frame short of 0.5 s, and the single frame after it reaches the mark. The pair of
    // checks pins the effect to frame 30 and not just to somewhere near it.
    Engine::RunFrames(29);
    EXPECT_FALSE(item->collectEffect->activeSelf());
    EXPECT_FLOAT_EQ(result->energyBar->fillAmount(), 1.0f);  // the only crystal of the stage
    EXPECT_EQ(result->energyBarPercentageText->text, "1/1");
    Engine::RunFrames(1);  // 0.5 s
    EXPECT_TRUE(item->collectEffect->activeSelf());
    EXPECT_TRUE(item->pickUpMessage->activeSelf());
    EXPECT_TRUE(crystal);

    // 30 + 29 = 59 frames: the crystal must still exist one frame before the end of the full
    // second.
    Engine::RunFrames(29);
    EXPECT_EQ(done.calls, 0);
    EXPECT_TRUE(crystal);
    Engine::RunFrames(1);  // 1.0 s
    EXPECT_EQ(done.calls, 1);
    EXPECT_FALSE(crystal);  // removed from the map
    EXPECT_FALSE(Robot().saveCollectableHit);
    EXPECT_EQ(Audio().requests(), std::vector<SFXTypes>{SFXTypes::GetCrystal});
    EXPECT_EQ(TrackerEvents("trigger_game_collect_item", "good_crystal"), 0);
    // The tracker's event comes one frame after the callback and the removal, so a check made
    // right after the callback has to expect 0.
    Engine::RunFrames(1);
    EXPECT_EQ(TrackerEvents("trigger_game_collect_item", "good_crystal"), 1);

    // Nothing left to collect there.
    Completion again;
    // The reference was cleared with the crystal, so a second collect takes the empty-tile path:
    // it completes at once and the count stays at 1.
    Robot().CollectCollectable(Track(again));
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(result->totalStars, 1);
}

TEST_F(PlayerTest, OnlyTheLocalPlayersRobotPlaysTheCrystalSound) {
    Stage("stage_01_first_steps.json");
    EnableVolume();
    // Moves this robot to slot 1 while the account stays at 0, so it becomes another player's
    // robot. Its crystal still counts, but no sound may be requested.
    Robot().SetPlayerValue(1, 101);  // the local player is slot 0
    for (int i = 0; i < 2; ++i) {
        Completion step;
        Robot().ForwardMotionAction(false, Track(step));
        RunUntilDone(step);
    }
    Engine::RunFrames(2);
    Audio().ClearRequests();
    Completion done;
    Robot().CollectCollectable(Track(done));
    RunUntilDone(done);
    EXPECT_EQ(result->totalStars, 1);
    EXPECT_TRUE(Audio().requests().empty());
}

TEST_F(PlayerTest, BadCrystalDuringARunResetsEverything) {
    // Walk over the bad crystal at (0, 2), collect the good one at (2, 2), come back, collect the bad one.
    Stage("stage_07_around_the_corner.json");
    // The two right turns after the first C leave the robot facing left (yaw 270), which takes it
    // back from (2, 2) to (0, 2) for the second C. The final F is there to show that nothing after
    // the bad crystal is carried out.
    SetProgram("F,F,TR,F,F,C,TR,TR,F,F,C,F");
    // Taken before the run, so that the good crystal's old object can be told apart from the one
    // the reset builds.
    engine::Ref<GameObject> goodBefore(map->crystalsParent->children().at(0).get());
    PressRun();
    // This flag reads the other way round from its name: it is false while a program runs and true
    // when none does. The checks after the reset rely on that too.
    ASSERT_FALSE(cm->areCommandsRunning);

    // FramesUntil gives the number of frames it took; the assertion treats zero or less as the
    // condition not having been met in time.
    const int collected = FramesUntil([&] { return result->totalStars == 1; });
    ASSERT_GT(collected, 0);
    EXPECT_EQ(Tile(), Vector3(2, 2, 0));
    const int reachedBad = FramesUntil([&] { return RobotLog().size() == 1; });
    ASSERT_GT(reachedBad, 0);
    EXPECT_EQ(RobotLog(), std::vector<std::string>{"collected bad crystal"});
    EXPECT_EQ(Tile(), Vector3(0, 2, 0));
    EXPECT_EQ(Yaw(), 270);
    CollectableItem* bad = Robot().saveCollectableHit->GetComponentInParent<CollectableItem>();
    engine::Ref<GameObject> badObject(bad->gameObject());
    EXPECT_EQ(LastState(Robot().boyAnimator), "boy_take");

    Engine::RunFrames(15);  // 0.25 s: the message without the effect
    EXPECT_TRUE(bad->pickUpMessage->activeSelf());
    EXPECT_FALSE(bad->collectEffect->activeSelf());
    // 15 + 35 = 50 frames, one short of 0.85 s. The run is still active and the robot still stands
    // on the bad crystal.
    Engine::RunFrames(35);
    EXPECT_FALSE(cm->areCommandsRunning);
    EXPECT_EQ(Tile(), Vector3(0, 2, 0));
    Engine::RunFrames(1);  // 0.85 s: reset
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
    EXPECT_EQ(ScenePosition(), Vector3(0, 0, 0));
    EXPECT_EQ(Yaw(), 0);
    EXPECT_EQ(LastState(Robot().boyAnimator), "boy_idle");
    EXPECT_EQ(result->totalStars, 0);
    EXPECT_FALSE(badObject);  // the objects were built again
    // Both crystals are back, including the good one that had been collected, which matches the
    // star count returning to 0.
    EXPECT_EQ(map->crystalsParent->children().size(), 2u);
    EXPECT_FALSE(goodBefore);
    EXPECT_EQ(TrackerEvents("trigger_game_collect_item", "bad_crystal"), 1);
    EXPECT_EQ(TrackerEvents("trigger_game_collect_item", "good_crystal"), 1);
    EXPECT_TRUE(cm->resultTrials.trialsList.empty());  // no attempt is recorded for it

    // The program did not go on.
    Engine::RunFor(3.0f);
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
}

// ---- the trigger volume ----

TEST_F(PlayerTest, BrokenTileLeftDuringARunIsRefusedAsWaterAfterwards) {
    Stage("stage_02_mind_the_crack.json");  // (0,0) (1,0) (2,0) broken (3,0), facing right
    // Three steps carry the robot across the broken tile (2, 0) to (3, 0). The two left turns face
    // it back, and the last step tries to re-enter the tile it has just left.
    SetProgram("F,F,F,TL,TL,F");
    PressRun();
    const int frames = FramesUntil([&] { return RobotLog().size() == 1; }, 800);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(RobotLog(), std::vector<std::string>{"fall on water"});
    EXPECT_EQ(Tile(), Vector3(3, 0, 0));
    EXPECT_EQ(map->CheckTile(2, 0, 0, Action::Walking), TilePositionAttribute::Water);

    // A reset makes it whole again.
    PressRun();
    // Checked right after the press, before any further frames are run, so the repair belongs to
    // the start of the new run and not to a later step.
    EXPECT_EQ(map->CheckTile(2, 0, 0, Action::Walking), TilePositionAttribute::Walkable);
}

TEST_F(PlayerTest, LeavingABrokenTileWhileNoProgramRunsLeavesItWhole) {
    Stage("stage_02_mind_the_crack.json");
    // The volume is on, so the robot does touch and leave the tile. What is absent compared with
    // the test above is a running program, and the tile stays whole for that reason.
    EnableVolume();
    Place(2, 0, 0, kRight);
    Engine::RunFrames(3);
    Completion done;
    Robot().ForwardMotionAction(false, Track(done));
    RunUntilDone(done);
    Engine::RunFrames(3);
    EXPECT_EQ(map->CheckTile(2, 0, 0, Action::Walking), TilePositionAttribute::Walkable);
}

TEST_F(PlayerTest, SwitchOpensItsDoorAndTheGoalWinsTheStage) {
    Stage("stage_04_the_secret_switch.json");  // switch at (1, 1), door at (0, 3), goal (0, 4)
    auto* stars = GameObject::Create("StarConditionManager")->AddComponent<StarConditionManager>();
    stars->SetStarCondition(map->mapDataInfo.GetConditionJson());  // every win earns 3 stars
    // From (0, 0) the path goes to (0, 1), then the switch at (1, 1), back to (0, 1), then (0, 2),
    // through the door at (0, 3) and onto the goal (0, 4). Each letter turns and steps at once.
    SetProgram("N,E,W,N,N,N");
    FloorSwitchesAndDoor* pair = map->switchesParent->children().at(0)->GetComponent<FloorSwitchesAndDoor>();
    PressRun();
    const int hit = FramesUntil([&] { return !pair->doorAnimator->playedStates().empty(); });
    ASSERT_GT(hit, 0);
    EXPECT_EQ(pair->doorAnimator->playedStates(), std::vector<std::string>{"Door_open"});
    EXPECT_EQ(Tile(), Vector3(1, 1, 0));
    // The door tile becomes enterable as soon as the switch is hit, while the robot is still on
    // (1, 1); the walk back does not have to wait for the animation.
    EXPECT_TRUE(map->PlayerCanEnterTile(0, 3, 0));

    const int won = FramesUntil([&] { return result->isGameEnd; }, 800);
    ASSERT_GT(won, 0);
    EXPECT_TRUE(Robot().isAboveEndPoint);
    EXPECT_EQ(result->playerReachEndPoint, 1);
    EXPECT_EQ(RobotLog(), kNoLog);  // no step was refused
    ASSERT_EQ(cm->resultTrials.trialsList.size(), 1u);  // the winning attempt
    const auto& trial = cm->resultTrials.trialsList[0];
    // The two times can differ by one frame, 16.7 ms, because the attempt is recorded inside the
    // physics step and the clock is read after the frame. Hence the tolerance of 17.
    EXPECT_NEAR(trial.timeSpend, result->GetTimeSpent(), 17);  // recorded in the frame's physics step
    // Times are in milliseconds: six walks of 0.8 s make 4800, and the bound of 4000 leaves some
    // margin.
    EXPECT_GT(trial.timeSpend, 4000);                          // six steps of at least 0.8 s
    EXPECT_EQ(trial.collectablesCollected, 0);
    EXPECT_EQ(trial.starCollected, 3);

    // One frame more than the 30 that make up 0.5 s, so that the delayed end of the game has been
    // carried out.
    Engine::RunFrames(31);  // the game ends 0.5 s later
    EXPECT_EQ(LastState(Robot().boyAnimator), "boy_win");
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_EQ(Tile(), Vector3(0, 4, 0));
    const int spent = result->GetTimeSpent();
    Engine::RunFrames(60);
    EXPECT_EQ(result->GetTimeSpent(), spent);  // the clock has stopped
}

TEST_F(PlayerTest, DoorStaysClosedWithoutItsSwitch) {
    Stage("stage_04_the_secret_switch.json");
    // The first two steps reach (0, 2) in front of the door and the other two are refused. Two log
    // lines show that a refused step does not end the program: the next command is still tried.
    SetProgram("N,N,N,N");
    PressRun();
    ASSERT_GT(FramesUntil([&] { return RobotLog().size() == 2; }, 800), 0);
    EXPECT_EQ(RobotLog(), (std::vector<std::string>{"fall on water", "fall on water"}));
    EXPECT_EQ(Tile(), Vector3(0, 2, 0));
    EXPECT_FALSE(result->isGameEnd);
}

TEST_F(PlayerTest, FireOnlyWritesItsLine) {
    Stage("stage_03_up_the_steps.json");  // a fire at (4, 1, 3)
    // The fire is put on the map by this separate call, so it has to come before the robot walks
    // onto the tile.
    map->CreateFireInMap();
    EnableVolume();
    Place(4, 0, 3, kUp);
    Engine::RunFrames(2);
    Completion done;
    Robot().ForwardMotionAction(false, Track(done));
    RunUntilDone(done);
    Engine::RunFrames(2);
    EXPECT_EQ(RobotLog(), std::vector<std::string>{"death by fire"});
    // The robot stays where it walked to: the fire neither sends it back to the start nor ends the
    // game.
    EXPECT_EQ(Tile(), Vector3(4, 1, 3));
    EXPECT_FALSE(result->isGameEnd);
    EXPECT_EQ(result->totalStars, 0);
}

TEST_F(PlayerTest, MagicBoxOpensWhenTheRobotArrivesAndItsCrystalRestsWhenItLeaves) {
    Stage("stage_05_mystery_boxes.json");  // boxes at (1,0), (3,0), (5,0); start (0,0) facing right
    EnableVolume();
    Engine::RunFrames(3);
    Completion in;
    Robot().ForwardMotionAction(false, Track(in));
    RunUntilDone(in);
    Engine::RunFrames(3);
    CollectableItem* box = nullptr;
    // Boxes are found by their scene position, (x, height, y), so (1, 0, 0) is the box on stage
    // tile (1, 0).
    for (auto& child : map->magicBoxesParent->children())
        if (child->transform.localPosition == Vector3(1, 0, 0)) box = child->GetComponent<CollectableItem>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->crystalBox->activeSelf());
    EXPECT_TRUE(box->crystalObject->activeSelf());
    // Whether a box holds a good or a bad crystal depends on the random filling, so the test
    // checks that its crystal is the one remembered, not which kind it is.
    ASSERT_TRUE(Robot().saveCollectableHit);
    EXPECT_EQ(Robot().saveCollectableHit->GetComponentInParent<CollectableItem>(), box);
    EXPECT_EQ(box->crystalAnimator->currentState(), "Crystal_Ready");

    Completion out;
    Robot().ForwardMotionAction(false, Track(out));
    RunUntilDone(out);
    Engine::RunFrames(3);
    EXPECT_FALSE(Robot().saveCollectableHit);
    // Leaving undoes the crystal's ready state, including its size, but the box itself is not
    // checked for closing again.
    EXPECT_EQ(box->crystalAnimator->currentState(), "Crystal_Normal");
    EXPECT_EQ(box->crystal->transform.localScale, Vector3(3, 3, 3));
}

// ---- speed and stopping ----

struct TimingCase {
    // The animation speed setting, 1 for normal and 2 for fast.
    int speed;
    // One of walk, jump, turn, good or bad; the last two are collects, named by the kind of
    // crystal.
    const char* move;
    int frames;  // frames from the start of the move to its callback
};

class MoveTimingTest : public PlayerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(MoveTimingTest, CallbackComesOnTheFrameTheSpeedGives) {
    const TimingCase& c = GetParam();
    const std::string move = c.move;
    Stage(move == "jump" ? "stage_03_up_the_steps.json" : "stage_07_around_the_corner.json");
    cm->SetAnimationSpeed(c.speed);
    if (move == "good" || move == "bad") {
        EnableVolume();
        // The robot is put straight onto the crystal's tile, so the volume needs a few frames to
        // register the contact before the collect can find it.
        Place(move == "good" ? 2 : 0, 2, 0, kUp);  // the good crystal at (2, 2), the bad one at (0, 2)
        Engine::RunFrames(3);
        ASSERT_TRUE(Robot().saveCollectableHit);
    }
    // A copy of the robot's reference, kept because collecting clears the robot's own; it shows
    // afterwards whether the crystal still exists.
    const engine::Ref<GameObject> crystal = Robot().saveCollectableHit;
    Completion done;
    const float start = Time::time();
    Begin();
    if (move == "walk") Robot().ForwardMotionAction(false, Track(done));
    if (move == "jump") Robot().JumpMotionAction(Track(done));
    if (move == "turn") Robot().RotatePlayer(CommandActions::RotateRight, Track(done));
    if (move == "good" || move == "bad") Robot().CollectCollectable(Track(done));
    RunUntilDone(done);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.frame, c.frames);
    // Time and frame count are checked separately; with 60 frames a second, 49 frames must have
    // taken 0.8167 s.
    EXPECT_NEAR(done.time - start, c.frames / 60.0f, 1e-4f);
    if (move == "bad") {
        EXPECT_FALSE(crystal);  // the stage was reset before the callback
        EXPECT_EQ(map->crystalsParent->children().size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    NormalAndFast, MoveTimingTest,
    ::testing::Values(TimingCase{1, "walk", 49}, TimingCase{2, "walk", 25},  // 0.8 s / 0.4 s, then the first frame after
                      TimingCase{1, "jump", 40}, TimingCase{2, "jump", 20},  // 0.65 s / 0.325 s
                      TimingCase{1, "turn", 49}, TimingCase{2, "turn", 25},
                      TimingCase{1, "good", 60}, TimingCase{2, "good", 33},  // 0.5 + 0.5 s / 0.5 + 0.05 s
                      TimingCase{1, "bad", 51}, TimingCase{2, "bad", 33}));  // 0.25 + 0.6 s / 0.25 + 0.3 s

TEST_F(PlayerTest, WalkAtSpeedTwoIsOnTheTargetAfterPointFourSeconds) {
    Stage("stage_01_first_steps.json");
    cm->SetAnimationSpeed(2);
    Completion done;
    Robot().ForwardMotionAction(false, Track(done));
    // At this speed 12 frames are half of the 0.4 s walk. After 24 the robot is on the target,
    // with the callback still due on the next frame, as at normal speed.
    Engine::RunFrames(12);
    ExpectNear(ScenePosition(), SceneOf(0, 0.5f, 0));
    Engine::RunFrames(12);
    EXPECT_EQ(ScenePosition(), SceneOf(0, 1, 0));
    EXPECT_EQ(done.calls, 0);
}

class StopMidMoveTest : public PlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StopMidMoveTest, NeverCallsBackAndLeavesTheRobotWhereItWas) {
    const std::string m = GetParam();
    Stage(m == "jump" ? "stage_03_up_the_steps.json" : "stage_06_helper_functions.json");
    if (m == "collect") {
        EnableVolume();
        Place(1, 1, 0, kUp);  // a good crystal
        Engine::RunFrames(3);
    }
    Completion done;
    engine::TaskHandle task;
    // Both names start the same walk; they differ in who stops it below, the robot itself or the
    // command manager.
    if (m == "walk" || m == "runner stop") task = Robot().ForwardMotionAction(false, Track(done));
    if (m == "jump") task = Robot().JumpMotionAction(Track(done));
    if (m == "turn") task = Robot().RotatePlayer(CommandActions::RotateRight, Track(done));
    if (m == "collect") task = Robot().CollectCollectable(Track(done));
    ASSERT_TRUE(task.running());
    // 20 frames, a third of a second, fall inside each of these moves: the shortest one, the jump,
    // lasts 39, and a collect shows its effect at frame 30.
    Engine::RunFrames(20);
    const Vector3 where = ScenePosition();
    const float yaw = Robot().CurrentYaw();
    // With false the runner stops without putting the robot back; with true, as one of the
    // lock-step tests uses it, the robot returns to its start facing.
    if (m == "runner stop") cm->StopRunningSimulation(false);
    else Robot().StopLastRoutineActions();
    // A stopped task reports done although its callback has not run, so done() alone does not tell
    // a finished move from a stopped one.
    EXPECT_TRUE(task.done());
    Engine::RunFor(2.0f);
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(ScenePosition(), where);  // left where the animation had brought it
    EXPECT_EQ(Robot().CurrentYaw(), yaw);
    if (m == "collect") {
        EXPECT_TRUE(Robot().saveCollectableHit);  // the crystal stays on the map
        EXPECT_EQ(TrackerEvents("trigger_game_collect_item", "good_crystal"), 0);
    } else {
        // The change to idle belongs to the normal end of a move, so a stopped robot keeps the
        // state of the move it was in.
        EXPECT_NE(LastState(Robot().boyAnimator), "boy_idle");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMove, StopMidMoveTest,
                         ::testing::Values("walk", "jump", "turn", "collect", "runner stop"));

// ---- the lock-step player ----

class LockStepTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The mode is set before the stage is loaded, so that the stage and its robots are set up
        // for collaborative play.
        GameDataCtx::isSinglePlayer = false;
        // Robot 0 walks north from (0, 0) to its goal (0, 3); robot 1 from (3, 0) to (3, 3, 1).
        Stage("stage_08_two_friends.json");
        Engine::RunFrames(3);
    }
};

TEST_F(LockStepTest, RobotsShareTheStartOfEveryRound) {
    const float r = 0.8f;
    // Both robots get the same start time, and round n begins at s + 0.8 * n for each of them.
    // Their moves stay aligned although a jump is shorter than a round and a walk just fills it.
    const float s = Time::time();
    Completion done0, done1;
    Robot(0).PlayCommands(std::vector<CommandActions>{CommandActions::Forward, CommandActions::Forward,
                                                      CommandActions::Forward},
                          s, r, Track(done0));
    // Robot 1 goes from (3, 0) to (3, 1), spends a round on the collect, jumps to (3, 2) one level
    // up and walks on to (3, 3).
    Robot(1).PlayCommands(std::vector<CommandActions>{CommandActions::Forward, CommandActions::Collect,
                                                      CommandActions::Jump, CommandActions::Forward},
                          s, r, Track(done1));
    Begin();
    // Halfway through every round both robots are exactly halfway through their move.
    for (int round = 0; round < 4; ++round) {
        Engine::RunFrames(24);  // to s + r * round + 0.4
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_NEAR(Time::time() - s, r * round + 0.4f, 1e-4f);
        // Robot 0 has three moves, so in the fourth round it rests on y = 3 while robot 1 is still
        // walking.
        const float y0 = round < 3 ? round + 0.5f : 3.0f;
        ExpectNear(ScenePosition(0), SceneOf(0, y0, 0), 1e-4f);
        if (round == 0) ExpectNear(ScenePosition(1), SceneOf(3, 0.5f, 0), 1e-4f);
        if (round == 1) {
            EXPECT_EQ(ScenePosition(1), SceneOf(3, 1, 0));  // Collect does nothing
        }
        if (round == 2) {
            // A jump takes 0.65 s and not the whole round, so 0.4 s into it the share is 0.615 and
            // the height about 1.40, just short of the peak.
            const float arc = std::sin(0.4f / 0.65f * 3.0f * engine::kPi / 4.0f) * std::sqrt(2.0f);
            ExpectNear(ScenePosition(1), {3, arc, 1 + 0.4f / 0.65f}, 1e-3f);
        }
        if (round == 3) ExpectNear(ScenePosition(1), SceneOf(3, 2.5f, 1), 1e-4f);
        Engine::RunFrames(24);  // to the end of the round
        // Every round ends with the robot exactly on a tile: a move cut off by the end of its
        // round is snapped onto its target; after one that ended early (the jump, the collect)
        // the next move starts in the same frame, from where the last one left it.
        EXPECT_EQ(ScenePosition(0), SceneOf(0, std::min(round + 1, 3), 0));
        const Vector3 robot1AtRoundEnd[] = {SceneOf(3, 1, 0), SceneOf(3, 1, 0), SceneOf(3, 2, 1), SceneOf(3, 3, 1)};
        ExpectNear(ScenePosition(1), robot1AtRoundEnd[round], 1e-5f);
    }
    EXPECT_EQ(Tile(0), Vector3(0, 3, 0));
    EXPECT_EQ(Tile(1), Vector3(3, 3, 1));
    Engine::RunFrames(3);
    EXPECT_EQ(done0.calls, 1);
    EXPECT_EQ(done1.calls, 1);
    EXPECT_EQ(LastState(Robot(0).boyAnimator), "boy_idle");
    EXPECT_EQ(LastState(Robot(1).boyAnimator), "boy_idle");
    // Only the local robot's steps are heard.
    EXPECT_EQ(Robot(0).walkingSound->history().size(), 3u);
    EXPECT_TRUE(Robot(1).walkingSound->history().empty());
}

TEST_F(LockStepTest, ARobotOnItsGoalStopsAfterTheCurrentRound) {
    const float s = Time::time();
    Completion done0;
    Robot(0).PlayCommands(std::vector<CommandActions>{CommandActions::Forward, CommandActions::Forward,
                                                      CommandActions::Forward, CommandActions::RotateRight,
                                                      CommandActions::Forward},
                          s, 0.8f, Track(done0));
    Begin();
    // The limit of 600 frames is more than the five rounds would need, so a robot that failed to
    // stop would be caught by the frame count and not by running out of frames.
    const int frames = RunUntilDone(done0, 600);
    EXPECT_EQ(done0.calls, 1);
    EXPECT_TRUE(Robot(0).isAboveEndPoint);
    EXPECT_EQ(result->playerReachEndPoint, 1);
    // One frame before the first move, then three rounds of 48 frames: it stops in the frame
    // after the third round, with two moves left.
    EXPECT_EQ(frames, 1 + 3 * 48);
    Engine::RunFor(2.0f);
    EXPECT_EQ(Tile(0), Vector3(0, 3, 0));
    EXPECT_EQ(Yaw(0), 0);  // the turn never ran
}

TEST_F(LockStepTest, BlockedAndIdleMovesStillTakeTheirRound) {
    const float s = Time::time();
    Completion done;
    // Robot 1 stands at (3, 0): a turn left faces the empty column at x = 2.
    Robot(1).PlayCommands(std::vector<CommandActions>{CommandActions::RotateLeft, CommandActions::Forward,
                                                      CommandActions::Stop, CommandActions::Up,
                                                      CommandActions::RotateRight, CommandActions::Forward},
                          s, 0.8f, Track(done));
    Begin();
    // A turn needs 49 frames for its normal end but a round has 48, so it is cut off here; the
    // exact rotation is what the snap guarantees.
    Engine::RunFrames(48);  // round 0 ends before its turn does: the robot is snapped onto its facing
    EXPECT_EQ(Yaw(1), 270);
    EXPECT_EQ(Robot(1).playerObject->transform.localRotation, Robot(1).finalRotation);
    EXPECT_EQ(RobotLog(), kNoLog);
    // The refused walk writes its line in the first frame of its round, but the next command still
    // waits for the round to end.
    Engine::RunFrames(1);  // round 1: the blocked walk
    EXPECT_EQ(RobotLog(), std::vector<std::string>{"fall on water"});
    // 48 + 1 + 191 = 240 frames, the end of the fifth round. Stop and Up change nothing: had Up
    // turned the robot to 0, the right turn would have left it at 90 instead of 0.
    Engine::RunFrames(191);  // through Stop, Up and the turn right to the end of round 4
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(Tile(1), Vector3(3, 0, 0));
    EXPECT_EQ(Yaw(1), 0);
    RunUntilDone(done);
    EXPECT_EQ(Tile(1), Vector3(3, 1, 0));
    // Six commands take six rounds, 4.8 s, although the refused walk and the idle ones had nothing
    // to play.
    EXPECT_NEAR(done.time - s, 6 * 0.8f, 0.05f);
}

TEST_F(LockStepTest, ASecondRunAfterAResetKeepsTheStartFacing) {
    Completion turned;
    Robot(0).PlayCommands(std::vector<CommandActions>{CommandActions::RotateRight}, Time::time(), 0.8f, Track(turned));
    RunUntilDone(turned);
    ASSERT_EQ(Yaw(0), 90);
    // The reset has to clear the target rotation as well as the visible one; the cut-off walk
    // below would show a leftover.
    cm->StopRunningSimulation(true);  // what the start of the next shared run does
    ASSERT_EQ(Yaw(0), 0);

    Completion walked;
    Robot(0).PlayCommands(std::vector<CommandActions>{CommandActions::Forward}, Time::time(), 0.8f, Track(walked));
    Engine::RunFrames(49);  // the walk is cut off by the end of its round and snapped
    EXPECT_EQ(Yaw(0), 0);
    // Snapping a cut-off move sets the facing along with the position, so a target of 90 kept from
    // the first run would turn the robot here.
    EXPECT_EQ(Robot(0).playerObject->transform.localRotation, engine::Quaternion::Euler(0, 0, 0));
    RunUntilDone(walked);
    EXPECT_EQ(Tile(0), Vector3(0, 1, 0));
    EXPECT_EQ(Yaw(0), 0);
}

TEST_F(LockStepTest, AnAbsentListOnlyIdles) {
    Completion done;
    Begin();
    Robot(0).PlayCommands(std::nullopt, Time::time(), 0.8f, Track(done));
    // Unlike a refused single move, the lock-step player does not call back inside the call, not
    // even with nothing to do; the callback comes with the next frame.
    EXPECT_EQ(done.calls, 0);
    Engine::RunFrames(1);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(LastState(Robot(0).boyAnimator), "boy_idle");

    Completion empty;
    // An empty list behaves like an absent one: one frame, one callback, no movement.
    Robot(0).PlayCommands(std::vector<CommandActions>{}, Time::time(), 0.8f, Track(empty));
    Engine::RunFrames(1);
    EXPECT_EQ(empty.calls, 1);
    EXPECT_EQ(Tile(0), Vector3(0, 0, 0));
}

TEST_F(LockStepTest, StoppingTheLockStepPlayerEndsItsMoveWithoutACallback) {
    Completion done;
    Robot(0).PlayCommands(std::vector<CommandActions>{CommandActions::Forward, CommandActions::Forward}, Time::time(),
                          0.8f, Track(done));
    // 30 frames lie inside the first round, so the stop has to end the current walk and also keep
    // the second command from starting.
    Engine::RunFrames(30);
    Robot(0).StopLastRoutineActions();
    const Vector3 where = ScenePosition(0);
    // Three seconds outlast both rounds (1.6 s), so a player that was still alive would have moved
    // on or called back by then.
    Engine::RunFor(3.0f);
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(ScenePosition(0), where);
}

TEST_F(LockStepTest, LeavingTheGoalCountsTheRobotOff) {
    Completion there;
    Robot(0).PlayCommands(std::vector<CommandActions>{CommandActions::Forward, CommandActions::Forward,
                                                      CommandActions::Forward},
                          Time::time(), 0.8f, Track(there));
    RunUntilDone(there);
    Engine::RunFrames(3);
    ASSERT_TRUE(Robot(0).isAboveEndPoint);
    EXPECT_EQ(result->playerReachEndPoint, 1);
    EXPECT_FALSE(result->isGameEnd);  // one robot of two

    // Still on its goal, the lock-step player does nothing more.
    Completion more;
    // The goal is checked before the first command too, so the list ends after a single frame and
    // the turn is skipped.
    Robot(0).PlayCommands(std::vector<CommandActions>{CommandActions::RotateRight}, Time::time(), 0.8f, Track(more));
    Engine::RunFrames(1);
    EXPECT_EQ(more.calls, 1);
    EXPECT_EQ(Yaw(0), 0);

    // Turning directly is not held back by the goal as the lock-step player is. Two right turns
    // face the robot south, towards the tile it came from.
    for (int i = 0; i < 2; ++i) {
        Completion turn;
        Robot(0).RotatePlayer(CommandActions::RotateRight, Track(turn));
        RunUntilDone(turn);
    }
    Completion back;
    Robot(0).ForwardMotionAction(false, Track(back));
    RunUntilDone(back);
    Engine::RunFrames(3);
    EXPECT_FALSE(Robot(0).isAboveEndPoint);
    // Stepping off takes the robot out of the count again, so a win needs the robots to be on
    // their goals together and not merely to have visited them.
    EXPECT_EQ(result->playerReachEndPoint, 0);
    EXPECT_EQ(Tile(0), Vector3(0, 2, 0));
}

}  // namespace
}  // namespace player_test
