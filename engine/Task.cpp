/*
 * Runs coroutine tasks for the frame loop. Tasks::Start creates a TaskState, links it to the
 * promise and resumes the coroutine up to its first wait. Awaitables record the kind of wait in
 * that state, and the three Resume passes scan the list for tasks that are due. A task waiting for
 * another is not polled: the other's end puts it in the ready queue, which drainReady empties. The
 * scheduler has no locks, so all calls belong on one thread.
 */
#include "engine/Task.h"

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Time.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace engine {

enum class WaitKind { None, Seconds, NextFrame, Fixed, EndOfFrame, Until, While, Task };

// Outlives the coroutine frame: handles share it and can still ask whether the task is done after
// the frame has been destroyed.
struct TaskState {
    Task::Handle handle;
    Component* owner = nullptr;
    std::weak_ptr<char> ownerToken;
    // Tells a task started without an owner from one whose owner is gone; the token is expired in
    // both cases.
    bool hasOwner = false;
    bool done = false;
    // Asked to end. The frame may still exist if the task was running at that moment; done follows
    // when it is destroyed.
    bool stopped = false;
    bool running = false;
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    long long mark = 0;  // frame, fixed-step or end-of-frame count at suspension
    std::function<bool()> predicate;
    std::vector<std::weak_ptr<TaskState>> waiters;
    // Weak, so the state does not keep itself alive; await_suspend uses it to register a waiter
    // from the promise's raw pointer.
    std::weak_ptr<TaskState> self;
};

namespace {
struct Scheduler {
    std::vector<std::shared_ptr<TaskState>> all;
    // Tasks by owner, so that stopping one component's tasks does not scan every task.
    std::unordered_map<const Component*, std::vector<std::shared_ptr<TaskState>>> byOwner;
    std::vector<std::shared_ptr<TaskState>> ready;  // woken by a task that ended; resumed at once
    std::vector<TaskState*> current;                // tasks being resumed, innermost last
    long long fixedSteps = 0;
    long long endPhases = 0;
    bool needsCompaction = false;
    bool draining = false;
};
Scheduler& sched() {
    static Scheduler s;
    return s;
}

// Frame number that "now" belongs to for next-frame waits. Between frames it is the frame that just ended.
long long frameMark() { return Time::inFrame() ? Time::frameCount() : Time::frameCount() - 1; }

void destroyFrame(TaskState& s) {
    if (s.handle) {
        auto h = s.handle;
        // Cleared before destroy(), since destructors of the coroutine's locals may stop this task
        // again and must not destroy the frame twice.
        s.handle = nullptr;
        h.destroy();
    }
    s.done = true;
    sched().needsCompaction = true;
}

// Only queues the waiters. This can be called from the ending task's final suspension, so they are
// resumed later by drainReady. Setting the wait to None keeps a task from being queued twice.
void wakeWaiters(TaskState& s) {
    for (auto& w : s.waiters) {
        if (auto ws = w.lock(); ws && !ws->done && !ws->stopped && ws->wait == WaitKind::Task) {
            ws->wait = WaitKind::None;
            sched().ready.push_back(ws);
        }
    }
    s.waiters.clear();
}

bool ownerGone(const TaskState& s) { return s.hasOwner && s.ownerToken.expired(); }

void drainReady();

void resume(const std::shared_ptr<TaskState>& sp) {
    TaskState& s = *sp;
    if (s.done || s.stopped || !s.handle) return;
    if (ownerGone(s)) {
        s.stopped = true;
        destroyFrame(s);
        return;
    }
    // Cleared before resuming, because the coroutine's next await fills these fields again.
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    s.running = true;
    sched().current.push_back(&s);
    s.handle.resume();
    sched().current.pop_back();
    s.running = false;
    // The coroutine is suspended again here, so its frame can be destroyed, whether it reached its
    // end or was stopped during its own run.
    if (s.done || s.stopped) destroyFrame(s);
    drainReady();
}

void drainReady() {
    auto& sc = sched();
    if (sc.draining) return;
    sc.draining = true;
    while (!sc.ready.empty()) {
        auto next = sc.ready.front();
        sc.ready.erase(sc.ready.begin());
        // Lowered while the task runs, so the drainReady at the end of resume also handles the
        // tasks which that run woke.
        sc.draining = false;
        resume(next);
        sc.draining = true;
    }
    sc.draining = false;
}

// Runs after a pass, not during it, because removing entries would shift the indices the pass is
// using.
void compact() {
    auto& sc = sched();
    if (!sc.needsCompaction) return;
    sc.all.erase(std::remove_if(sc.all.begin(), sc.all.end(), [](const auto& s) { return s->done; }), sc.all.end());
    sc.needsCompaction = false;
}

void stopState(TaskState& s) {
    if (s.done) return;
    s.stopped = true;
    // A running coroutine cannot have its frame destroyed under it; resume does that once it
    // suspends. Until then its code goes on.
    if (!s.running) destroyFrame(s);
    wakeWaiters(s);
}

template <class Pred>
void resumeWhere(Pred&& due) {
    auto& sc = sched();
    // Only tasks that exist now; tasks started during this pass wait for the next one.
    size_t n = sc.all.size();
    // The second bound matters when a resumed task calls Tasks::Reset, which empties the list
    // during the pass.
    for (size_t i = 0; i < n && i < sc.all.size(); ++i) {
        TaskState* s = sc.all[i].get();
        if (s->done || s->stopped || s->running || s->wait == WaitKind::Task) continue;
        if (ownerGone(*s)) {
            stopState(*s);
            continue;
        }
        if (due(*s)) {
            std::shared_ptr<TaskState> keep = sc.all[i];  // the task may stop others while it runs
            resume(keep);
        }
    }
    compact();
}

TaskState* stateOf(Task::Handle h) { return h.promise().state; }

void suspendWith(Task::Handle h, WaitKind kind, long long mark) {
    TaskState* s = stateOf(h);
    s->wait = kind;
    s->mark = mark;
}
}  // namespace

// Leaves the coroutine suspended at its end instead of freeing it, so resume can destroy the frame
// after control returns.
void Task::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    if (TaskState* s = h.promise().state) {
        s->done = true;
        wakeWaiters(*s);
    }
}

