#pragma once

#include <filesystem>
#include <string>

namespace engine {

// A sound by name. The file is found through Resources; the length is 0 when unknown.
struct AudioClip {
    std::string name;
    std::filesystem::path path;
    float length = 0;

    bool valid() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

}  // namespace engine
