/*
 * Opens and closes the list from which a loop's count is picked, and stores the choice. Opening
 * lifts the list out of the block onto the manager's backdrop; SetLoopCount stores the count and
 * then closes, which carries the list back to homePosition_. While the tutorial is on, it is asked
 * before opening, choosing and closing, and a refusal ends that step before it changes anything
 * here. Each step that goes through is reported to telemetry with the program's three answers.
 */
#include "editor/LoopActionBlock.h"

#include "model/CommandTypes.h"
#include "editor/CommandManager.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTelemetry.h"
#include "editor/EditorTutorial.h"
#include "engine/Singleton.h"
#include "engine/UIGraphics.h"
#include "telemetry/LogableClass.h"
#include "telemetry/MicroBehaviourManager.h"
#include "tutorial/InGameTutorial.h"

using engine::GameObject;
using Quorvane::LogableClass;
using MBPanel = MicroBehaviourEnum::Panel;

namespace {

// Keeps one decimal, so x 12.34 and y -5 give "(12.3, -5.0)"; text too long for the buffer is cut,
// not overrun.
std::string FormatPosition(engine::Vector2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.y);
    return text;
}

}  // namespace

// The result points into this block, so it must not be kept longer than the block lives.
TutorialLoopLocks LoopActionBlock::TutorialLocks() { return {&levelOneStageEighteenLock, &levelTwoStageNineLock}; }

std::string LoopActionBlock::LoopCountText(int count) {
    return count == static_cast<int>(LoopTypeEnum::LoopCountInfinity) ? "∞" : std::to_string(count);
}

// A preset of 7 is stored and shown as 1. Because a preset also runs the closing step, the list
// need not be open for that step to happen.
void LoopActionBlock::PresetLoopCount(int count) { SetLoopCount(GetLoopCountByTypeEnum(count)); }

void LoopActionBlock::OpenLoopCounterPanel() {
    // Despite its name, areCommandsRunning is true while the editor is idle, as StageHints also
    // reads it, so a tap during a run ends here.
    CommandManager* manager = CommandManager::instance;
    // 1.
    if (isLoopNumberLock || !manager || !manager->areCommandsRunning) return;

    // 2. Tutorial.
    if (EditorTutorial::IsOn() &&
        EditorTutorial::Get()
            ->OnEditorEvent(TutorialEvent::LoopCounterOpening, gameObject()->transform.GetSiblingIndex(), TutorialLocks())
            .refused)
        return;

    // 3. The list, above the backdrop and in the same place on screen.
    GameObject* list = loopButtonsContainer.get();
    if (!list) return;
    list->SetActive(true);
    manager->loopContainerOpen = true;
    // Must be read before the list changes parent: afterwards its local position is measured from
    // the backdrop and is no use for putting it back.
    homePosition_ = EditorLayout::GetLocalPosition(list);
    GameObject* backdrop = manager->tempLoopContainer.get();
    if (backdrop) EditorLayout::ReparentKeepingScreenPlace(list, backdrop);
    engine::Vector2 local = EditorLayout::GetLocalPosition(list);
    LogableClass::QVLOG_Normal("containerLocalPos :: " + FormatPosition(local), Log::Category::General);

    // 4. A block near an edge of the screen: the whole list moves onto the screen.
    needToAdjustContainer = backdrop && EditorLayout::KeepInside(list, backdrop);

    // 5.
    SetActive(manager->tempLoopContainer, true);
    manager->TempLoopIfBlock = gameObject();
    EditorTelemetry::WithAnswers(gameObject(), [](MicroBehaviourManager& mb, MBPanel panel, int order, auto& answers) {
        mb.AddLoopIfSpecialLog(MicroBehaviourEnum::SpecialTarget::OpenLoopList, panel, order, &answers.main,
                               &answers.functionOne, &answers.functionTwo);
    });
}

void LoopActionBlock::SetLoopCount(int chosenLoopCount) {
    // 1. The tutorial asks for one count at some steps and ignores the others.
    if (EditorTutorial::IsOn() &&
        EditorTutorial::Get()->OnEditorEvent(TutorialEvent::LoopCountChosen, chosenLoopCount, TutorialLocks()).refused)
        return;

    // 2-3.
    if (engine::Label* label = loopNumber.get()) label->text = LoopCountText(chosenLoopCount);
    // Stored before closing, so the new count stands even if the tutorial refuses the close and
    // the list stays open.
    loopCount = chosenLoopCount;
    CloseLoopCounterPanel();

    // 4.
    auto details = static_cast<LoopTypeEnum>(GetLoopCountByTypeEnum(chosenLoopCount));
    EditorTelemetry::WithAnswers(gameObject(), [details](MicroBehaviourManager& mb, MBPanel panel, int order, auto& answers) {
        mb.AddLoopIfSpecialLog(details, panel, order, &answers.main, &answers.functionOne, &answers.functionTwo);
    });
}

void LoopActionBlock::CloseLoopCounterPanel() {
    // 1. Tutorial holds.
    if (EditorTutorial::IsOn() &&
        EditorTutorial::Get()->OnEditorEvent(TutorialEvent::LoopCounterClosing, kAnyValue, TutorialLocks()).refused)
        return;

    // 2.
    CommandManager* manager = CommandManager::instance;
    GameObject* list = loopButtonsContainer.get();
    if (list) list->SetActive(false);
    if (manager) manager->loopContainerOpen = false;
    needToAdjustContainer = false;

    // 3. Back in its block, where it stood before it opened.
    if (GameObject* home = loopButtonsContainerParent.get(); home && list && list->parent() != home) {
        // A list already at home is skipped, as when a preset is applied to a closed list;
        // homePosition_ is set only by an opening. The position is restored after the parent,
        // since it is relative to it.
        list->transform.SetParent(&home->transform, false);
        EditorLayout::SetLocalPosition(list, homePosition_);
    }
    if (manager) SetActive(manager->tempLoopContainer, false);

    // 4.
    EditorTelemetry::WithAnswers(gameObject(), [](MicroBehaviourManager& mb, MBPanel panel, int order, auto& answers) {
        mb.AddLoopIfSpecialLog(MicroBehaviourEnum::SpecialTarget::UnselectLoopIfList, panel, order, &answers.main,
                               &answers.functionOne, &answers.functionTwo);
    });
}
