#pragma once

#include "model/StarConditionKeys.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <string>

// One star condition composed from choices on a stage-authoring screen: a key, an operator, a
// number and, for loop and if, a selector. It shows each choice on its label and composes the
// condition text the stage definition carries.
class StarCondition : public engine::Component {
public:
    std::string conditionString;  // the text composed last
    ConditionKeys condition = ConditionKeys::no_of_cmds;

    engine::Ref<engine::Label> conditionText;  // the key's name
    engine::Ref<engine::Label> buttonText;     // the operator
    engine::Ref<engine::Label> loopOrIfText;   // the loop count or if condition it tests
    engine::Ref<engine::Label> numberField;    // the number typed in
    engine::Ref<engine::GameObject> loopOrIfSelector;        // shown only for loop and if
    engine::Ref<engine::GameObject> buttonContainer;         // the list of operators
    engine::Ref<engine::GameObject> loopOrIfButtonContainer; // the list of selectors

    // A key outside the known ones is ignored.
    void SetCondition(int chosenCondition, const std::string& conditionName);
    void SetConditionDetails(const std::string& operatorText, const std::string& numberFieldText,
                             const std::string& loopOrIfValue);
    const std::string& GetConditionString();

    void OnOpenButtonContainer();
    void OnOpenLoopOrIfButtonContainer();
    void OnChooseOperator(const std::string& operatorText);
    void OnChooseLoopOrIfId(const std::string& loopOrIfValue);
    void OnCloseButtonClick();

    void RemapReferences(const engine::CloneMap& map) override;

private:
    bool HasSelector() const { return condition == ConditionKeys::loop || condition == ConditionKeys::ifCondition; }
    static std::string TextOf(const engine::Ref<engine::Label>& label);
};
