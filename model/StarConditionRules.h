#pragma once

#include "model/StarConditionCounts.h"
#include "model/StarConditionKeys.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The evaluation of star conditions over a finished program and its run.
//
// A condition is one or more sub-conditions joined by "&&". A sub-condition is a key
// (no_of_cmds, no_of_cst, loop, if, fcn1, fcn2), for loop and if followed by "(" selector ")",
// then an operator and a whole number: no_of_cmds<=10, loop(3)>=1, loop(k)>=1, if(n)=0.
// Only the first character of a selector counts: a digit, "n" (any) or "k" (the endless loop).
namespace starconditions {

// Looked for in this order, so "<=" and ">=" are found before "<", ">" and "=".
constexpr std::array<std::string_view, 5> kOperators{"<=", "<", ">=", ">", "="};

// Receives the notes the evaluation writes ("k does not exist in loop", ...); may be empty.
using NoteSink = std::function<void(std::string_view)>;

// The stars of a won stage, 1 to 3, from its "star_2" and "star_3" texts.
int StarCount(std::string_view star2, std::string_view star3, const StarConditionCounts& counts,
              const NoteSink& note = {});

// One sub-condition of a condition text, read and tested.
struct ConditionPart {
    bool known = false;  // the piece names a key; an unknown piece is never met
    ConditionKeys key = ConditionKeys::no_of_cmds;
    int operationIndex = -1;  // position of its operator in kOperators (-1: none)
    int wanted = 0;           // the number it compares with
    std::string selector;     // loop and if: the selector's character ("" when none)
    int actual = 0;           // what the program and its run have of the key
    bool met = false;
};

// The sub-conditions of a condition text, in order (an empty text is one unknown piece).
std::vector<ConditionPart> Parts(std::string_view condition, const StarConditionCounts& counts,
                                 const NoteSink& note = {});

// What the program and its run have of a key (for loop and if, of the selector's kind).
int Value(const StarConditionCounts& counts, ConditionKeys condition, std::string_view loopOrIfValue,
          const NoteSink& note = {});

// Whether every sub-condition of a condition text holds.
bool Evaluate(std::string_view condition, const StarConditionCounts& counts, const NoteSink& note = {});

// Whether one sub-condition holds. operationIndex is the position of its operator in kOperators
// (-1: none); loopOrIfValue is the selector of loop and if (possibly empty).
bool IsMet(const StarConditionCounts& counts, int operationIndex, ConditionKeys condition, int conditionValue,
           std::string_view loopOrIfValue, const NoteSink& note = {});

}  // namespace starconditions
