/*
 * Starts the analytics sink and holds callers back until it is usable. The first
 * CheckStatusAndDoAction triggers the start, a worker thread runs the sink's check and publishes
 * the result through the atomic currentStatus_, and CollectStart joins the worker on the main
 * thread. Calls made meanwhile wait in coroutines counted by waiting_, and LateUpdate flushes the
 * sink each frame once it has started.
 */
#include "telemetry/FirebaseServices.h"

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Task.h"
#include "telemetry/FileAnalyticsSink.h"
#include "telemetry/ServerAnalyticsSink.h"

#include <exception>

namespace {
constexpr auto kCat = LogCategory::System;

// A static inside a function is built on first use, so the source can be set during static
// initialisation too.
std::function<std::optional<int>()>& APILevelSource() {
    static std::function<std::optional<int>()> source;
    return source;
}
std::function<std::unique_ptr<AnalyticsSink>()>& SinkFactory() {
    static std::function<std::unique_ptr<AnalyticsSink>()> factory;
    return factory;
}

// No value means there is no level to check, while 0 stands for Android with an unreadable level
// and passes the limit. With a limit of 33, level 33 starts and 34 is refused.
std::optional<int> PlatformAPILevel() {
    if (APILevelSource()) return APILevelSource()();
    if (engine::Application::platformName() == "Android") return 0;
    return std::nullopt;
}

// The wait ends only on Started; after a failure the coroutine is stopped instead. The callback is
// taken by value so that it lives in the coroutine across frames.
engine::Task WaitForStarted(std::function<void(bool)> onReady) {
    co_await engine::WaitUntil([] { return FirebaseServices::CurrentStatus() == FirebaseServices::Status::Started; });
    onReady(true);
}
}  // namespace

// The one instance lives as long as the process; once it is gone a new one starts afresh.
FirebaseServices::~FirebaseServices() {
    // The worker uses this object's members, and destroying a thread that is still joinable ends
    // the process. The reset comes after the join, or the worker could overwrite Initial with its
    // own result.
    if (worker_.joinable()) worker_.join();
    ResetStatus();
}

void FirebaseServices::SetAndroidAPILevelSource(std::function<std::optional<int>()> source) {
    APILevelSource() = std::move(source);
}

void FirebaseServices::SetSinkFactory(std::function<std::unique_ptr<AnalyticsSink>()> factory) {
    SinkFactory() = std::move(factory);
}

void FirebaseServices::ResetStatus() { currentStatus_.store(Status::Initial, std::memory_order_release); }

void FirebaseServices::Awake() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

int FirebaseServices::GetAndroidAPILevel() { return PlatformAPILevel().value_or(0); }

std::unique_ptr<AnalyticsSink> FirebaseServices::MakeSink() {
    // An installed factory takes precedence over the setting, even when it returns no sink.
    if (SinkFactory()) return SinkFactory()();
    const std::string kind = engine::Preferences::GetString(SinkKey, "file");
    const auto folder = engine::Application::persistentDataPath();
    if (kind == "file") return std::make_unique<FileAnalyticsSink>(folder);
    if (kind == "server") return std::make_unique<ServerAnalyticsSink>(GameConfig::PLLogURL() + "/api/v1/pixel", folder);
    if (kind != "none") QVLOG_Important("Unknown analytics sink \"" + kind + "\"; analytics is off", kCat);
    return nullptr;
}

void FirebaseServices::StartServices() {
    // Makes further calls do nothing; a failed start is not tried again unless the status is
    // reset.
    if (CurrentStatus() != Status::Initial) return;
    // The service runs on desktops, and on Android up to kMaxAndroidAPILevel.
    if (auto level = PlatformAPILevel(); level && *level > kMaxAndroidAPILevel) {
        QVLOG_Important("Analytics is not supported on Android API level " + std::to_string(*level), kCat);
        InitFirebaseFailedAction();
        return;
    }
    InitFirebase();
}