// The exception is logged and goes no further: the task then reaches its final suspension and its
// waiters wake as after a normal end.
void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogException(std::string("Task ended by an exception: ") + e.what());
    } catch (...) {
        Debug::LogException("Task ended by an unknown exception");
    }
}

bool TaskHandle::done() const { return !state_ || state_->done || state_->stopped; }

void TaskHandle::Stop() {
    if (!state_) return;
    stopState(*state_);
    // Tasks that waited for this one are resumed before Stop returns.
    drainReady();
}

// Needs a state; co_await ensures it, as await_ready is true for an empty handle.
void TaskHandle::await_suspend(Task::Handle waiter) {
    TaskState* w = stateOf(waiter);
    w->wait = WaitKind::Task;
    state_->waiters.push_back(w->self);
}

bool Task::Awaiter::await_ready() {
    // The innermost task being resumed is the one awaiting, so the child inherits its owner. The
    // child starts right here, and if it ends without suspending, the parent continues without a
    // wait.
    Component* owner = sched().current.empty() ? nullptr : sched().current.back()->owner;
    started = Tasks::Start(owner, std::move(task));
    return started.done();
}
void Task::Awaiter::await_suspend(Task::Handle waiter) { started.await_suspend(waiter); }

void WaitForSeconds::await_suspend(Task::Handle h) const {
    suspendWith(h, WaitKind::Seconds, frameMark());
    stateOf(h)->wakeTime = Time::timeExact() + seconds;
}
void NextFrame::await_suspend(Task::Handle h) const { suspendWith(h, WaitKind::NextFrame, frameMark()); }
void WaitForFixedUpdate::await_suspend(Task::Handle h) const { suspendWith(h, WaitKind::Fixed, sched().fixedSteps); }
void WaitForEndOfFrame::await_suspend(Task::Handle h) const { suspendWith(h, WaitKind::EndOfFrame, sched().endPhases); }
void WaitUntil::await_suspend(Task::Handle h) {
    suspendWith(h, WaitKind::Until, frameMark());
    stateOf(h)->predicate = std::move(predicate);
}
void WaitWhile::await_suspend(Task::Handle h) {
    suspendWith(h, WaitKind::While, frameMark());
    stateOf(h)->predicate = std::move(predicate);
}

