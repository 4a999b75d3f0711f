/*
 * Moves one robot over the tile grid. A move asks the map about the tile ahead, takes over the new
 * tile at once and starts a coroutine that carries the object there by the clock and then runs the
 * callback; a blocked move runs it immediately. PlayCommandsTask plays the same moves in fixed
 * time slots and snaps the robot to its tile when one overruns. The trigger handlers keep the
 * crystal and goal state that collecting, goal counting and the lock-step loop read.
 */
#include "core/PlayerController.h"

#include "core/BrokenTile.h"
#include "core/CollectableItem.h"
#include "core/EndFlag.h"
#include "core/FloorSwitchesAndDoor.h"
#include "core/RunFeedback.h"
#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "shell/AudioManager.h"
#include "telemetry/PLLogManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

using engine::GameObject;
using engine::NextFrame;
using engine::Quaternion;
using engine::Task;
using engine::TaskHandle;
using engine::Time;
using engine::Vector3;
using engine::WaitForSeconds;

namespace {

// The clock is read as float seconds; a frame that lands on the end of a move within this
// margin still counts as inside it.
constexpr float kTimeTolerance = 1e-4f;

// How far a move of this duration has come, 0..1; a frame within the margin of the end is at the end.
float Progress(float elapsed, float duration) {
    // Tested before the division, so a duration of zero counts as finished. For a one second move,
    // an elapsed time of 0.99995 already gives 1.
    if (elapsed >= duration - kTimeTolerance) return 1.0f;
    return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

void Call(const PlayerController::Callback& callback) {
    if (callback) callback();
}

// A part of the name is enough, so "collectable (1)" matches "collectable".
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const char* StateName(AnimationType type) {
    switch (type) {
        case AnimationType::Idle: return "idle";
        case AnimationType::Walk: return "walk";
        case AnimationType::Jump: return "jump";
        case AnimationType::Turn: return "turn";
        case AnimationType::Take: return "take";
        case AnimationType::Win: return "win";
        case AnimationType::Lose: return "lose";
    }
    return "idle";
}

// Codes outside 2 to 4, including 1, face 0 degrees.
int YawForDirectionCode(int code) {
    switch (code) {
        case 2: return 180;
        case 3: return 270;
        case 4: return 90;
        default: return 0;
    }
}

// A tile's z is its height, which is y in the scene: tile (3, 5, 1) stands at (3, 1, 5).
Vector3 TileScenePosition(int x, int y, int z) {
    return {static_cast<float>(x), static_cast<float>(z), static_cast<float>(y)};
}

// The trigger volume is a child, so the item is looked for among its parents. Null is accepted,
// which lets the collect tasks pass a crystal that has gone.
CollectableItem* CrystalOf(GameObject* volume) {
    return volume ? volume->GetComponentInParent<CollectableItem>() : nullptr;
}

void RecordCollectEvent(const char* itemType) {
    if (auto* events = engine::Singleton<PLLogManager>::Instance())
        events->LogEvent("trigger_game_collect_item", "item_type", itemType);
}

}  // namespace

void PlayerController::Awake() {
    if (!playerCollider) playerCollider = GetComponent<engine::Collider>();
}

// The facing is kept on this object, while the position is kept on the robot's own transform.
// Without a playerObject both are the same.
GameObject* PlayerController::Body() const {
    GameObject* body = playerObject.get();
    return body ? body : gameObject();
}

// Kept above zero, because the move durations are divided by it.
float PlayerController::AnimationSpeed() {
    int speed = CommandManager::instance ? CommandManager::instance->GetAnimationSpeed() : 1;
    return speed > 0 ? static_cast<float>(speed) : 1.0f;
}

// A negative value means from now on. The lock-step loop passes its round's start, so a move that
// begins on a late frame joins partway and still ends on time.
float PlayerController::AnimationStart(float syncStartAnimTime) const {
    return syncStartAnimTime >= 0 ? syncStartAnimTime : Time::time();
}

// Without an account manager the robot with number 0 is the local one.
bool PlayerController::IsLocalPlayer() const {
    auto* account = engine::Singleton<AccountManager>::Instance();
    return playerNum == (account ? account->PlayerNumber() : 0);
}

// ---- placement ----

void PlayerController::SaveInitPosition(engine::Vector4 p) {
    initTileX = static_cast<int>(p.x);
    initTileY = static_cast<int>(p.y);
    initTileZ = static_cast<int>(p.z);
    // The fourth component is a direction code, not an angle: (2, 3, 1, 4) is tile x 2, y 3,
    // height 1, facing 90 degrees.
    initRotation = YawForDirectionCode(static_cast<int>(p.w));
    initialRotation = finalRotation = Quaternion::Euler(0, static_cast<float>(initRotation), 0);
    InitPlayerPosition();
}

void PlayerController::InitPlayerPosition() {
    isAboveEndPoint = false;
    // With no goal remembered, a late exit from the old goal's volume is ignored by LeaveGoal.
    standingGoal_ = nullptr;
    tileX = initTileX;
    tileY = initTileY;
    tileZ = initTileZ;
    // The turn of an earlier run must not come back when a lock-step round snaps the robot.
    initialRotation = finalRotation = Quaternion::Euler(0, static_cast<float>(initRotation), 0);
    SetPlayerPosition(static_cast<float>(tileX), static_cast<float>(tileY), static_cast<float>(tileZ),
                      finalRotation);
    PlayAnimation(AnimationType::Idle);
}

// Takes tile coordinates, height last, and writes the position to the robot but the rotation to
// the body.
void PlayerController::SetPlayerPosition(float x, float y, float z, Quaternion rotation) {
    transform().localPosition = Vector3(x, z, y);
    Body()->transform.localRotation = rotation;
}

void PlayerController::SetPlayerValue(int num, int id) {
    playerNum = num;
    playerId = id;
}

void PlayerController::EnableArrowForCollaborationMode() {
    // In single play the arrow is left as it is.
    if (GameDataCtx::isSinglePlayer || !headArrow) return;
    headArrow->SetActive(IsLocalPlayer());
}

// A move stopped midway does not reach its callback. The object stays where the last frame left
// it, though the tile fields already hold the destination.
void PlayerController::StopLastRoutineActions() { StopAllCoroutines(); }

// ---- animation ----

void PlayerController::PlayAnimation(AnimationType type) {
    auto* account = engine::Singleton<AccountManager>::Instance();
    // Without an account the boy's figure and states are used.
    bool boy = !account || account->UserGender() == 0;
    std::string state = std::string(boy ? "boy_" : "girl_") + StateName(type);
    float speed = AnimationSpeed() * (type == AnimationType::Walk ? kWalkPlaybackFactor : 1.0f);
    // The space suit plays the same state at the same speed as the chosen figure, so the two stay
    // in step.
    for (engine::Animator* animator : {boy ? boyAnimator.get() : girlAnimator.get(), spaceSuitAnimator.get()}) {
        if (!animator) continue;
        animator->speed = speed;
        animator->Play(state);
    }
}

void PlayerController::TellBlocked(TilePositionAttribute answer, bool jumping) const {
    // Collaborative play and other players' robots give no feedback about a blocked move.
    if (IsLocalPlayer() && GameDataCtx::isSinglePlayer && RunFeedback::instance)
        RunFeedback::instance->MoveBlocked(*this, answer, jumping);
}

void PlayerController::PlayStepSound() {
    if (walkingSound) walkingSound->Play();
}

// ---- facing ----

float PlayerController::CurrentYaw() const {
    // Read to a thousandth of a degree, so that the rounding of the stored rotation never
    // carries a facing across 0 / 360 or into the next quarter.
    float yaw = std::round(Body()->transform.localEulerAngles().y * 1000.0f) / 1000.0f;
    // Rounding can lift 359.9996 to 360, which ForwardOffset would take for left instead of up.
    if (yaw >= 360.0f) yaw -= 360.0f;
    return yaw;
}

void PlayerController::ForwardOffset(int& dx, int& dy) const {
    // Dropping the fraction leaves no gaps between the whole-degree ranges: 44.9 becomes 44 and is
    // up, 45 is right, 135 is down and 225 is left.
    int angle = static_cast<int>(CurrentYaw());
    dx = dy = 0;
    if (angle >= -45 && angle <= 44) dy = 1;
    else if (angle >= 45 && angle <= 134) dx = 1;
    else if (angle >= 135 && angle <= 224) dy = -1;
    else dx = -1;
}

// Fills the tempCoordinate fields with the tile ahead at the present height. The moves test these
// before they touch the robot's own tile; a jump corrects the height afterwards.
void PlayerController::GetTemporaryCoorData() {
    int dx, dy;
    ForwardOffset(dx, dy);
    tempCoordinateX = tileX + dx;
    tempCoordinateY = tileY + dy;
    tempCoordinateZ = tileZ;
    movementDirection = dy > 0 ? "up" : dx > 0 ? "right" : dy < 0 ? "down" : "left";
}

// ---- moves ----

TaskHandle PlayerController::DirectionalMovement(const std::string& movement, Callback callback) {
    // A word other than "up", "down" or "left" faces right.
    float yaw = movement == "up" ? 0.0f : movement == "down" ? 180.0f : movement == "left" ? 270.0f : 90.0f;
    Vector3 euler = Body()->transform.localEulerAngles();
    // The facing is set at once, without a turn, because ForwardMotionAction reads it to find the
    // tile ahead.
    Body()->transform.localRotation = Quaternion::Euler(euler.x, yaw, euler.z);
    return ForwardMotionAction(true, std::move(callback), -1);
}

TaskHandle PlayerController::ForwardMotionAction(bool playWalkingSound, Callback callback, float syncStartAnimTime) {
    GetTemporaryCoorData();
    auto* map = StageMapManager::instance;
    // Without a map the answer is Water, so the move is blocked.
    TilePositionAttribute answer = map ? map->CheckTile(tempCoordinateX, tempCoordinateY, tempCoordinateZ, Action::Walking)
                                       : TilePositionAttribute::Water;
    // A blocked move changes neither tile nor position. Its callback has already run when the
    // empty handle is returned, so a caller must not wait on the handle for it.
    if (answer != TilePositionAttribute::Walkable) {
        if (answer == TilePositionAttribute::Wall) QVLOG_Normal("hit the wall", Log::Category::General);
        else if (answer == TilePositionAttribute::Water) QVLOG_Normal("fall on water", Log::Category::General);
        else QVLOG_Normal("fall to the ground", Log::Category::General);
        TellBlocked(answer, false);
        Call(callback);
        return {};
    }
    // The tile changes before the motion starts. IsOnTileOf and the lock-step snap depend on it
    // being the destination during the walk.
    tileX = tempCoordinateX;
    tileY = tempCoordinateY;
    initialPosition = transform().localPosition;
    float start = AnimationStart(syncStartAnimTime);
    if (playWalkingSound && engine::Preferences::GetInt("useSound", 1) == 1) PlayStepSound();
    PlayAnimation(AnimationType::Walk);
    // The duration shrinks with the speed: at speed 2 the walk takes half of kWalkDuration.
    return StartCoroutine(WalkTask(initialPosition, TileScenePosition(tileX, tileY, tileZ), start,
                                   kWalkDuration / AnimationSpeed(), std::move(callback)));
}

Task PlayerController::WalkTask(Vector3 from, Vector3 to, float start, float duration, Callback callback) {
    for (;;) {
        // The position comes from the time since start, not from steps added up, so the frame rate
        // does not change the length of the walk.
        float elapsed = Time::time() - start;
        if (elapsed > duration + kTimeTolerance) break;
        const float t = Progress(elapsed, duration);
        transform().localPosition = t >= 1.0f ? to : Vector3::Lerp(from, to, t);
        co_await NextFrame();
    }
    // A slow frame can step right over the end, so the destination is set again after the loop.
    transform().localPosition = to;
    // Idle comes before the callback. The other way round, it would replace the animation of a
    // move the callback starts.
    PlayAnimation(AnimationType::Idle);
    Call(callback);
}

TaskHandle PlayerController::JumpMotionAction(Callback callback, float syncStartAnimTime) {
    GetTemporaryCoorData();
    auto* map = StageMapManager::instance;
    TilePositionAttribute answer = map ? map->CheckTile(tempCoordinateX, tempCoordinateY, tempCoordinateZ, Action::Jumping)
                                       : TilePositionAttribute::Water;
    switch (answer) {
        case TilePositionAttribute::Walkable: {
            // Walkable can only have come from the map, so map is not null here. The flag is read
            // after CheckTile and chooses one level up or down: from height 1 to 2 or to 0.
            tempCoordinateZ = tileZ + (map->isItJumpUp ? 1 : -1);
            TaskHandle handle;
            SavePositionAndJump(callback, syncStartAnimTime, handle);
            return handle;
        }
        case TilePositionAttribute::Water: QVLOG_Normal("fall on water", Log::Category::General); break;
        case TilePositionAttribute::Wall: QVLOG_Normal("hit the wall", Log::Category::General); break;
        case TilePositionAttribute::Fall: QVLOG_Normal("fall to the ground", Log::Category::General); break;
        case TilePositionAttribute::JumpInPlaceAndDie:
            QVLOG_Normal("jump in place and die", Log::Category::General);
            break;
    }
    // The answers that block a jump meet here: the robot stays on its tile, and the callback runs
    // before the return.
    TellBlocked(answer, true);
    Call(callback);
    return {};
}

// Expects the tempCoordinate fields to hold the landing tile, height included. The callback is
// moved into the task, so the caller's copy must not be used afterwards.
void PlayerController::SavePositionAndJump(Callback& callback, float syncStartAnimTime, TaskHandle& handle) {
    // Worked out before tileZ is overwritten; afterwards the two heights would be equal.
    bool up = tempCoordinateZ > tileZ;
    tileX = tempCoordinateX;
    tileY = tempCoordinateY;
    tileZ = tempCoordinateZ;
    initialPosition = transform().localPosition;
    float start = AnimationStart(syncStartAnimTime);
    PlayAnimation(AnimationType::Jump);
    handle = StartCoroutine(JumpTask(initialPosition, TileScenePosition(tileX, tileY, tileZ), up, movementDirection,
                                     start, kJumpDuration / AnimationSpeed(), std::move(callback)));
}

Task PlayerController::JumpTask(Vector3 from, Vector3 to, bool up, std::string direction, float start, float duration,
                                Callback callback) {
    // One unit across the ground; the height is set apart from it in the loop.
    Vector3 step = direction == "up" ? Vector3(0, 0, 1)
                   : direction == "down" ? Vector3(0, 0, -1)
                   : direction == "left" ? Vector3(-1, 0, 0)
                                         : Vector3(1, 0, 0);
    const float h0 = from.y;
    for (;;) {
        float elapsed = Time::time() - start;
        if (elapsed > duration + kTimeTolerance) break;
        float u = Progress(elapsed, duration);
        Vector3 p = from + step * u;
        // Upwards the arc starts at h0, where the sine is 0. Downwards the same arc runs backwards
        // from a floor one unit lower, so at u = 1 the height is h0 - 1.
        p.y = up ? h0 + std::sin(u * kJumpArcAngle) * jumpMagnitude
                 : (h0 - 1.0f) + std::sin((1.0f - u) * kJumpArcAngle) * jumpMagnitude;
        transform().localPosition = p;
        co_await NextFrame();
    }
    // Sets the exact landing place, whatever height the arc ends at.
    transform().localPosition = to;
    PlayAnimation(AnimationType::Idle);
    Call(callback);
}

TaskHandle PlayerController::RotatePlayer(CommandActions direction, Callback callback, float syncStartAnimTime) {
    float a = CurrentYaw();
    // Keeps the result within one turn: left from 0 goes through 360 to 270, and right from 270
    // reaches 360 and becomes 0. A direction other than RotateLeft turns right.
    if (direction == CommandActions::RotateLeft) {
        if (a <= 0) a += 360.0f;
        a -= 90.0f;
    } else {
        a += 90.0f;
        if (a >= 360.0f) a -= 360.0f;
    }
    engine::Transform& body = Body()->transform;
    initialRotation = body.localRotation;
    Vector3 euler = body.localEulerAngles();
    // Stored in the field as well as passed on, because PlayCommandsTask snaps to finalRotation
    // when a turn overruns its round.
    finalRotation = Quaternion::Euler(euler.x, a, euler.z);
    float start = AnimationStart(syncStartAnimTime);
    PlayAnimation(AnimationType::Turn);
    return StartCoroutine(TurnTask(initialRotation, finalRotation, start, kTurnDuration / AnimationSpeed(),
                                   std::move(callback)));
}

Task PlayerController::TurnTask(Quaternion from, Quaternion to, float start, float duration, Callback callback) {
    for (;;) {
        float elapsed = Time::time() - start;
        if (elapsed > duration + kTimeTolerance) break;
        const float t = Progress(elapsed, duration);
        // Only the body turns; the robot's position and tile stay as they are.
        Body()->transform.localRotation = t >= 1.0f ? to : Quaternion::Slerp(from, to, t);
        co_await NextFrame();
    }
    Body()->transform.localRotation = to;
    PlayAnimation(AnimationType::Idle);
    Call(callback);
}

// ---- crystals ----

bool PlayerController::CheckIfGoodCrystal() const {
    // The kind of crystal is told by the volume's name alone; with no crystal saved the answer is
    // false.
    GameObject* hit = saveCollectableHit.get();
    return hit && Contains(hit->name, "collectable");
}

TaskHandle PlayerController::CollectCollectable(Callback callback) {
    GameObject* hit = saveCollectableHit.get();
    // Collecting where no crystal was entered is no error: the callback runs at once and the
    // command ends.
    if (!hit) {
        Call(callback);
        return {};
    }
    if (Contains(hit->name, "collectable")) {
        // Counted as the taking starts, so the star does not wait for the animation.
        if (StageResult::instance) StageResult::instance->AddStarCollect();
        PlayAnimation(AnimationType::Take);
        return StartCoroutine(CollectGoodCrystalTask(hit, std::move(callback)));
    }
    QVLOG_Normal("collected bad crystal", Log::Category::General);
    PlayAnimation(AnimationType::Take);
    return StartCoroutine(CollectBadCrystalTask(hit, std::move(callback)));
}

// Holds the crystal by Ref and looks it up again after each wait, since it may be destroyed in
// between.
Task PlayerController::CollectGoodCrystalTask(engine::Ref<GameObject> crystal, Callback callback) {
    co_await WaitForSeconds(0.5f);
    if (auto* item = CrystalOf(crystal.get())) item->CollectCrystal(true);
    // The wait has two lengths rather than being divided by the speed. The speed comes from an
    // integer, so comparing with 2.0 is exact.
    co_await WaitForSeconds(AnimationSpeed() == 2.0f ? 0.05f : 0.5f);
    // Destroys the item's own object, not just the trigger volume that was touched.
    if (auto* item = CrystalOf(crystal.get())) GameObject::Destroy(item->gameObject());
    if (IsLocalPlayer())
        if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayGetCrystalSound();
    Call(callback);
    co_await NextFrame();
    RecordCollectEvent("good_crystal");
}

// Shows the message without the effect, then stops the running program. No star is added, and the
// crystal is not destroyed here.
Task PlayerController::CollectBadCrystalTask(engine::Ref<GameObject> crystal, Callback callback) {
    co_await WaitForSeconds(0.25f);
    if (auto* item = CrystalOf(crystal.get())) item->CollectCrystal(false);
    co_await WaitForSeconds(AnimationSpeed() == 2.0f ? 0.3f : 0.6f);
    // The reset ends this robot's tasks too; this one still finishes its step.
    if (CommandManager::instance) CommandManager::instance->StopRunningSimulation(true);
    if (IsLocalPlayer() && GameDataCtx::isSinglePlayer && RunFeedback::instance) RunFeedback::instance->BadCrystalTaken();
    Call(callback);
    RecordCollectEvent("bad_crystal");
}

// ---- if-tests ----

bool PlayerController::CheckIsLeftOpen() const {
    int dx, dy;
    ForwardOffset(dx, dy);
    auto* map = StageMapManager::instance;
    // A quarter turn left of (dx, dy) is (-dy, dx): facing up, (0, 1), it is (-1, 0). Without a
    // map the side counts as closed.
    return map && map->PlayerCanEnterTile(tileX - dy, tileY + dx, tileZ);
}

bool PlayerController::CheckIsRightOpen() const {
    int dx, dy;
    ForwardOffset(dx, dy);
    auto* map = StageMapManager::instance;
    // A quarter turn right is (dy, -dx): facing up, (0, 1), it is (1, 0).
    return map && map->PlayerCanEnterTile(tileX + dy, tileY - dx, tileZ);
}

bool PlayerController::CheckIfCannotGoForward() const {
    int dx, dy;
    ForwardOffset(dx, dy);
    auto* map = StageMapManager::instance;
    // Negated as a whole, so a missing map counts as not being able to go forward.
    return !(map && map->PlayerCanEnterTile(tileX + dx, tileY + dy, tileZ));
}

// ---- trigger volume ----

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    GameObject* volume = other.gameObject();
    if (!volume) return;
    // The name is copied and the volume held by Ref, because a handler below may do away with the
    // object; keep is tested again before each use.
    const std::string name = volume->name;
    engine::Ref<GameObject> keep(volume);
    // The goal needs the exact name, while the other volumes match on a part of theirs.
    if (name == EndFlag::kVolumeName) EnterGoal(*volume);
    if (Contains(name, "Fire")) QVLOG_Normal("death by fire", Log::Category::General);
    if (Contains(name, "Switch") && keep)
        if (auto* pair = keep->GetComponentInParent<FloorSwitchesAndDoor>()) pair->SwitchHit();
    if ((Contains(name, "collectable") || Contains(name, "badCrystal")) && keep) {
        // Remembered for the collect command, which may come later or not at all.
        saveCollectableHit = keep.get();
        if (auto* item = CrystalOf(keep.get())) item->PlayCrystalReady();
    }
    if (Contains(name, "magicBox") && keep)
        if (auto* item = CrystalOf(keep.get())) item->OpenMagicBox();
}

