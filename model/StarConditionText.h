#pragma once

#include "model/StarConditionKeys.h"

#include <string>
#include <string_view>

// The word a condition text uses for a key: its name, "if" for ifCondition.
std::string_view ConditionKeyWord(ConditionKeys key);

// The condition text that the star-condition composing widget builds from its choices: the key
// word, for loop and ifCondition "(" selector ")", the operator text and the number. An empty
// number or selector is written "1". For example (loop, ">=", "", "3") gives loop(3)>=1.
std::string ComposeConditionString(ConditionKeys condition, std::string_view operatorText,
                                   std::string_view numberFieldText, std::string_view loopOrIfValue);
