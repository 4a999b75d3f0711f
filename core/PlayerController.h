#pragma once

#include "core/AnimationType.h"
#include "model/CommandTypes.h"
#include "model/TilePositionAttribute.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One robot on the map. It knows its tile and facing, carries out the single commands the
// runner hands it as timed animations, answers the if-tests, and reacts to what its trigger
// volume meets: crystals, magic boxes, switches, broken tiles, fires and its goal.
//
// The robot's object stands at the scene position (x, z, y) of its tile and carries the
// trigger volume; the body (playerObject) is the part that turns. Facing is the body's yaw:
// 0 faces +y ("up"), 90 +x ("right"), 180 -y ("down"), 270 -x ("left").
//
// Every move takes a completion callback (may be empty) and a start time: -1 means now; a
// value of 0 or more is the moment the move's animation started, so that robots started by
// one lock-step round stay in step. Durations are divided by the speed setting. A move that
// starts an animation returns its task; a blocked move returns an empty handle and has called
// its callback already.
class PlayerController : public Quorvane::LogableMonoBahaviour {
public:
    using Callback = std::function<void()>;

    static constexpr float kWalkDuration = 0.8f;     // seconds at speed 1
    static constexpr float kJumpDuration = 0.65f;
    static constexpr float kTurnDuration = 0.8f;
    static constexpr float kWalkPlaybackFactor = 1.275f;
    static constexpr float kJumpArcAngle = 3.0f * engine::kPi / 4.0f;

    int playerNum = 0;  // the robot's slot, 0..3
    int playerId = 0;   // account id of the player who owns it (collaboration)
    int tileX = 0, tileY = 0, tileZ = 0;
    int tempCoordinateX = 0, tempCoordinateY = 0, tempCoordinateZ = 0;  // the tile a pending move aims at
    int initTileX = 0, initTileY = 0, initTileZ = 0;
    int initRotation = 0;  // start yaw, degrees
    engine::Vector3 initialPosition;  // scene position at the start of the current move
    engine::Quaternion initialRotation, finalRotation;  // body rotation at the start and end of the current turn
    std::string movementDirection;    // "up", "down", "left" or "right"
    engine::Ref<engine::GameObject> saveCollectableHit;  // the crystal volume the robot stands in
    bool isAboveEndPoint = false;  // the robot stands in a goal's volume on its own tile
    float jumpMagnitude = 1.4142135f;

    // Scene content. When no body is given, the robot's own object turns.
    engine::Ref<engine::GameObject> playerObject;
    engine::Ref<engine::GameObject> headArrow;
    engine::Ref<engine::Animator> boyAnimator, girlAnimator, spaceSuitAnimator;
    engine::Ref<engine::AudioSource> walkingSound;
    engine::Ref<engine::Collider> playerCollider;  // the trigger volume; the robot's own one when unset

    void Awake() override;

    void SaveInitPosition(engine::Vector4 p);
    void InitPlayerPosition();
    void SetPlayerPosition(float x, float y, float z, engine::Quaternion rotation);
    void SetPlayerValue(int playerNum, int playerId);
    void EnableArrowForCollaborationMode();
    void StopLastRoutineActions();

    void PlayAnimation(AnimationType type);
    void PlayAnimationByIdx(int index) { PlayAnimation(static_cast<AnimationType>(index)); }

    void GetTemporaryCoorData();
    engine::TaskHandle DirectionalMovement(const std::string& movement, Callback callback);
    engine::TaskHandle ForwardMotionAction(bool playWalkingSound, Callback callback, float syncStartAnimTime = -1);
    engine::TaskHandle JumpMotionAction(Callback callback, float syncStartAnimTime = -1);
    engine::TaskHandle RotatePlayer(CommandActions direction, Callback callback, float syncStartAnimTime = -1);
    engine::TaskHandle CollectCollectable(Callback callback);

    bool CheckIfGoodCrystal() const;
    bool CheckIsLeftOpen() const;
    bool CheckIsRightOpen() const;
    bool CheckIfCannotGoForward() const;

    // The lock-step player of collaborative runs: move i starts at startingTime + eachRoundTime x i.
    // An absent list only idles.
    engine::TaskHandle PlayCommands(std::optional<std::vector<CommandActions>> moves, float startingTime,
                                    float eachRoundTime, Callback callback);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The body's yaw in [0, 360).
    float CurrentYaw() const;
    // Whether this is the local player's robot.
    bool IsLocalPlayer() const;

private:
    engine::GameObject* Body() const;
    static float AnimationSpeed();
    float AnimationStart(float syncStartAnimTime) const;
    void SavePositionAndJump(Callback& callback, float syncStartAnimTime, engine::TaskHandle& handle);
    void ForwardOffset(int& dx, int& dy) const;
    void PlayStepSound();
    // Shows the child that a move was refused (the run itself is not changed).
    void TellBlocked(TilePositionAttribute answer, bool jumping) const;
    // Whether the goal that owns this volume stands on the tile the robot's move ends on.
    bool IsOnTileOf(const engine::GameObject& goalVolume) const;
    void EnterGoal(engine::GameObject& volume);
    void LeaveGoal(const engine::GameObject& volume);

    // The goal volume the robot is counted on. While the robot walks from one goal or crystal
    // to the next it is in both volumes for a moment, the next one entered before the last
    // one is left: a leave only ends what that same volume began.
    engine::Ref<engine::GameObject> standingGoal_;

    engine::Task WalkTask(engine::Vector3 from, engine::Vector3 to, float start, float duration, Callback callback);
    engine::Task JumpTask(engine::Vector3 from, engine::Vector3 to, bool up, std::string direction, float start,
                          float duration, Callback callback);
    engine::Task TurnTask(engine::Quaternion from, engine::Quaternion to, float start, float duration,
                          Callback callback);
    engine::Task CollectGoodCrystalTask(engine::Ref<engine::GameObject> crystal, Callback callback);
    engine::Task CollectBadCrystalTask(engine::Ref<engine::GameObject> crystal, Callback callback);
    engine::Task PlayCommandsTask(std::optional<std::vector<CommandActions>> moves, float startingTime,
                                  float eachRoundTime, Callback callback);
};
