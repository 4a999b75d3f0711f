#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;
struct TaskState;

// A resumable task: a C++20 coroutine returning Task. Creating one does nothing; it runs once
// it is started (Component::StartCoroutine), at once up to its first suspension, and is then
// resumed by the frame loop. Write tasks as member functions or free functions taking their
// arguments by value: a capturing lambda coroutine dangles once the lambda is gone.
class [[nodiscard]] Task {
public:
    struct promise_type {
        TaskState* state = nullptr;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    bool valid() const { return handle_ != nullptr; }

    // co_await Task(): start it under the same owner and wait for it to end.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    Handle handle_;
};

// A started task. Copies share the task; Stop() ends it without resuming it again.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
    bool done() const;      // ended normally, by stopping, or never started
    bool running() const { return !done(); }
    void Stop();
    bool operator==(const TaskHandle& o) const { return state_ == o.state_; }
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<TaskState>& state() const { return state_; }

    // co_await handle: wait until that task has ended.
    bool await_ready() const { return done(); }
    void await_suspend(Task::Handle waiter);
    void await_resume() const {}

private:
    std::shared_ptr<TaskState> state_;
};

struct Task::Awaiter {
    Task task;
    TaskHandle started;
    bool await_ready();
    void await_suspend(Task::Handle waiter);
    void await_resume() {}
};
inline Task::Awaiter Task::operator co_await() && { return Awaiter{std::move(*this), {}}; }

// Awaitables.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};
struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};
struct WaitForFixedUpdate {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};
struct WaitForEndOfFrame {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const {}
};

// The scheduler, driven by the frame loop.
class Tasks {
public:
    static TaskHandle Start(Component* owner, Task task);
    static void StopAllOf(const Component* owner);
    static size_t LiveCount();
    static void ResumeFixedStep();
    static void ResumeFrame();       // next frame, seconds, predicates
    static void ResumeEndOfFrame();
    static void Reset();             // ends every task
};

}  // namespace engine
