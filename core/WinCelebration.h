#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <vector>

// Confetti over the robot when the stage is won: coloured pieces burst up from the robot's
// tile and fall for a moment, while the robot's own win animation plays (single play). It only
// looks: it watches the stage result and changes nothing of the play.
class WinCelebration : public engine::Component {
public:
    static constexpr int kPieces = 36;
    static constexpr float kDuration = 2.5f;  // seconds the pieces are shown

    engine::Ref<engine::GameObject> robot;      // the robot the confetti bursts from
    engine::Ref<engine::GameObject> confetti;   // holds the pieces, under the world

    void Awake() override;
    void Update() override;

    bool IsPlaying() const { return playing_; }

private:
    void MakePieces();
    void Start(engine::Vector3 at);
    void Stop();

    struct Piece {
        engine::Ref<engine::GameObject> object;
        engine::Vector3 velocity;
    };
    std::vector<Piece> pieces_;
    bool wasWon_ = false;
    bool playing_ = false;
    float startedAt_ = 0;
    engine::Vector3 origin_;
};
