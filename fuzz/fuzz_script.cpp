// A screenshot script as a player (or an attacker) writes it: parsed, and every step that lets
// the game run stays within its bound; a named shot stays beside the screenshot.

#include "FuzzInput.h"

#include "engine/Engine.h"
#include "render/ScriptRunner.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<render::ScriptStep> steps;
    std::string error;
    if (!render::ScriptRunner::Parse(std::string(fuzz::Text(data, size)), steps, error)) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    double frames = 0;
    for (const auto& step : steps) {
        if (step.verb == "wait") {
            const double seconds = std::stod(step.args[0]);
            FUZZ_CHECK(seconds >= 0 && seconds <= render::ScriptRunner::kMaxWaitSeconds);
            frames += std::round(seconds / engine::Engine::kDefaultFrameTime);
        } else if (step.verb == "frames") {
            const double count = std::stod(step.args[0]);
            FUZZ_CHECK(count >= 0 && count <= static_cast<double>(render::ScriptRunner::kMaxFrames));
            frames += std::floor(count);
        } else if (step.verb == "shot" && !step.args.empty()) {
            FUZZ_CHECK(step.args[0].find('/') == std::string::npos && step.args[0] != "..");
        }
    }
    FUZZ_CHECK(frames <= static_cast<double>(render::ScriptRunner::kMaxScriptFrames) + 1);
    return 0;
}
