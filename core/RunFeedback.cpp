/*
 * Shows one mishap of a run through a bubble, a spot mark, a marked block and a short body
 * movement. BlockStarted remembers the block that a later mishap marks; MoveBlocked,
 * BadCrystalTaken and ProgramEnded then pass their outcome to Show. A blocked move also starts a
 * reaction, which Update plays frame by frame. mishap_ decides what may replace what, and Clear
 * must reset it before another blocked move can be shown.
 */
#include "core/RunFeedback.h"

#include "core/PlayerController.h"
#include "editor/ActionBlocksAnswer.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"
#include "engine/Time.h"

#include <cmath>

namespace {

void SetMark(engine::GameObject* block, bool on) {
    if (!block) return;
    if (auto* answer = block->GetComponent<ActionBlocksAnswer>())
        if (engine::GameObject* mark = answer->mishapMark.get()) mark->SetActive(on);
}

}  // namespace

// Clearing here also hides whatever scene objects start out active.
void RunFeedback::Awake() {
    instance = this;
    Clear();
}

void RunFeedback::OnDestroy() {
    StopReaction();
    // Another instance may have taken the slot in its own Awake; that one must stay registered.
    if (instance == this) instance = nullptr;
}

// Offsets start and end at zero, so the body doesn't jump. Water dips once, to -0.25 at 0.3 s;
// JumpInPlace hops twice, peaking at 0.18 at 0.15 s and 0.45 s. Wall and Edge sway sideways,
// fading linearly.
engine::Vector3 RunFeedback::ReactionOffset(Mishap mishap, float t) {
    if (t <= 0 || t >= kReactionSeconds) return {0, 0, 0};
    constexpr float kPi = 3.14159265f;
    const float fade = 1 - t / kReactionSeconds;
    switch (mishap) {
        case Mishap::Wall: return {0.08f * fade * std::sin(t * 2 * kPi * 8), 0, 0};
        case Mishap::Water: return {0, -0.25f * std::sin(t / kReactionSeconds * kPi), 0};
        case Mishap::Edge: return {0.12f * fade * std::sin(t * 2 * kPi * 3), 0, 0};
        case Mishap::JumpInPlace: return {0, 0.18f * std::fabs(std::sin(t / kReactionSeconds * 2 * kPi)), 0};
        default: break;
    }
    return {0, 0, 0};
}

void RunFeedback::Update() {
    engine::GameObject* body = reactingBody_.get();
    if (!body) return;
    reactionTime_ += engine::Time::deltaTime();
    if (reactionTime_ >= kReactionSeconds) {
        StopReaction();
        return;
    }
    // Adding to the stored rest position, not the current one, keeps offsets from piling up across
    // frames.
    body->transform.localPosition = bodyRest_ + ReactionOffset(mishap_, reactionTime_);
}

void RunFeedback::StopReaction() {
    if (engine::GameObject* body = reactingBody_.get()) body->transform.localPosition = bodyRest_;
    reactingBody_ = nullptr;
    reactionTime_ = 0;
}

const char* RunFeedback::KeyOf(Mishap mishap) {
    switch (mishap) {
        case Mishap::Wall: return WordKeys::FeedbackWall;
        case Mishap::Water: return WordKeys::FeedbackWater;
        case Mishap::Edge: return WordKeys::FeedbackEdge;
        case Mishap::JumpInPlace: return WordKeys::FeedbackJumpInPlace;
        case Mishap::BadCrystal: return WordKeys::FeedbackBadCrystal;
        case Mishap::EndedBeforeGoal: return WordKeys::FeedbackEndedBeforeGoal;
        case Mishap::None: break;
    }
    return "";
}

void RunFeedback::BlockStarted(engine::GameObject* block) { runningBlock_ = block; }

void RunFeedback::MoveBlocked(const PlayerController& robot, TilePositionAttribute answer, bool jumping) {
    // Answers not named below count as an edge; Walkable leaves without showing anything.
    Mishap what = Mishap::Edge;
    if (answer == TilePositionAttribute::Wall) what = Mishap::Wall;
    else if (answer == TilePositionAttribute::Water) what = Mishap::Water;
    else if (answer == TilePositionAttribute::JumpInPlaceAndDie) what = Mishap::JumpInPlace;
    else if (answer == TilePositionAttribute::Walkable) return;
    // The first move that went wrong is the one to show: later ones often only follow from it.
    if (mishap_ != Mishap::None) return;

    if (engine::GameObject* spot = spotMark.get()) {
        // Over the tile the robot could not go to; a jump in place stays on the robot's own tile.
        const bool here = jumping && what == Mishap::JumpInPlace;
        const int x = here ? robot.tileX : robot.tempCoordinateX;
        const int y = here ? robot.tileY : robot.tempCoordinateY;
        // Tile height becomes scene y: target (3, 2) with the robot at height 1 gives (3, 1.1, 2).
        // The height is the robot's own, not the target's.
        spot->transform.localPosition = {static_cast<float>(x), static_cast<float>(robot.tileZ) + 0.1f,
                                         static_cast<float>(y)};
        spot->SetActive(true);
    }
    MarkBlock(runningBlock_.get());
    Show(what, false);
    // Must precede reading the rest position, or a displaced body's place would be saved as its
    // rest; it also zeroes the timer.
    StopReaction();
    if (engine::GameObject* body = robot.playerObject.get()) {
        reactingBody_ = body;
        bodyRest_ = body->transform.localPosition;
    }
}

// Unlike a blocked move, this replaces any mishap already shown.
void RunFeedback::BadCrystalTaken() {
    MarkBlock(runningBlock_.get());
    Show(Mishap::BadCrystal, true);
}

void RunFeedback::ProgramEnded() {
    // A blocked move says more than "the program ended": keep its word, offer the way back.
    Show(mishap_ == Mishap::None ? Mishap::EndedBeforeGoal : mishap_, true);
}

void RunFeedback::Clear() {
    StopReaction();
    mishap_ = Mishap::None;
    messageKey_.clear();
    // The running block is kept: a bad crystal resets the stage first and is told after.
    MarkBlock(nullptr);
    if (engine::GameObject* b = bubble.get()) b->SetActive(false);
    if (engine::GameObject* b = tryAgainButton.get()) b->SetActive(false);
    if (engine::GameObject* s = spotMark.get()) s->SetActive(false);
}

// The button follows runOver, so after a blocked move it stays hidden until the run's end calls
// this again.
void RunFeedback::Show(Mishap what, bool runOver) {
    mishap_ = what;
    messageKey_ = KeyOf(what);
    if (LabelLocalizer* localizer = messageLocalizer.get()) {
        localizer->labelKeys.assign(1, messageKey_);
        localizer->Refresh();
    }
    if (engine::GameObject* b = bubble.get()) b->SetActive(true);
    if (engine::GameObject* b = tryAgainButton.get()) b->SetActive(runOver);
}

void RunFeedback::MarkBlock(engine::GameObject* block) {
    // Unmarking comes first, so marking the same block again leaves its mark on.
    SetMark(markedBlock_.get(), false);
    markedBlock_ = block;
    SetMark(block, true);
}
