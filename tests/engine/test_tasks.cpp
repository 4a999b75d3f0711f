/*
 * Runs coroutine tasks on a component and checks in which frame, and at which point of it, their
 * waits resume. StartCoroutine runs a task up to its first suspension; after that,
 * Engine::RunFrames or RunFor moves it on. The tasks report through a shared log or through
 * pointers to the test's own variables, which therefore must outlive them. Further tests end tasks
 * early, by stopping, destroying, deactivating or throwing, and check what still runs afterwards.
 */
#include "EngineFixture.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/Time.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// log has to be set before a task that calls note is started, since note dereferences it directly.
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    void note(const std::string& s) { log->push_back(s); }

    Task Inner() {
        note("inner start");
        co_await NextFrame();
        note("inner end");
    }
    Task Outer() {
        note("outer start");
        // Awaits the handle of a separately started task, while OuterDirect awaits the Task
        // itself; both must give the same order.
        co_await StartCoroutine(Inner());
        note("outer after inner");
    }
    Task OuterDirect() {
        note("outer start");
        co_await Inner();
        note("outer after inner");
    }
    Task WaitZero(int* frameResumed) {
        co_await WaitForSeconds(0);
        *frameResumed = Time::frameCount();
    }
    Task Wait(float seconds, float* at) {
        co_await WaitForSeconds(seconds);
        *at = Time::time();
    }
    Task Callback(int* counter) {
        co_await WaitForSeconds(0.5f);
        ++*counter;
    }
    Task UntilFlag(bool* flag, int* frame) {
        // The lambda copies the pointer, not the bool, so each check sees the test's current
        // value.
        co_await WaitUntil([flag] { return *flag; });
        *frame = Time::frameCount();
    }
    Task Phases() {
        note("start");
        co_await WaitForFixedUpdate();
        note("fixed");
        co_await WaitForEndOfFrame();
        note("end of frame");
        co_await NextFrame();
        note("next frame");
    }
    Task Throws() {
        // Suspends first, so the exception is raised while a frame resumes the task and not inside
        // StartCoroutine.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
};

struct RecorderTest : EngineTest {
    std::vector<std::string> log;
    Recorder* rec = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        rec = GameObject::Create("recorder")->AddComponent<Recorder>();
        rec->log = &log;
    }
};

TEST_F(RecorderTest, StartRunsToFirstSuspensionAndNestedTaskRunsBeforeCallerContinues) {
    for (int direct = 0; direct < 2; ++direct) {
        // Both passes write to the same log, so the second must not see the entries of the first.
        log.clear();
        TaskHandle h = rec->StartCoroutine(direct ? rec->OuterDirect() : rec->Outer());
        // Both tasks ran up to the inner suspension before StartCoroutine returned.
        EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
        EXPECT_TRUE(h.running());
        Engine::RunFrames(1);
        EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner"}));
        EXPECT_TRUE(h.done());
    }
}

TEST_F(RecorderTest, WaitOfZeroLastsOneFrame) {
    Engine::RunFrames(3);
    // Between frames, frameCount already gives the number of the frame about to run, so this is
    // the value WaitZero should store.
    int startFrame = Time::frameCount();
    int resumed = -1;
    rec->StartCoroutine(rec->WaitZero(&resumed));
    EXPECT_EQ(resumed, -1);
    Engine::RunFrames(1);
    EXPECT_EQ(resumed, startFrame);  // resumed in the very next frame, not the same one
}

