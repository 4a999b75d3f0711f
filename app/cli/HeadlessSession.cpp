/*
 * Puts process-wide state (engine, preferences, game data, log) back to its start for one play and
 * clears up again on destruction. As that state is shared, sessions must not overlap.
 */
#include "app/cli/HeadlessSession.h"

#include "app/RunFolders.h"

#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "telemetry/Log.h"

HeadlessSession::HeadlessSession() : previousPersistent_(engine::Application::persistentDataPath()) {
    engine::Engine::Reset();
    engine::Debug::SetEcho(false);
    engine::Preferences::DeleteAll();
    GameDataCtx::ResetToStartValues();
    Log::Instance().Clear();
    folder_ = runfolders::Make("velmora-run-");
    // Without a folder the previous path stays in force, and dataFolder() is empty for callers to
    // test.
    if (!folder_.empty()) engine::Application::SetPersistentDataPath(folder_);
}

HeadlessSession::~HeadlessSession() {
    engine::Engine::Reset();
    engine::Preferences::DeleteAll();
    GameDataCtx::ResetToStartValues();
    engine::Application::SetPersistentDataPath(previousPersistent_);
    if (!folder_.empty()) {
        // With an error code, a failed removal is ignored instead of throwing from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

