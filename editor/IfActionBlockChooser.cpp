/*
 * Runs the choice of an If block's condition, from the stage's preset to the list the player taps.
 * Opening moves the list out of the block onto the manager's shared backdrop; SetCondition stores
 * the choice, updates picture and words, then closes the list, which brings it home. The manager's
 * ifContainerOpen flag and backdrop change together with the list. Opening, choosing and closing
 * each write a log entry.
 */
#include "editor/IfActionBlock.h"

#include "model/CommandTypes.h"
#include "editor/CommandManager.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTelemetry.h"
#include "editor/EditorTutorial.h"
#include "engine/JsonText.h"
#include "engine/Singleton.h"
#include "engine/UIGraphics.h"
#include "telemetry/MicroBehaviourManager.h"
#include "tutorial/InGameTutorial.h"

using engine::GameObject;
using MBPanel = MicroBehaviourEnum::Panel;

void IfActionBlock::PresetCondition(const nlohmann::ordered_json& conditions) { ShowCondition(conditions); }

void IfActionBlock::ShowCondition(const nlohmann::ordered_json& conditions) {
    if (!conditions.is_array()) return;
    // Entry i belongs to condition i + 1, and entries past the fourth are ignored. A button
    // without an entry in the array keeps its present state.
    for (size_t i = 0; i < conditions.size() && i < 4; ++i) {
        bool shown = engine::JsonFlag(conditions[i], "isShow");
        if (i < conditionsObject.size()) SetActive(conditionsObject[i], shown);
        // The preset happens once per block: a later call still shows and hides buttons but leaves
        // the chosen condition alone.
        if (shown && !isFirstConditionSet) {
            SetCondition(static_cast<int>(i) + 1);
            isFirstConditionSet = true;
        }
    }
}

void IfActionBlock::SetCondition(int chosenConditionEnum) {
    ifConditionEnum = chosenConditionEnum;
    // Conditions count from 1 and pictures from 0, so condition 3 takes ifConditionImages[2].
    // Outside the list the old picture stays.
    int picture = chosenConditionEnum - 1;
    if (engine::Image* image = ifImage.get())
        if (picture >= 0 && picture < static_cast<int>(ifConditionImages.size()))
            image->sprite = ifConditionImages[picture];
    ShowConditionWords();
    CloseLoopCounterPanel();
    // The clamping serves the log entry; ifConditionEnum above keeps the value as it was passed.
    auto details = static_cast<IfTypeEnum>(GetConditionByTypeEnum(chosenConditionEnum));
    EditorTelemetry::WithAnswers(gameObject(), [details](MicroBehaviourManager& mb, MBPanel panel, int order, auto& answers) {
        mb.AddLoopIfSpecialLog(details, panel, order, &answers.main, &answers.functionOne, &answers.functionTwo);
    });
}

void IfActionBlock::ShowConditionWords() {
    engine::Label* shown = ifConditionText.get();
    if (!shown) return;
    const int index = ifConditionEnum - 1;
    const GameObject* entry =
        index >= 0 && index < static_cast<int>(conditionsObject.size()) ? conditionsObject[index].get() : nullptr;
    const engine::Transform* text = entry ? entry->transform.Find("Text") : nullptr;
    const auto* words = text ? text->gameObject()->GetComponent<engine::Label>() : nullptr;
    // The conditional produces a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::string& wanted = words ? words->text : std::string();
    if (shown->text != wanted) shown->text = wanted;
}

// areCommandsRunning has to be true for the list to open, whatever its name suggests.
void IfActionBlock::OpenConditionPanel() {
    CommandManager* manager = CommandManager::instance;
    // 1.
    if (isIfConditionLock || !manager || !manager->areCommandsRunning) return;

    // 2. Tutorial.
    if (EditorTutorial::IsOn()) EditorTutorial::Get()->OnEditorEvent(TutorialEvent::IfConditionOpening);

    // 3.
    GameObject* list = ifButtonsContainer.get();
    if (!list) return;
    list->SetActive(true);
    manager->ifContainerOpen = true;
    GameObject* backdrop = manager->tempLoopContainer.get();
    // This has to come before KeepInside, which shifts the list within its new parent. OnDestroy
    // relies on the move to tell an open list from a closed one.
    if (backdrop) EditorLayout::ReparentKeepingScreenPlace(list, backdrop);
    // A block near an edge of the screen: the whole list moves onto the screen.
    needToAdjustContainer = backdrop && EditorLayout::KeepInside(list, backdrop);

    // 4.
    SetActive(manager->tempLoopContainer, true);
    manager->TempLoopIfBlock = gameObject();
    EditorTelemetry::WithAnswers(gameObject(), [](MicroBehaviourManager& mb, MBPanel panel, int order, auto& answers) {
        mb.AddLoopIfSpecialLog(MicroBehaviourEnum::SpecialTarget::OpenIfList, panel, order, &answers.main,
                               &answers.functionOne, &answers.functionTwo);
    });
}

void IfActionBlock::CloseLoopCounterPanel() {
    CommandManager* manager = CommandManager::instance;
    GameObject* list = ifButtonsContainer.get();
    if (list) list->SetActive(false);
    if (manager) manager->ifContainerOpen = false;
    needToAdjustContainer = false;
    // Also runs for a list that was not opened, since SetCondition closes after a preset too.
    // Zeroing the local position undoes the shift that KeepInside may have made.
    if (GameObject* home = ifButtonsContainerParent.get(); home && list) {
        if (list->parent() != home) list->transform.SetParent(&home->transform, false);
        EditorLayout::SetLocalPosition(list, {0, 0});
    }
    if (manager) SetActive(manager->tempLoopContainer, false);
    // Choosing a condition therefore logs two entries: this one first, then the condition itself
    // from SetCondition.
    EditorTelemetry::WithAnswers(gameObject(), [](MicroBehaviourManager& mb, MBPanel panel, int order, auto& answers) {
        mb.AddLoopIfSpecialLog(MicroBehaviourEnum::SpecialTarget::UnselectLoopIfList, panel, order, &answers.main,
                               &answers.functionOne, &answers.functionTwo);
    });
}