void PlayerController::OnTriggerExit(engine::Collider& other) {
    GameObject* volume = other.gameObject();
    if (!volume) return;
    const std::string name = volume->name;
    engine::Ref<GameObject> keep(volume);
    if (name == EndFlag::kVolumeName) LeaveGoal(*volume);
    // The floor breaks as the robot leaves it, not when it steps on.
    if (Contains(name, "BrokenFloor") && keep)
        if (auto* tile = keep->GetComponentInParent<BrokenTile>()) tile->BreakFloor();
    if ((Contains(name, "collectable") || Contains(name, "badCrystal")) && keep) {
        if (auto* item = CrystalOf(keep.get())) item->ChangeBallToCrystal();
        // Walking from one crystal onto the next, the robot is already in the next one.
        if (saveCollectableHit.get() == keep.get()) saveCollectableHit = nullptr;
    }
}

bool PlayerController::IsOnTileOf(const GameObject& goalVolume) const {
    const GameObject* goal = &goalVolume;
    // Measures from the flag itself, since its trigger volume may sit off the tile's centre.
    if (auto* flag = goalVolume.GetComponentInParent<EndFlag>()) goal = flag->gameObject();
    Vector3 at = goal->transform.position();
    // Tile coordinates belong to the space of the robot's parent, so the goal's world position is
    // brought into it first.
    if (const engine::Transform* parent = transform().parent()) at = parent->InverseTransformPoint(at);
    // The robot's tile is where its current move ends; its object stands at (x, z, y) of it.
    return std::fabs(at.x - static_cast<float>(tileX)) < 0.5f && std::fabs(at.y - static_cast<float>(tileZ)) < 0.5f &&
           std::fabs(at.z - static_cast<float>(tileY)) < 0.5f;
}

