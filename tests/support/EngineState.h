#pragma once

// What an engine test starts from, whatever the case before it left behind.

#include "support/TestDirs.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// No objects, scenes, singletons or tasks, the clock at zero, no preferences, an empty console
// history.
inline void ResetEngineState() {
    engine::Engine::Reset();
    engine::Preferences::DeleteAll();
    engine::Debug::ClearHistory();
}

// Runs frames of the engine, with a short real pause between them (a server or a worker answers
// in real time), until the predicate holds or the wall-clock limit passes. Returns whether it
// held, and how many frames ran when asked.
inline bool PumpUntil(const std::function<bool()>& done, double wallSeconds = 10.0, int* frames = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    int count = 0;
    bool held = true;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            held = false;
            break;
        }
        engine::Engine::Frame();
        ++count;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (frames) *frames = count;
    return held;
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
