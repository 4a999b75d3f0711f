/*
 * Builds the one-line message for what() and keeps its parts as separate members. In the
 * constructor the base class is initialised first, so Describe reads source and problem before
 * they are moved from.
 */
#include "model/StageDefinitionError.h"

namespace {

std::string Describe(const std::string& source, const std::string& problem, int line, int column) {
    std::string text = source.empty() ? std::string("stage definition") : source;
    if (line > 0) {
        text.append(":").append(std::to_string(line));
        text.append(":").append(std::to_string(column));
    }
    text.append(": ").append(problem);
    return text;
}

}  // namespace

StageDefinitionError::StageDefinitionError(std::string source, std::string problem, int line, int column)
    : std::runtime_error(Describe(source, problem, line, column)),
      source_(std::move(source)),
      problem_(std::move(problem)),
      line_(line),
      column_(column) {}
