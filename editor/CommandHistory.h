#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <nlohmann/json.hpp>

#include <vector>

// Undo and redo of the child's edits in the game scene. Once a frame, while the editor is open
// and no block is held, the whole program (the three panels, with loop counts, conditions and
// locks) and the palette's remaining uses are compared with the last state kept; a change is a
// new step. Undo and redo put an earlier or later state back by building the panels again, so
// every kind of edit (a place, a move, a delete, a count, a condition, a clear) is undone the
// same way. A stage's history starts when its palette and preset program are laid out; runs
// change nothing in it, and the tutorial's stages keep none.
class CommandHistory : public engine::Component {
public:
    static inline CommandHistory* instance = nullptr;
    static constexpr size_t kMaxSteps = 100;  // older states are forgotten

    // The buttons, made interactable only when there is something to undo or redo.
    engine::Ref<engine::GameObject> undoButton;
    engine::Ref<engine::GameObject> redoButton;

    struct State {
        nlohmann::ordered_json panels;  // [main, function one, function two]
        std::vector<int> uses;          // the palette entries' remaining uses, in palette order
        bool operator==(const State&) const = default;
    };

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // Forgets every step; the program as it stands now is where undoing stops.
    void StartStage();
    // Forgets every step until the next StartStage (a stage is being set up).
    void StopRecording();

    bool CanUndo() const;
    bool CanRedo() const;
    // False when there was nothing to do or the editor is closed.
    bool Undo();
    bool Redo();

    State Capture() const;
    size_t steps() const { return states_.size(); }

private:
    // Whether an edit may be recorded or undone now.
    bool Open() const;
    void Record();
    void Restore(const State& state);
    void UpdateButtons();

    std::vector<State> states_;
    size_t at_ = 0;  // the state the program is in
    bool recording_ = false;
};
