#pragma once

// What a game test starts from: the engine's clean state, and the game's own process-wide
// state (the shared play context, the in-memory log) back at its start values.

#include "support/EngineState.h"

#include "model/GameDataCtx.h"
#include "telemetry/Log.h"

#include <string>

namespace testsupport {

inline void ResetGameState() {
    ResetEngineState();
    GameDataCtx::ResetToStartValues();
    Log::Instance().Clear();
}

// Whether a line of the in-memory log holds the text.
inline bool Logged(const std::string& text) {
    for (const auto& record : Log::Instance().GetAllLogs())
        if (record.message.find(text) != std::string::npos) return true;
    return false;
}

// The in-memory log, a line per record (for failure messages).
inline std::string AllLogs() {
    std::string all;
    for (const auto& record : Log::Instance().GetAllLogs()) all += record.message + "\n";
    return all;
}

}  // namespace testsupport