void FirebaseServices::InitFirebase() {
    try {
        sink_ = MakeSink();
        if (!sink_) {
            QVLOG_Normal("Analytics sink is none: analytics and crash reports are off", kCat);
            InitFirebaseFailedAction();
            return;
        }
        // Must come before the thread is created: a quick worker could otherwise publish Started
        // and have it overwritten by Starting.
        currentStatus_.store(Status::Starting, std::memory_order_release);
        if (engine::Application::isDebugBuild()) QVLOG_Trace("Analytics log level: debug", kCat);
        AnalyticsSink* sink = sink_.get();
        worker_ = std::thread([this, sink] {
            std::string problem;
            // An exception that leaves a thread's function ends the process, so it is turned into
            // a problem text and becomes a failed start.
            try {
                problem = sink->CheckDependencies();
            } catch (const std::exception& e) {
                problem = e.what();
            }
            {
                std::lock_guard<std::mutex> lock(problemLock_);
                problem_ = problem;
            }
            // Published last, with release order: a main thread that reads Started also sees
            // everything the check wrote to the sink.
            currentStatus_.store(problem.empty() ? Status::Started : Status::FailedToStart, std::memory_order_release);
        });
    } catch (const std::exception& e) {
        QVLOG_Important(std::string("InitFirebase Exception: ") + e.what(), kCat);
        InitFirebaseFailedAction();
    }
}

void FirebaseServices::InitFirebaseFailedAction() {
    currentStatus_.store(Status::FailedToStart, std::memory_order_release);
    StopAllCoroutines();
    // Stopped coroutines never reach their own decrement, so the count is cleared by hand.
    waiting_ = 0;
}

// The main thread's side of the start: the outcome the worker wrote, logged once.
void FirebaseServices::CollectStart() {
    // The thread is joinable only between its creation and its join, so this returns at once when
    // no worker was started or its outcome was already collected.
    if (outcomeLogged_ || !worker_.joinable()) return;
    const Status status = CurrentStatus();
    // Joining now would hold up the frame until the check is over.
    if (status == Status::Starting) return;
    worker_.join();
    outcomeLogged_ = true;
    std::string problem;
    {
        std::lock_guard<std::mutex> lock(problemLock_);
        problem = problem_;
    }
    if (status == Status::Started) {
        QVLOG_Normal("Analytics started; sink: " + sink_->Name(), kCat);
    } else {
        QVLOG_Important("Could not resolve all Firebase dependencies: " + problem, kCat);
        InitFirebaseFailedAction();
        // The worker has been joined, so nothing is using the sink any more.
        sink_.reset();
    }
}

void FirebaseServices::LateUpdate() {
    // Collected before flushing, so the start is logged ahead of the sink's first write.
    CollectStart();
    if (AnalyticsSink* s = sink()) s->Flush();
}

void FirebaseServices::OnDestroy() {
    if (worker_.joinable()) worker_.join();
    CollectStart();
    if (AnalyticsSink* s = sink()) s->Flush();
}

void FirebaseServices::CheckStatusAndDoAction(std::function<void(bool)> onReady) {
    // The status is read again below because StartServices can fail at once, for example when the
    // sink is "none".
    if (CurrentStatus() == Status::Initial) StartServices();
    switch (CurrentStatus()) {
        case Status::FailedToStart:
            onReady(false);
            return;
        case Status::Started:
            // Calls still waiting for the start go first: nothing overtakes them.
            if (waiting_ > 0) {
                // If A was posted during the start and B arrives after Started but before A's
                // coroutine resumes, B has to queue behind A.
                WaitForServicesStartedAndDoAction(std::move(onReady));
                return;
            }
            // The worker may have finished within this frame; its outcome is taken first.
            CollectStart();
            if (CurrentStatus() == Status::Started) onReady(true);
            return;
        default:
            WaitForServicesStartedAndDoAction(std::move(onReady));
    }
}

void FirebaseServices::WaitForServicesStartedAndDoAction(std::function<void(bool)> onReady) {
    // Counted before the coroutine starts; while the count is above zero readySink gives nullptr,
    // which sends new events through the gate as well. The worker never touches this plain int.
    ++waiting_;
    StartCoroutine(WaitForStarted([self = engine::Ref<FirebaseServices>(this), onReady = std::move(onReady)](bool ok) {
        if (auto* me = self.get()) {
            me->CollectStart();
            // Lowered before onReady runs, so a record posted from inside the last waiting
            // callback can go straight to the sink.
            --me->waiting_;
        }
        onReady(ok);
    }));
}
