/*
 * Bursts confetti when a single-play stage turns to won. Update fills the pool of pieces once,
 * compares the win with the last frame's and calls Start or Stop on a change. While playing, it
 * places the pieces from the elapsed time alone, so the frame rate does not alter their paths.
 */
#include "core/WinCelebration.h"

#include "model/GameDataCtx.h"
#include "engine/RenderHint.h"
#include "engine/Time.h"
#include "progression/StageResult.h"

#include <cmath>

namespace {

constexpr float kGravity = 9.0f;

// MakePieces picks with i % 6, so that 6 must match the number of colours here.
const engine::Color kColours[] = {{1.0f, 0.33f, 0.33f, 1}, {1.0f, 0.8f, 0.16f, 1}, {0.33f, 0.8f, 0.38f, 1},
                                  {0.31f, 0.62f, 0.98f, 1}, {0.95f, 0.46f, 0.66f, 1}, {0.63f, 0.47f, 0.95f, 1}};

}  // namespace

void WinCelebration::Awake() { Stop(); }

void WinCelebration::MakePieces() {
    // The pieces are made once and shown only while the confetti flies.
    for (int i = 0; i < kPieces; ++i) {
        engine::GameObject* piece = engine::GameObject::Create("Confetti" + std::to_string(i), confetti.get());
        auto* look = piece->AddComponent<engine::RenderHint>(engine::RenderShape::Box, kColours[i % 6],
                                                             engine::Vector3{0.2f, 0.04f, 0.14f});
        look->unlit = true;
        piece->SetActive(false);
        pieces_.push_back({piece, {}});
    }
}

void WinCelebration::Update() {
    // Comes before the win check, because Start gives velocities only to pieces that already
    // exist. MakePieces appends, so the empty check also keeps the pool from growing.
    if (pieces_.empty() && confetti) MakePieces();
    const bool won = GameDataCtx::isSinglePlayer && StageResult::instance && StageResult::instance->isGameEnd;
    if (won && !wasWon_ && robot) Start(robot->transform.position());
    if (!won && wasWon_) Stop();
    // Stored after both comparisons: a win that lasts many frames starts one burst, not one per
    // frame.
    wasWon_ = won;
    if (!playing_) return;

    const float t = engine::Time::time() - startedAt_;
    if (t > kDuration) {
        Stop();
        return;
    }
    for (size_t i = 0; i < pieces_.size(); ++i) {
        engine::GameObject* piece = pieces_[i].object.get();
        if (!piece) continue;
        const engine::Vector3 v = pieces_[i].velocity;
        // Computed from the origin, not added to the last position. With an upward speed of 4,
        // after 1 s the piece is at 4 - 4.5 = -0.5, just below its start.
        piece->transform.localPosition = {origin_.x + v.x * t, origin_.y + v.y * t - 0.5f * kGravity * t * t,
                                          origin_.z + v.z * t};
        piece->transform.localRotation = engine::Quaternion::Euler(t * 400.0f + i * 37.0f, t * 300.0f + i * 53.0f, 0);
    }
}

void WinCelebration::Start(engine::Vector3 at) {
    // Taken once, so the burst stays put if the robot moves.
    origin_ = {at.x, at.y + 1.2f, at.z};
    startedAt_ = engine::Time::time();
    playing_ = true;
    // A fixed fan of directions (golden angle), not the game's random numbers: the magic boxes'
    // filling must not depend on whether a celebration was shown.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const float angle = static_cast<float>(i) * 2.39996f;
        // Piece 7 gets spread 0.8 + 0.9 * 2 / 4 = 1.25 and upward speed 4 + 3 * 0.6 = 5.8.
        const float spread = 0.8f + 0.9f * static_cast<float>(i % 5) / 4.0f;
        pieces_[i].velocity = {std::cos(angle) * spread, 4.0f + static_cast<float>(i % 4) * 0.6f,
                               std::sin(angle) * spread};
        if (engine::GameObject* piece = pieces_[i].object.get()) {
            piece->transform.localPosition = origin_;
            piece->SetActive(true);
        }
    }
}

void WinCelebration::Stop() {
    playing_ = false;
    for (Piece& piece : pieces_)
        if (engine::GameObject* g = piece.object.get()) g->SetActive(false);
}
