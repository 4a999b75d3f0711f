/*
 * Scans README text line by line, keeping a pointer to the current stage's entry so that the item
 * lines below a heading fill that entry.
 */
#include "app/cli/ShippedPrograms.h"

#include <cstdlib>
#include <regex>
#include <sstream>

std::map<std::string, ShippedProgram> ReadShippedPrograms(const std::string& readmeText) {
    static const std::regex kHeading(R"(^## (\S+\.json)\b)");
    static const std::regex kItem(R"(^- (Program|Function 1|Function 2|Wins with): (.*)$)");
    static const std::regex kCode(R"(`([^`]*)`)");
    std::map<std::string, ShippedProgram> programs;
    ShippedProgram* current = nullptr;
    std::istringstream in(readmeText);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_search(line, m, kHeading)) {
            // Later insertions do not move map entries, so the pointer stays valid. A repeated
            // heading reopens the same entry, and its items overwrite the earlier ones.
            current = &programs[m[1]];
        } else if (line.rfind("## ", 0) == 0) {
            // Without this reset, items under an unrelated heading would be credited to the stage
            // before it.
            current = nullptr;
        } else if (current && std::regex_match(line, m, kItem)) {
            const std::string key = m[1], value = m[2];
            std::smatch code;
            // A value without backticks is taken whole.
            const std::string text = std::regex_search(value, code, kCode) ? std::string(code[1]) : value;
            if (key == "Program") current->program = text;
            else if (key == "Function 1") current->functionOne = text;
            else if (key == "Function 2") current->functionTwo = text;
            else current->stars = std::atoi(value.c_str());
        }
    }
    return programs;
}
