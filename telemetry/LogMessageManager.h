#pragma once

#include "engine/Debug.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <array>
#include <string>
#include <vector>

// Persistent component that hands the engine's errors and exceptions to the crash-report
// sink when the build reports to Firebase.
class LogMessageManager : public Quorvane::LogableMonoBahaviour {
public:
    static inline const std::string CUSTOM_EXCEPTION = "QV_CUSTOM_EXCEPTION";
    static constexpr int MAX_LOG_STACK = 10;
    static constexpr std::array<engine::LogType, 2> CUSTOM_EXCEPTION_LOG_LEVEL_LIST = {engine::LogType::Exception,
                                                                                      engine::LogType::Error};

    bool exceptionLogging = true;

    LogMessageManager() = default;
    LogMessageManager(const LogMessageManager& other);
    ~LogMessageManager() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // One message of the engine's console.
    void HandleLog(const std::string& message, const std::string& stack, engine::LogType type);
    bool isListening() const { return listenerId_ != 0; }

    // The first MAX_LOG_STACK lines of an engine stack text, blank lines left out.
    static std::vector<std::string> StackFrames(const std::string& stack);
    // The first MAX_LOG_STACK frames of the current call stack below the engine's console, as
    // "Class.Method" (the engine's messages come without a stack text).
    static std::vector<std::string> CallerFrames();

private:
    void stopListening();
    int listenerId_ = 0;
    bool forwarding_ = false;
};
