#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <vector>

// Lets the child watch the program run: a step button that runs one block at a time (the
// block about to run stays highlighted while the run waits), the pass each Loop is on shown on
// its block, and a function's own blocks shown while a call of it runs.
//
// Between blocks it only waits: each block still runs with its own step time and animation,
// and a run started by the run button never waits here.
class StepRun : public engine::Component {
public:
    // The scene's step control; set when it wakes, cleared when it is destroyed.
    static inline StepRun* instance = nullptr;

    engine::Ref<engine::GameObject> stepButton;  // shown where the run button is offered

    void Awake() override;
    void OnDestroy() override;
    // The button follows the run button: offered in single play with the same reach.
    void Update() override;

    // The step button: starts a run that stops before its second block, or lets a waiting run
    // take one more block; pressed during a normal run, the run waits before its next block.
    void Press();

    // The runner, before a block that the robot carries out (not a Loop or a call): true when
    // the block may run now. A run that steps waits (asks again next frame) until a press.
    bool TakeStep();
    bool IsStepping() const { return stepping_; }
    bool IsWaiting() const { return waiting_; }

    // The runner starts pass (0-based) of count over a list; when the list is a Loop's, its
    // block shows "pass/count".
    void PassStarted(engine::GameObject* list, int pass, int count);
    // The runner has finished a list.
    void ListEnded(engine::GameObject* list);
    // A call of the function panel starts / has ended: its view is shown meanwhile.
    void CallStarted(engine::GameObject* functionPanel);
    void CallEnded();

    // The run is over (stopped, reset or won): step mode ends, the loops' passes go away and
    // the main panel is shown again if a call had shown another.
    void RunEnded();

    // The text a Loop shows on pass (0-based) of count: "2/4", "3/∞".
    static std::string PassText(int pass, int count);

private:
    void ShowView(engine::GameObject* panel);

    bool stepping_ = false;
    bool waiting_ = false;
    int granted_ = 0;
    std::vector<engine::Ref<engine::GameObject>> calls_;  // the function panels shown, innermost last
    std::vector<engine::Ref<engine::GameObject>> loops_;  // Loop blocks showing their pass
};
