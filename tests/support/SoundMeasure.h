#pragma once

// What sox hears in a sound file: its length and loudness, from "sox FILE -n stat".

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

struct Loudness {
    float seconds = 0;
    float rms = 0;  // RMS amplitude, 0 (silence) to 1
};

inline Loudness Measure(const std::filesystem::path& file) {
    Loudness found;
    const std::string command = "sox '" + file.string() + "' -n stat 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return found;
    char line[256];
    while (fgets(line, sizeof line, pipe.get())) {
        const std::string text(line);
        const auto colon = text.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = text.substr(0, colon);
        const float value = std::strtof(text.c_str() + colon + 1, nullptr);
        if (name.rfind("Length (seconds)", 0) == 0) found.seconds = value;
        if (name.rfind("RMS     amplitude", 0) == 0) found.rms = value;
    }
    return found;
}

}  // namespace testsupport
