/*
 * Listens to the engine's console and passes errors and exceptions on to the crash-report sink.
 * OnEnable registers a callback, and its nonzero id marks the component as listening until
 * stopListening removes it. HandleLog filters by analytics type and log type, takes the frames
 * from the stack text or, when that is empty, from the current call stack, and gives them to the
 * sink with a label built from the message.
 */
#include "telemetry/LogMessageManager.h"

#include "config/GameConfig.h"
#include "engine/GameObject.h"
#include "platform/CallStack.h"
#include "telemetry/CrashReportSink.h"
#include "telemetry/FirebaseCrashlyticsUtil.h"
#include "telemetry/LogableClass.h"

#include <algorithm>

// The listener id is not copied: it belongs to the original, and a copy holding it would remove
// the original's listener when destroyed. The copy registers its own in OnEnable.
LogMessageManager::LogMessageManager(const LogMessageManager& other)
    : LogableMonoBahaviour(other), exceptionLogging(other.exceptionLogging) {}

LogMessageManager::~LogMessageManager() { stopListening(); }

// The engine's errors go to the analytics service's crash reports unless another sink is set.
void LogMessageManager::Awake() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
    FirebaseCrashlyticsUtil::InstallCrashReportSink();
}

void LogMessageManager::OnEnable() {
    if (!exceptionLogging || isListening()) return;
    engine::Ref<LogMessageManager> self(this);
    listenerId_ = engine::Debug::AddListener(
        [self](const std::string& message, const std::string& stack, engine::LogType type) {
            if (auto* me = self.get()) me->HandleLog(message, stack, type);
        });
}

void LogMessageManager::OnDisable() { stopListening(); }

void LogMessageManager::OnDestroy() { stopListening(); }

// OnDisable, OnDestroy and the destructor may all come here; resetting the id makes the later
// calls do nothing.
void LogMessageManager::stopListening() {
    if (!isListening()) return;
    engine::Debug::RemoveListener(listenerId_);
    listenerId_ = 0;
}

std::vector<std::string> LogMessageManager::StackFrames(const std::string& stack) {
    std::vector<std::string> frames;
    size_t start = 0;
    while (start < stack.size() && static_cast<int>(frames.size()) < MAX_LOG_STACK) {
        size_t end = stack.find('\n', start);
        if (end == std::string::npos) end = stack.size();
        std::string line = stack.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are dropped before they can count towards MAX_LOG_STACK.
        if (line.find_first_not_of(" \t") != std::string::npos) frames.push_back(std::move(line));
        start = end + 1;
    }
    return frames;
}

// "Class.Method" of the frames below the engine's console, innermost first: the code that wrote
// the message and its callers.
std::vector<std::string> LogMessageManager::CallerFrames() {
    std::vector<std::string> functions = platform::CallStack::Functions(0, 64);
    std::size_t first = 0;
    for (std::size_t i = 0; i < functions.size(); ++i)
        if (functions[i].find("engine::Debug::") != std::string::npos) first = i + 1;
    std::vector<std::string> frames;
    for (std::size_t i = first; i < functions.size() && static_cast<int>(frames.size()) < MAX_LOG_STACK; ++i) {
        std::string name = Quorvane::LogableClass::ClassMethodName(functions[i]);
        if (!name.empty()) frames.push_back(std::move(name));
    }
    return frames;
}

void LogMessageManager::HandleLog(const std::string& message, const std::string& stack, engine::LogType type) {
    if (GameConfig::AnalyticsType() != GameConfigEnum::AnalyticsType::Firebase) return;
    if (std::find(CUSTOM_EXCEPTION_LOG_LEVEL_LIST.begin(), CUSTOM_EXCEPTION_LOG_LEVEL_LIST.end(), type) ==
        CUSTOM_EXCEPTION_LOG_LEVEL_LIST.end())
        return;
    // An error written while reporting must not be reported again (and again).
    if (forwarding_) return;
    forwarding_ = true;
    try {
        std::string label = CUSTOM_EXCEPTION + " - <" + message + ">";
        std::vector<std::string> frames = stack.empty() ? CallerFrames() : StackFrames(stack);
        if (auto sink = CrashReportSink::Current()) sink->LogCustomException(label, frames);
    } catch (...) {
        // Crash reporting never takes the game down.
    }
    // This is reached after a caught exception too; otherwise one failed report would leave the
    // flag set and silence the later ones.
    forwarding_ = false;
}
