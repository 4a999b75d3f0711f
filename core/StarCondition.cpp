/*
 * Keeps the operator, number and selector of a condition in the labels themselves: the choice
 * handlers write to them, and GetConditionString reads them back and composes the text afresh.
 * When a saved condition is filled in, SetCondition has to come before SetConditionDetails, which
 * writes the selector only if the current key has one.
 */
#include "core/StarCondition.h"

#include "model/StarConditionText.h"

void StarCondition::SetCondition(int chosenCondition, const std::string& conditionName) {
    // Relies on no_of_cmds being the lowest key and fcn2 the highest; a key added outside them
    // would be ignored.
    if (chosenCondition < static_cast<int>(ConditionKeys::no_of_cmds) ||
        chosenCondition > static_cast<int>(ConditionKeys::fcn2))
        return;
    condition = static_cast<ConditionKeys>(chosenCondition);
    if (conditionText) conditionText->text = conditionName;
    // HasSelector reads the condition assigned above, so the assignment has to come first.
    SetActive(loopOrIfSelector, HasSelector());
    // Closes a selector list left open when the key changes from loop to, say, fcn1.
    if (!HasSelector()) SetActive(loopOrIfButtonContainer, false);
}

void StarCondition::SetConditionDetails(const std::string& operatorText, const std::string& numberFieldText,
                                        const std::string& loopOrIfValue) {
    if (buttonText) buttonText->text = operatorText;
    if (numberField) numberField->text = numberFieldText;
    if (HasSelector() && loopOrIfText) loopOrIfText->text = loopOrIfValue;
}

const std::string& StarCondition::GetConditionString() {
    conditionString = ComposeConditionString(condition, TextOf(buttonText), TextOf(numberField),
                                             HasSelector() ? TextOf(loopOrIfText) : std::string());
    return conditionString;
}

void StarCondition::OnOpenButtonContainer() { SetActive(buttonContainer, true); }

void StarCondition::OnOpenLoopOrIfButtonContainer() {
    if (HasSelector()) SetActive(loopOrIfButtonContainer, true);
}

void StarCondition::OnChooseOperator(const std::string& operatorText) {
    if (buttonText) buttonText->text = operatorText;
    SetActive(buttonContainer, false);
}

void StarCondition::OnChooseLoopOrIfId(const std::string& loopOrIfValue) {
    if (loopOrIfText) loopOrIfText->text = loopOrIfValue;
    SetActive(loopOrIfButtonContainer, false);
}

void StarCondition::OnCloseButtonClick() { engine::GameObject::Destroy(gameObject()); }

void StarCondition::RemapReferences(const engine::CloneMap& map) {
    map.Remap(conditionText);
    map.Remap(buttonText);
    map.Remap(loopOrIfText);
    map.Remap(numberField);
    map.Remap(loopOrIfSelector);
    map.Remap(buttonContainer);
    map.Remap(loopOrIfButtonContainer);
}

std::string StarCondition::TextOf(const engine::Ref<engine::Label>& label) { return label ? label->text : std::string(); }
