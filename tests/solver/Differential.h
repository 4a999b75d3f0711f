#pragma once

// One play run both ways: through `velmora-cli run` (the game scene, in this process) and
// through the interpreter, with what each reports side by side.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace differential {

struct Report {
    std::string ending;
    int stars = 0, crystals = 0, crystalsInMap = 0, blocks = 0;
    int x = 0, y = 0, z = 0, yaw = 0;
    std::vector<std::string> events;
    double seconds = 0;  // from the run button to the end; not compared (the interpreter's clock is a model)
};
std::string Describe(const Report& r);

struct Case {
    std::filesystem::path stageFile;
    std::string program, f1, f2;
    uint32_t seed = 0;  // the game's random stream: fills the magic boxes
    double maxSeconds = 1200;
};

// The game's report; empty when the CLI refused the input (with its message in error).
std::optional<Report> RunGame(const Case& c, std::string& error);
// The interpreter's, with the magic boxes filled as the game fills them from the seed.
Report RunInterpreter(const Case& c);
// The box fillings (per box of the definition) the game makes from a seed.
std::vector<bool> GameBoxFilling(uint32_t seed, int boxes, int goodBoxes);

}  // namespace differential