TEST_F(RecorderTest, WaitForSecondsResumesOnTheFirstFrameAtOrPastTheTarget) {
    struct Case {
        float frameTime, seconds;
        int frames;  // frames after the start
    };
    // The expected count is the wait divided by the frame time, rounded up: 0.8 * 60 = 48, 0.4 *
    // 60 = 24, 0.25 / 0.1 = 2.5 so 3, and 0.75 / 0.05 = 15. Where the division is exact, rounding
    // in the float time must not cost an extra frame.
    for (Case c : {Case{1.0f / 60, 0.8f, 48}, Case{1.0f / 60, 0.4f, 24}, Case{0.1f, 0.25f, 3}, Case{0.05f, 0.75f, 15}}) {
        Engine::Reset();
        // Reset clears out the fixture's recorder, so each case needs a new one with its log
        // attached again.
        rec = GameObject::Create("recorder")->AddComponent<Recorder>();
        rec->log = &log;
        Engine::SetFrameTime(c.frameTime);
        float at = -1;
        rec->StartCoroutine(rec->Wait(c.seconds, &at));
        Engine::RunFrames(c.frames - 1);
        EXPECT_EQ(at, -1) << c.seconds;
        Engine::RunFrames(1);
        EXPECT_NEAR(at, c.frames * c.frameTime, 1e-4) << c.seconds;
    }
}

TEST_F(RecorderTest, StoppingAComponentsTasksMidWaitNeverResumesThem) {
    int counter = 0;
    rec->StartCoroutine(rec->Callback(&counter));
    rec->StartCoroutine(rec->Callback(&counter));
    // Half of the 0.5 second wait, so both tasks are suspended when they are stopped.
    Engine::RunFor(0.25f);
    rec->StopAllCoroutines();
    Engine::RunFor(1.0f);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(Tasks::LiveCount(), 0u);

    TaskHandle one = rec->StartCoroutine(rec->Callback(&counter));
    rec->StartCoroutine(rec->Callback(&counter));
    // Stopping through a handle ends that one task; its sibling still counts once.
    one.Stop();
    Engine::RunFor(1.0f);
    EXPECT_EQ(counter, 1);
}

TEST_F(RecorderTest, DestroyingTheObjectMakesPendingCallbacksNoOps) {
    int counter = 0;
    rec->StartCoroutine(rec->Callback(&counter));
    GameObject::Destroy(rec->gameObject());
    Engine::RunFor(1.0f);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(Tasks::LiveCount(), 0u);
}

TEST_F(RecorderTest, DeactivatingTheObjectEndsItsTasks) {
    int counter = 0;
    rec->StartCoroutine(rec->Callback(&counter));
    // No frame runs between the two calls, so the task must end at deactivation itself and not
    // come back on reactivation.
    rec->gameObject()->SetActive(false);
    rec->gameObject()->SetActive(true);
    Engine::RunFor(1.0f);
    EXPECT_EQ(counter, 0);
}

TEST_F(RecorderTest, WaitUntilIsCheckedOncePerFrame) {
    bool flag = false;
    int frame = -1;
    rec->StartCoroutine(rec->UntilFlag(&flag, &frame));
    Engine::RunFrames(5);
    EXPECT_EQ(frame, -1);
    flag = true;
    int expected = Time::frameCount();
    Engine::RunFrames(1);
    EXPECT_EQ(frame, expected);
}

TEST_F(RecorderTest, FixedStepEndOfFrameAndNextFrameWaits) {
    Engine::SetFrameTime(0.02f);  // one fixed step per frame
    rec->StartCoroutine(rec->Phases());
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    Engine::RunFrames(1);
    // Resumed after the fixed step, then at the end of the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "fixed", "end of frame"}));
    Engine::RunFrames(1);
    EXPECT_EQ(log.back(), "next frame");
}

TEST_F(RecorderTest, AnExceptionEndsOnlyThatTask) {
    int counter = 0;
    TaskHandle bad = rec->StartCoroutine(rec->Throws());
    // Waits 0.5 seconds, well past the frame in which the other task throws, so it shows that the
    // frame loop carries on.
    rec->StartCoroutine(rec->Callback(&counter));
    Engine::RunFor(1.0f);
    EXPECT_TRUE(bad.done());
    EXPECT_EQ(counter, 1);
}

TEST_F(RecorderTest, ATaskCannotStartOnAnInactiveObject) {
    int counter = 0;
    rec->gameObject()->SetActive(false);
    TaskHandle h = rec->StartCoroutine(rec->Callback(&counter));
    EXPECT_TRUE(h.done());
    Engine::RunFor(1.0f);
    EXPECT_EQ(counter, 0);
}

}  // namespace
