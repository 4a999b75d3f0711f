#pragma once

// Random small plays for comparing the interpreter with the game: a stage with every kind of
// object, a program with loops, ifs and both functions.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>

namespace playgen {

struct GeneratedPlay {
    nlohmann::ordered_json stage;
    std::string program, f1, f2;  // command notation
};

GeneratedPlay Generate(uint32_t seed);

}  // namespace playgen
