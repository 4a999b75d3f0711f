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
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kFolderPrefix = "velmora-run-";

// Folders of runs that were killed before they could remove theirs: "velmora-run-<pid>-<n>"
// whose process is gone and that belong to this user.
void RemoveStaleFolders(const std::filesystem::path& base) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        const char* digits = name.c_str() + std::char_traits<char>::length(kFolderPrefix);
        char* stop = nullptr;
        const long pid = std::strtol(digits, &stop, 10);
        if (stop == digits || *stop != '-' || pid <= 0 || pid == ::getpid()) continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
    }
}

std::filesystem::path MakeFolder() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    RemoveStaleFolders(base);
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / (kFolderPrefix + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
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