TaskHandle Tasks::Start(Component* owner, Task task) {
    if (!task.valid()) return {};
    auto s = std::make_shared<TaskState>();
    s->self = s;
    s->handle = task.release();
    s->handle.promise().state = s.get();
    if (owner) {
        s->owner = owner;
        s->ownerToken = owner->lifeToken();
        s->hasOwner = true;
        auto& mine = sched().byOwner[owner];
        // Finished entries are dropped when the list reaches 16, 32, 48 and so on, so an owner
        // that starts many short tasks keeps a short list at little cost.
        if (mine.size() >= 16 && mine.size() % 16 == 0)
            mine.erase(std::remove_if(mine.begin(), mine.end(), [](const auto& t) { return t->done; }), mine.end());
        mine.push_back(s);
    }
    // Listed before the first run, so a stop or reset requested during that run can find the task.
    sched().all.push_back(s);
    resume(s);
    return TaskHandle(s);
}

void Tasks::StopAllOf(const Component* owner) {
    auto& sc = sched();
    auto it = sc.byOwner.find(owner);
    if (it == sc.byOwner.end()) return;
    std::vector<std::shared_ptr<TaskState>> mine;
    for (auto& s : it->second)
        if (!s->done) mine.push_back(s);
    // Removed from the map before stopping, because destructors and woken tasks may start new
    // tasks for the same owner.
    sc.byOwner.erase(it);
    for (auto& s : mine) s->stopped = true;  // first mark all, so none is woken by another's end
    for (auto& s : mine) stopState(*s);
    drainReady();
}

size_t Tasks::LiveCount() {
    size_t n = 0;
    for (auto& s : sched().all)
        if (!s->done && !s->stopped) ++n;
    return n;
}

void Tasks::ResumeFixedStep() {
    // Counted before the pass: a task that starts waiting during step 7 has mark 7 and is first
    // due in step 8.
    long long step = ++sched().fixedSteps;
    resumeWhere([step](const TaskState& s) { return s.wait == WaitKind::Fixed && s.mark < step; });
}

void Tasks::ResumeFrame() {
    const long long frame = Time::frameCount();
    const double now = Time::timeExact();
    resumeWhere([frame, now](TaskState& s) {
        // Holds back waits begun in this frame, even for zero seconds or a predicate already true.
        // With 5 frames completed, a wait made during the frame has mark 5 and is first checked
        // when the count is 6.
        if (s.mark >= frame) return false;
        switch (s.wait) {
            case WaitKind::NextFrame: return true;
            // The small tolerance absorbs rounding in the summed frame times: a wake time of 1.5
            // is met at 1.4999995.
            case WaitKind::Seconds: return now + 1e-6 >= s.wakeTime;
            case WaitKind::Until: return s.predicate && s.predicate();
            case WaitKind::While: return !s.predicate || !s.predicate();
            default: return false;
        }
    });
}

void Tasks::ResumeEndOfFrame() {
    long long phase = ++sched().endPhases;
    resumeWhere([phase](const TaskState& s) { return s.wait == WaitKind::EndOfFrame && s.mark < phase; });
}

void Tasks::Reset() {
    auto& sc = sched();
    // Works on a copy, since destroying frames may run destructors that change the list. Waiters
    // are not woken, as they are being ended too.
    auto all = sc.all;
    for (auto& s : all) {
        s->stopped = true;
        if (!s->running) destroyFrame(*s);
    }
    sc.all.clear();
    sc.byOwner.clear();
    sc.ready.clear();
    sc.needsCompaction = false;
}

}  // namespace engine
