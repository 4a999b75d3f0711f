#pragma once

#include <stdexcept>
#include <string>

// A stage definition that cannot be read at all: not JSON, not an object at the top, or a
// file that cannot be opened. what() is one line: where, then what is wrong.
class StageDefinitionError : public std::runtime_error {
public:
    // line and column count from 1; 0 when the problem has no position in the text.
    StageDefinitionError(std::string source, std::string problem, int line = 0, int column = 0);

    const std::string& source() const { return source_; }
    const std::string& problem() const { return problem_; }
    int line() const { return line_; }
    int column() const { return column_; }

private:
    std::string source_;
    std::string problem_;
    int line_;
    int column_;
};
