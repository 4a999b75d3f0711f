/*
 * Decides when the hint button may show, runs the hint search on another thread and turns its
 * result into a bubble with an optional marked block. Press starts a search for the current
 * program or moves a ready hint on by one step; Update polls the search, stores the hint and calls
 * Show. program_ ties the hint to the program it was made for, so comparing it with a fresh
 * CurrentProgram reveals an edit.
 */
#include "editor/StageHints.h"

#include "core/StarGoals.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandManager.h"
#include "editor/LoopActionBlock.h"
#include "model/GameDataCtx.h"
#include "progression/StageResult.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

#include <chrono>

namespace {

// Null, or a block without an answer or a mark, is ignored, so Mark can pass on whatever it holds.
void SetMark(engine::GameObject* block, bool on) {
    if (!block) return;
    if (auto* answer = block->GetComponent<ActionBlocksAnswer>())
        if (engine::GameObject* mark = answer->mishapMark.get()) mark->SetActive(on);
}

}  // namespace

void StageHints::Awake() {
    instance = this;
    SetActive(hintButton, false);
    HideBubble();
}

void StageHints::OnDestroy() {
    // Cleared only if it still points here, as the Awake of another StageHints may have replaced
    // it.
    if (instance == this) instance = nullptr;
    // A search still running ends within its bound; its result is dropped.
    if (pending_.valid()) pending_.wait();
}

bool StageHints::ButtonShown() const {
    const engine::GameObject* b = hintButton.get();
    return b && b->activeSelf();
}

solver::Program StageHints::CurrentProgram() const {
    solver::Program program;
    const CommandManager* cm = CommandManager::instance;
    // Without a manager the program is empty. Otherwise all three panels are read afresh on each
    // call.
    if (!cm) return program;
    program.main = solver::FromAnswers(cm->CreateAnswer(cm->mainPanel.get()));
    program.functionOne = solver::FromAnswers(cm->CreateAnswer(cm->functionOne.get()));
    program.functionTwo = solver::FromAnswers(cm->CreateAnswer(cm->functionTwo.get()));
    return program;
}

void StageHints::Update() {
    const CommandManager* cm = CommandManager::instance;
    // areCommandsRunning is true when no program runs, so it is used here without negation.
    const bool idle = cm && cm->areCommandsRunning;
    const bool won = StageResult::instance && StageResult::instance->isGameEnd;
    const bool enoughRuns = cm && static_cast<int>(cm->resultTrials.trialsList.size()) >= kRunsBeforeHints;
    const bool show = GameDataCtx::isSinglePlayer && idle && !won && enoughRuns;
    if (ButtonShown() != show) SetActive(hintButton, show);
    if (!show) {
        // Returning here also leaves a finished search uncollected; the future keeps its result
        // until the button shows again.
        HideBubble();
        return;
    }

    // The zero wait only polls, so the frame never blocks. get() empties pending_, which ends
    // Thinking() and makes this branch run once for each search.
    if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        hint_ = pending_.get();
        step_ = 1;
        Show();
        return;
    }
    // An edit after the hint was shown: what it said may no longer hold.
    const engine::GameObject* b = bubble.get();
    // While a search is pending the thinking bubble stays, even after an edit. The program is
    // compared last because that rebuilds all three answers.
    if (b && b->activeSelf() && hint_ && !pending_.valid() && CurrentProgram() != program_) HideBubble();
}

void StageHints::Press() {
    if (!ButtonShown()) return;
    // This also keeps the assignment to pending_ below from replacing a running search, which
    // would block until that search ended.
    if (pending_.valid()) return;  // still thinking
    if (StarGoals::instance) StarGoals::instance->HideGoalCard();
    solver::Program now = CurrentProgram();
    if (!hint_ || now != program_) {
        std::optional<solver::Stage> stage = stageOf ? stageOf() : std::nullopt;
        if (!stage) return;
        hint_.reset();
        step_ = 0;
        // Must come before now is moved into the task, or program_ would not hold the program
        // being searched.
        program_ = now;
        // The task owns copies of the stage, program and limits and touches no member, so the
        // scene can change while it runs.
        pending_ = std::async(std::launch::async, [stage = std::move(*stage), now = std::move(now), limits = limits] {
            return FindHint(stage, now, limits);
        });
        Mark(nullptr);
        SetMessage(WordKeys::HintThinking, "");
        SetActive(bubble, true);
        return;
    }
    // A WrongBlock hint with a fitting block arrives at step 1; the next press makes it 2, and
    // later presses show step 2 again.
    if (step_ < StepsOf(*hint_)) ++step_;
    Show();
}

int StageHints::StepsOf(const Hint& hint) const {
    if ((hint.kind == Hint::Kind::WrongBlock || hint.kind == Hint::Kind::MissingBlocks) && hint.hasFitting) return 2;
    return 1;
}

void StageHints::Show() {
    if (!hint_) return;
    const Hint& h = *hint_;
    engine::GameObject* wrong = nullptr;
    if (h.kind == Hint::Kind::WrongBlock)
        if (const CommandManager* cm = CommandManager::instance) {
            std::vector<ActionBlocksAnswer*> blocks = CommandManager::GetBlocks(cm->mainPanel.get());
            // The index counts blocks of the main panel as they stand now; one out of range marks
            // nothing.
            if (h.blockIndex >= 0 && h.blockIndex < static_cast<int>(blocks.size())) wrong = blocks[h.blockIndex]->gameObject();
        }
    Mark(wrong);

    std::string key;
    switch (h.kind) {
        case Hint::Kind::AlreadyWins: key = WordKeys::HintAlreadyWins; break;
        case Hint::Kind::NoneFound: key = WordKeys::HintNoneFound; break;
        case Hint::Kind::WrongBlock: key = step_ >= 2 ? WordKeys::HintTryThis : WordKeys::HintWrongBlock; break;
        case Hint::Kind::MissingBlocks: key = step_ >= 2 ? WordKeys::HintAddThis : WordKeys::HintBlocksMissing; break;
    }
    // The fitting block is held back at step 1, where only the place or the lack is told.
    const bool block = step_ >= 2 && h.hasFitting;
    std::string blockKey;
    if (block) {
        const solver::Block& fit = h.fitting;
        // An If is named by its condition, other commands by their own label. Only a Loop shows a
        // count; for the rest the old text is cleared.
        blockKey = fit.command == CommandActions::If ? std::string(IfConditionLabelKey(static_cast<IfTypeEnum>(fit.condition)))
                                                     : std::string(CommandLabelKey(fit.command));
        const std::string name = blockName ? blockName(fit.command) : std::string();
        if (engine::Image* box = fittingBox.get()) box->sprite = "Commands/Button_" + name;
        if (engine::Image* icon = fittingIcon.get()) icon->sprite = "Commands/Icon_" + name;
        if (engine::Label* count = fittingCount.get())
            count->text = fit.command == CommandActions::Loop ? LoopActionBlock::LoopCountText(fit.count) : std::string();
    }
    SetActive(fittingBlock, block);
    SetMessage(key, blockKey);
    SetActive(bubble, true);
}

void StageHints::SetMessage(const std::string& key, const std::string& blockKey) {
    messageKey_ = key;
    if (LabelLocalizer* l = localizer.get()) {
        l->labelKeys = {key, blockKey};
        l->Refresh();
    }
}

void StageHints::HideBubble() {
    SetActive(bubble, false);
    Mark(nullptr);
}

void StageHints::Mark(engine::GameObject* block) {
    // The old mark goes off before the new one goes on, so marking the same block again leaves it
    // lit.
    SetMark(marked_.get(), false);
    marked_ = block;
    SetMark(block, true);
}
