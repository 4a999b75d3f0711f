#pragma once

#include "editor/HintFinder.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <functional>
#include <future>
#include <optional>
#include <string>

class LabelLocalizer;

// The hint button of single play. It appears once a stage has had kRunsBeforeHints recorded
// runs without a win, while no program runs. Each press shows one more step of help for the
// child's own program: first the block where it goes wrong (marked in the main panel), then a
// block that fits there. It never shows more than that one block.
//
// The solver works off the frame, on a copy of the stage and of the program; the bubble says
// it is thinking meanwhile. A changed program starts over from the first step.
class StageHints : public engine::Component {
public:
    static constexpr int kRunsBeforeHints = 3;

    static inline StageHints* instance = nullptr;

    engine::Ref<engine::GameObject> hintButton;
    engine::Ref<engine::GameObject> bubble;
    engine::Ref<LabelLocalizer> localizer;       // label 0: the message; label 1: the fitting block's word
    engine::Ref<engine::GameObject> fittingBlock;  // shows the block that fits (picture, word, count)
    engine::Ref<engine::Image> fittingBox;         // the block's own colour
    engine::Ref<engine::Image> fittingIcon;
    engine::Ref<engine::Label> fittingCount;       // a Loop's count
    // The name of a command's block, as its pictures are named (set by the scene).
    std::function<std::string(CommandActions)> blockName;
    // The stage being played (set by the scene); none while no stage is loaded.
    std::function<std::optional<solver::Stage>()> stageOf;
    HintLimits limits;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The hint button: one more step of help.
    void Press();
    // Puts the bubble and the block's mark away (the steps shown are kept until the program changes).
    void HideBubble();

    bool ButtonShown() const;
    bool Thinking() const { return pending_.valid(); }
    // 0: nothing shown yet; 1: the first step; 2: the block that fits.
    int step() const { return step_; }
    const std::optional<Hint>& hint() const { return hint_; }
    const std::string& messageKey() const { return messageKey_; }
    engine::GameObject* markedBlock() const { return marked_.get(); }

private:
    solver::Program CurrentProgram() const;
    int StepsOf(const Hint& hint) const;
    void Show();
    void SetMessage(const std::string& key, const std::string& blockKey);
    void Mark(engine::GameObject* block);

    std::future<Hint> pending_;
    std::optional<Hint> hint_;
    solver::Program program_;  // the program the hint (or the pending one) is for
    int step_ = 0;
    std::string messageKey_;
    engine::Ref<engine::GameObject> marked_;
};
