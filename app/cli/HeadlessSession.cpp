#include "app/cli/HeadlessSession.h"

#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "telemetry/Log.h"

#include <chrono>
#include <random>
#include <unistd.h>

namespace {
std::filesystem::path MakeFolder() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("velmora-run-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) return candidate;
    }
    return {};
}
}  // namespace

HeadlessSession::HeadlessSession() : previousPersistent_(engine::Application::persistentDataPath()) {
    engine::Engine::Reset();
    engine::Debug::SetEcho(false);
    engine::Preferences::DeleteAll();
    GameDataCtx::ResetToStartValues();
    Log::Instance().Clear();
    folder_ = MakeFolder();
    if (!folder_.empty()) engine::Application::SetPersistentDataPath(folder_);
}

HeadlessSession::~HeadlessSession() {
    engine::Engine::Reset();
    engine::Preferences::DeleteAll();
    GameDataCtx::ResetToStartValues();
    engine::Application::SetPersistentDataPath(previousPersistent_);
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

