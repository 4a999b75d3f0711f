#pragma once

#include "telemetry/AnalyticsSink.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The analytics and crash-reporting service, one per process (reached through engine::Singleton).
// It starts once and gates every call on its state: Initial → Starting → Started or
// FailedToStart, never back. Behind it is an AnalyticsSink chosen by the setting SinkKey:
// "file" (the default: JSON lines in the writable data folder), "server" (the event-log server)
// or "none" (the start fails and nothing is ever reported).
//
// The sink's dependency check runs on a worker thread that only writes the status; the main
// thread sees the outcome at the end of a frame, logs it and hands the sink what it was given.
class FirebaseServices : public Quorvane::LogableMonoBahaviour {
public:
    enum class Status : int { Initial = 0, Starting = 1, Started = 2, FailedToStart = 3 };
    static inline const std::string SinkKey = "QV_ANALYTICS_SINK";
    // Android releases above this API level are not supported by the service.
    static constexpr int kMaxAndroidAPILevel = 33;

    static Status CurrentStatus() { return currentStatus_.load(std::memory_order_acquire); }

    ~FirebaseServices() override;
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Starts the service, only from Initial.
    void StartServices();
    void InitFirebase();
    // The Android API level; 0 when it cannot be read or the app does not run on Android.
    static int GetAndroidAPILevel();
    // Marks the start failed for the process and stops every waiting task.
    void InitFirebaseFailedAction();
    // onReady(true) once started, onReady(false) when the start failed; a start still running
    // is waited for (a failure then ends the wait without calling onReady).
    void CheckStatusAndDoAction(std::function<void(bool)> onReady);
    void WaitForServicesStartedAndDoAction(std::function<void(bool)> onReady);

    // The sink once started, else nullptr.
    AnalyticsSink* sink() { return CurrentStatus() == Status::Started ? sink_.get() : nullptr; }
    // The sink when a record may go to it at once: started, and no earlier call still waiting.
    AnalyticsSink* readySink() { return waiting_ == 0 ? sink() : nullptr; }

    // The platform the service runs on: nullopt on a desktop, else the Android API level (0 when
    // unreadable). Default: the engine's platform name ("Android" → 0).
    static void SetAndroidAPILevelSource(std::function<std::optional<int>()> source);
    // Makes the sink instead of the setting (nullptr: the setting again).
    static void SetSinkFactory(std::function<std::unique_ptr<AnalyticsSink>()> factory);
    // Back to Initial, as at the start of a process; the instance's end does it.
    static void ResetStatus();

private:
    std::unique_ptr<AnalyticsSink> MakeSink();
    void CollectStart();

    static inline std::atomic<Status> currentStatus_{Status::Initial};
    std::unique_ptr<AnalyticsSink> sink_;
    std::thread worker_;
    std::mutex problemLock_;
    std::string problem_;  // written by the worker before the status
    bool outcomeLogged_ = false;
    int waiting_ = 0;  // calls waiting for the start, in the order they came
};