void PlayerController::EnterGoal(GameObject& volume) {
    // A jump's arc may pass through a goal it does not land on: only the goal of the tile the
    // move ends on counts.
    if (!IsOnTileOf(volume)) return;
    // Asks for both, because the Ref turns null if the goal remembered there is destroyed.
    const bool counted = isAboveEndPoint && standingGoal_;
    standingGoal_ = &volume;
    isAboveEndPoint = true;
    if (counted) return;  // from one goal straight onto the next: still one robot on a goal
    if (StageResult::instance) StageResult::instance->EndPointReached();
}

void PlayerController::LeaveGoal(const GameObject& volume) {
    // When the next goal was entered before this one was left, standingGoal_ already names the new
    // one, and this exit must not lower the count.
    if (standingGoal_.get() != &volume) return;
    standingGoal_ = nullptr;
    isAboveEndPoint = false;
    if (StageResult::instance) StageResult::instance->EndPointLeave();
}

// ---- lock-step player ----

TaskHandle PlayerController::PlayCommands(std::optional<std::vector<CommandActions>> moves, float startingTime,
                                          float eachRoundTime, Callback callback) {
    return StartCoroutine(PlayCommandsTask(std::move(moves), startingTime, eachRoundTime, std::move(callback)));
}

Task PlayerController::PlayCommandsTask(std::optional<std::vector<CommandActions>> moves, float startingTime,
                                        float eachRoundTime, Callback callback) {
    co_await NextFrame();
    // No list and an empty list end alike, with the idle pose and the callback; the empty one
    // stops at the first check in the loop.
    if (!moves) {
        PlayAnimation(AnimationType::Idle);
        Call(callback);
        co_return;
    }
    for (size_t i = 0;; ++i) {
        // The goal is looked at between rounds, so a move under way is finished and the commands
        // after it are dropped.
        if (i >= moves->size() || isAboveEndPoint) {
            PlayAnimation(AnimationType::Idle);
            Call(callback);
            co_return;
        }
        // Worked out from the common start rather than the previous frame, so delays do not add
        // up: start 10 and rounds of 1.5 put round 2 at 13 to 14.5.
        const float roundStart = startingTime + eachRoundTime * static_cast<float>(i);
        const float roundEnd = roundStart + eachRoundTime;
        // Shared, because the move's callback may outlive this task's own variables.
        auto finished = std::make_shared<bool>(false);
        Callback flag = [finished] { *finished = true; };
        TaskHandle move;
        switch ((*moves)[i]) {
            case CommandActions::RotateLeft:
            case CommandActions::RotateRight: move = RotatePlayer((*moves)[i], flag, roundStart); break;
            // A blocked move sets the flag at once, and the robot then stands still until the
            // round is over.
            case CommandActions::Forward: move = ForwardMotionAction(IsLocalPlayer(), flag, roundStart); break;
            case CommandActions::Jump: move = JumpMotionAction(flag, roundStart); break;
            case CommandActions::Stop:
                PlayAnimation(AnimationType::Idle);
                flag();
                break;
            default: flag(); break;
        }
        while (Time::time() + kTimeTolerance < roundEnd) co_await NextFrame();
        if (!*finished) {
            // Stopped before the snap, or the move would write its own position again on a later
            // frame. The tile and finalRotation already hold the move's end, so the robot catches
            // up in one step.
            move.Stop();
            SetPlayerPosition(static_cast<float>(tileX), static_cast<float>(tileY), static_cast<float>(tileZ),
                              finalRotation);
            co_await NextFrame();
        }
    }
}
