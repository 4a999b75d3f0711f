/*
 * Writes condition texts in the form that starconditions::Parts reads. Both sides take their key
 * words from ConditionKeyWord, so a changed word also changes which stored texts are recognised.
 */
#include "model/StarConditionText.h"

std::string_view ConditionKeyWord(ConditionKeys key) {
    switch (key) {
        case ConditionKeys::no_of_cmds: return "no_of_cmds";
        case ConditionKeys::no_of_cst: return "no_of_cst";
        case ConditionKeys::loop: return "loop";
        case ConditionKeys::ifCondition: return "if";
        case ConditionKeys::fcn1: return "fcn1";
        case ConditionKeys::fcn2: return "fcn2";
    }
    // A search for an empty word succeeds in any text, so a new key needs its own case before
    // Parts may search for it.
    return "";
}

std::string ComposeConditionString(ConditionKeys condition, std::string_view operatorText,
                                   std::string_view numberFieldText, std::string_view loopOrIfValue) {
    std::string text(ConditionKeyWord(condition));
    // Other keys ignore loopOrIfValue: (no_of_cmds, "<=", "", "3") gives no_of_cmds<=1.
    if (condition == ConditionKeys::loop || condition == ConditionKeys::ifCondition) {
        text += "(";
        text += loopOrIfValue.empty() ? std::string_view("1") : loopOrIfValue;
        text += ")";
    }
    text += operatorText;
    text += numberFieldText.empty() ? std::string_view("1") : numberFieldText;
    return text;
}
