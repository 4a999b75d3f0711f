#pragma once

#include "model/TilePositionAttribute.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <string>

class LabelLocalizer;
class PlayerController;

// Tells the child, where they look, what went wrong in a run that did not win: a move that was
// blocked (a wall, water, an edge, a jump that cannot change level), a bad crystal, or a
// program that ended before the goal. It shows a speech bubble with a kind word and a try-again
// button, a mark over the spot the robot could not go to, and marks the block that was running.
//
// It only looks: the runner, the robot and the records go on exactly as without it. Everything
// it shows is cleared when a new run starts or the stage is reset.
class RunFeedback : public engine::Component {
public:
    // What happened.
    enum class Mishap { None, Wall, Water, Edge, JumpInPlace, BadCrystal, EndedBeforeGoal };

    // The scene's feedback; set when it wakes, cleared when it is destroyed.
    static inline RunFeedback* instance = nullptr;

    engine::Ref<engine::GameObject> bubble;            // the speech bubble with the message and try-again button
    engine::Ref<LabelLocalizer> messageLocalizer;      // fills the bubble's message from its key
    engine::Ref<engine::GameObject> tryAgainButton;    // in the bubble; shown once the run is over
    engine::Ref<engine::GameObject> spotMark;          // stands on the tile the robot could not go to

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The runner is about to hand this block to the robot (the block's object).
    void BlockStarted(engine::GameObject* block);
    // The local robot's move was refused by the map. Only the run's first mishap is shown.
    void MoveBlocked(const PlayerController& robot, TilePositionAttribute answer, bool jumping);
    // The local robot took a bad crystal (the stage is about to start over).
    void BadCrystalTaken();
    // The single player's main program ran to its end without a win.
    void ProgramEnded();
    // A new run or a reset: everything shown goes away.
    void Clear();

    Mishap mishap() const { return mishap_; }
    // The block marked as the one that went wrong (none when nothing went wrong).
    engine::GameObject* markedBlock() const { return markedBlock_.get(); }
    // The localization key the bubble shows ("" when hidden).
    const std::string& messageKey() const { return messageKey_; }

    static const char* KeyOf(Mishap mishap);

    // How long the robot's body shows a blocked move: a shake at a wall, a dip at water, a sway
    // at an edge, a hop for a jump that cannot change level. Only the body's look moves (nothing
    // reads its place); it is back where it was when the reaction ends or the feedback is cleared.
    static constexpr float kReactionSeconds = 0.6f;
    // Where the body is drawn `t` seconds into its reaction to `mishap`, from where it stood.
    static engine::Vector3 ReactionOffset(Mishap mishap, float t);
    bool IsReacting() const { return reactingBody_.get() != nullptr; }

private:
    void Show(Mishap mishap, bool runOver);
    void MarkBlock(engine::GameObject* block);
    void StopReaction();

    Mishap mishap_ = Mishap::None;
    std::string messageKey_;
    engine::Ref<engine::GameObject> runningBlock_;
    engine::Ref<engine::GameObject> markedBlock_;
    engine::Ref<engine::GameObject> reactingBody_;
    engine::Vector3 bodyRest_;
    float reactionTime_ = 0;
};
