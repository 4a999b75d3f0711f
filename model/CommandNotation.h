#pragma once

#include "model/AnswerJSON.h"

#include <string>
#include <string_view>
#include <vector>

// A program written as text, one code per block, separated by commas:
//
//   N S W E      Up, Down, Left, Right          F   Forward
//   TL TR        RotateLeft, RotateRight        C   Collect
//   J            Jump                           Stop
//   F1 F2        call function one / two
//   LP_L1 .. LP_L5, LP_Linf                     a Loop of count 1..5 or endless
//   IF_Cs IF_Cl IF_Cr IF_Cc                     an If on GoodCrystal, CanGoLeft, CanGoRight, CantGoForward
//
// The blocks inside a Loop follow it and end with LP_end; inside an If, with IF_end:
//   "F,TL,LP_L2,F,C,LP_end,IF_Cs,J,IF_end,F1"
// They may also be put in brackets right after the Loop or If code:
//   "F,TL,LP_L2(F,C),IF_Cs(J),F1"
// Blanks around codes are ignored. A Loop or If may stand inside one Loop or If, not deeper.
struct CommandNotationResult {
    std::vector<AnswerJSON> commands;  // "order" numbered within each list, "id" 0
    std::string error;                 // what is wrong and where; empty when the text was read
    int errorColumn = 0;               // 1-based column of the fault; 0 without an error

    bool ok() const { return error.empty(); }
};

CommandNotationResult ParseCommandNotation(std::string_view text);

// The flat notation of a program (closers LP_end / IF_end). Children of call blocks are not
// written; a count or condition that names nothing is written as the game reads it
// (a single pass, CanGoLeft); an unknown command as "?" followed by its number.
std::string FormatCommandNotation(const std::vector<AnswerJSON>& commands);
