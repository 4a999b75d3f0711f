/*
 * Drives frames in a fixed order: starts, as many fixed steps as the elapsed time holds, input,
 * pumps, updates, tasks, rendering, then clean-up and a pending scene load. The Run functions
 * repeat Frame by count, by time or until a condition holds. Frame time, leftover fixed time and
 * the pumps are kept in function-local statics.
 */
#include "engine/Engine.h"

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/Task.h"
#include "engine/Time.h"

#include <utility>
#include <vector>

namespace engine {
namespace {
struct Loop {
    float frameTime = Engine::kDefaultFrameTime;
    double accumulator = 0.0;
    double fixedTime = 0.0;
};
Loop& loop() {
    static Loop l;
    return l;
}

struct Pumps {
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> list;
};
Pumps& pumps() {
    static Pumps p;
    return p;
}

void RunFramePumps() {
    // A copy of the ids, so that a pump can add or remove pumps while they run.
    std::vector<int> ids;
    for (auto& [id, pump] : pumps().list) ids.push_back(id);
    for (int id : ids) {
        // Looked up afresh, so a pump removed by an earlier one is skipped, and copied, so that a
        // pump removing itself does not destroy the function being run.
        std::function<void()> pump;
        for (auto& [pid, p] : pumps().list)
            if (pid == id) pump = p;
        if (pump) pump();
    }
}
}  // namespace

void Engine::Frame(float dt) {
    auto& l = loop();
    Time::BeginFrame(dt);
    World::CallStarts();

    l.accumulator += dt;
    constexpr double step = Time::kFixedDeltaTime;
    // Leftover time carries over: if the step were 0.02, a dt of 0.05 would run two steps and keep
    // 0.01. The small tolerance stops rounding from delaying a step that is due.
    while (l.accumulator + 1e-9 >= step) {
        l.accumulator -= step;
        l.fixedTime += step;
        Time::SetFixedTime(static_cast<float>(l.fixedTime));
        World::CallStarts();
        World::CallFixedUpdate();
        detail::PhysicsStep();
        Tasks::ResumeFixedStep();
    }

    detail::DispatchInput();
    RunFramePumps();
    // Repeated because the stages above may have created components, which need Start before their
    // first Update.
    World::CallStarts();
    World::CallUpdate();
    Tasks::ResumeFrame();
    World::CallLateUpdate();
    detail::RenderFrame();
    Tasks::ResumeEndOfFrame();
    World::PurgeDestroyed();
    SceneManager::ProcessPendingLoad();
    Preferences::Save();
    Time::EndFrame();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Frame(loop().frameTime);
}

void Engine::RunFor(float seconds) {
    // The margin avoids an extra frame when summed frame times land just short of the end.
    double end = Time::timeExact() + seconds - 1e-6;
    while (Time::timeExact() < end) Frame(loop().frameTime);
}

bool Engine::RunUntil(const std::function<bool()>& predicate, float maxSeconds) {
    double end = Time::timeExact() + maxSeconds;
    while (true) {
        if (predicate && predicate()) return true;
        if (Time::timeExact() >= end) return false;
        Frame(loop().frameTime);
    }
}

void Engine::SetFrameTime(float dt) { loop().frameTime = dt > 0 ? dt : kDefaultFrameTime; }
float Engine::frameTime() { return loop().frameTime; }

int Engine::AddFramePump(std::function<void()> pump) {
    int id = pumps().nextId++;
    pumps().list.emplace_back(id, std::move(pump));
    return id;
}

void Engine::RemoveFramePump(int id) {
    auto& list = pumps().list;
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

void Engine::Reset() {
    Tasks::Reset();
    World::DestroyEverything();
    detail::ResetModules();
    SceneManager::Reset();
    detail::ResetSingletons();
    Time::Reset();
    // Also puts the frame time back to its default; the pumps stay registered.
    loop() = Loop{};
}

}  // namespace engine
