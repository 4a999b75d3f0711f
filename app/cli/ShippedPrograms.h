#pragma once

#include <map>
#include <string>

// The programs a catalogue's README claims for its stages: per stage file, the section
// "## <file> — Title" with "- Program: `...`", "- Function 1: `...`", "- Function 2: `...`" and
// "- Wins with: N stars".
struct ShippedProgram {
    std::string program, functionOne, functionTwo;
    int stars = -1;  // -1: the README claims none
};

std::map<std::string, ShippedProgram> ReadShippedPrograms(const std::string& readmeText);
