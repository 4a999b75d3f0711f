#pragma once

// What an engine test starts from, whatever the case before it left behind.

#include "support/TestDirs.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"

#include <filesystem>
#include <string>

namespace testsupport {

// No objects, scenes, singletons or tasks, the clock at zero, no preferences, an empty console
// history.
inline void ResetEngineState() {
    engine::Engine::Reset();
    engine::Preferences::DeleteAll();
    engine::Debug::ClearHistory();
}

// The application's writable data folder is a fresh folder of this object's own while it lives;
// the folder before comes back when it goes.
class PersistentDataDir {
public:
    explicit PersistentDataDir(const std::string& prefix = "velmora-data")
        : dir_(prefix), previous_(engine::Application::persistentDataPath()) {
        engine::Application::SetPersistentDataPath(dir_.path());
    }
    ~PersistentDataDir() { engine::Application::SetPersistentDataPath(previous_); }
    PersistentDataDir(const PersistentDataDir&) = delete;
    PersistentDataDir& operator=(const PersistentDataDir&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return dir_ / relative; }

private:
    TempDir dir_;
    std::filesystem::path previous_;
};

}  // namespace testsupport
