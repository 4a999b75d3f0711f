#pragma once

// What a game test starts from: the engine's clean state, and the game's own process-wide
// state (the shared play context, the in-memory log) back at its start values.

#include "support/EngineState.h"

#include "model/GameDataCtx.h"
#include "telemetry/Log.h"

namespace testsupport {

inline void ResetGameState() {
    ResetEngineState();
    GameDataCtx::ResetToStartValues();
    Log::Instance().Clear();
}

}  // namespace testsupport
