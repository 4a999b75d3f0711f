/*
 * Paces a running program block by block and shows on screen where it is. Press hands out a permit
 * for one block, and TakeStep spends it or makes the run wait. The pass and call reports fill two
 * lists, the Loop blocks showing a badge and the open function panels, from which badges and the
 * visible panel are set. RunEnded empties both lists and ends step mode, so nothing carries over
 * into the next run.
 */
#include "core/StepRun.h"

#include "collab/MultiplayerManager.h"
#include "model/GameDataCtx.h"
#include "editor/CommandManager.h"
#include "editor/LoopActionBlock.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "progression/StageResult.h"
#include "tutorial/InGameTutorial.h"

#include <algorithm>

namespace {

// Acts only on a change, so Update can ask every frame without repeating SetActive.
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

// An empty text also hides the badge. A null block or one that is not a Loop is ignored, so
// ListEnded need not check the kind.
void ShowPass(engine::GameObject* loopBlock, const std::string& text) {
    auto* loop = loopBlock ? loopBlock->GetComponent<LoopActionBlock>() : nullptr;
    if (!loop) return;
    if (engine::Label* label = loop->loopPass.get()) label->text = text;
    Show(loop->loopPassBadge, !text.empty());
}

}  // namespace

void StepRun::Awake() { instance = this; }

void StepRun::OnDestroy() {
    // Another control may have taken over instance by now; clearing it unchecked would lose that
    // one.
    if (instance == this) instance = nullptr;
}

std::string StepRun::PassText(int pass, int count) {
    return std::to_string(pass + 1) + "/" + LoopActionBlock::LoopCountText(count);
}

void StepRun::Update() {
    engine::GameObject* button = stepButton.get();
    if (!button) return;
    const MultiplayerManager* multiplayer = MultiplayerManager::instance;
    const engine::GameObject* run = multiplayer ? multiplayer->runButtonSingle.get() : nullptr;
    // The tutorials walk the child through the run button alone.
    const bool offered = GameDataCtx::isSinglePlayer && run && run->activeSelf() && !InGameTutorial::IsTutorialOn() &&
                         !(StageResult::instance && StageResult::instance->isGameEnd);
    Show(stepButton, offered);
    if (!offered) return;
    const auto* runButton = run->GetComponent<engine::Button>();
    // A run button object without a Button component counts as interactable.
    if (auto* own = button->GetComponent<engine::Button>()) own->interactable = !runButton || runButton->interactable;
}

void StepRun::Press() {
    CommandManager* cm = CommandManager::instance;
    if (!cm || !GameDataCtx::isSinglePlayer) return;
    // Mind the sense of this flag: it is false while a run is on and true when none is.
    if (!cm->areCommandsRunning) {
        // A run is on: from now on it takes one block per press.
        granted_ = stepping_ ? 1 : 0;
        // Must follow the line above, which reads the old value: the press that turns a normal run
        // into a stepped one grants 0. Quick presses do not add up, as granted_ is set to 1 and
        // not raised.
        stepping_ = true;
        return;
    }
    // Set before the start, so the run's first TakeStep already finds step mode with one permit.
    stepping_ = true;
    granted_ = 1;
    if (MultiplayerManager::instance) MultiplayerManager::instance->RunCommands(false);
    else cm->RunCommands();
    // The run did not start (a block is held, the stage is won): nothing to step through.
    if (cm->areCommandsRunning) {
        stepping_ = false;
        granted_ = 0;
    }
}

bool StepRun::TakeStep() {
    if (!stepping_) return true;
    if (granted_ > 0) {
        --granted_;
        waiting_ = false;
        return true;
    }
    waiting_ = true;
    return false;
}

void StepRun::PassStarted(engine::GameObject* list, int pass, int count) {
    engine::GameObject* block = CommandManager::BlockOfList(list);
    if (!block || !block->GetComponent<LoopActionBlock>()) return;
    if (std::none_of(loops_.begin(), loops_.end(), [block](const auto& l) { return l.get() == block; }))
        loops_.emplace_back(block);
    ShowPass(block, PassText(pass, count));
}

void StepRun::ListEnded(engine::GameObject* list) {
    engine::GameObject* block = CommandManager::BlockOfList(list);
    if (!block) return;
    ShowPass(block, "");
    // Entries whose block no longer exists are dropped along the way.
    std::erase_if(loops_, [block](const auto& l) { return !l || l.get() == block; });
}

void StepRun::CallStarted(engine::GameObject* functionPanel) {
    // Pushed even when the panel is null, so that the matching CallEnded removes this entry and
    // not an outer call's.
    calls_.emplace_back(functionPanel);
    ShowView(functionPanel);
}

void StepRun::CallEnded() {
    if (calls_.empty()) return;
    calls_.pop_back();
    const CommandManager* cm = CommandManager::instance;
    // With calls one then two open, the first end shows one again and the second shows the main
    // panel.
    ShowView(!calls_.empty() ? calls_.back().get() : (cm ? cm->mainPanel.get() : nullptr));
}

void StepRun::RunEnded() {
    stepping_ = false;
    waiting_ = false;
    granted_ = 0;
    for (const auto& loop : loops_) ShowPass(loop.get(), "");
    loops_.clear();
    // Without an open call the view is left alone, so the panel being looked at stays.
    if (!calls_.empty()) {
        calls_.clear();
        if (const CommandManager* cm = CommandManager::instance) ShowView(cm->mainPanel.get());
    }
}

void StepRun::ShowView(engine::GameObject* panel) {
    CommandManager* cm = CommandManager::instance;
    if (!cm || !panel) return;
    Show(cm->mainPanelView, panel == cm->mainPanel.get());
    Show(cm->functionOnePanelView, panel == cm->functionOne.get());
    Show(cm->functionTwoPanelView, panel == cm->functionTwo.get());
}
