// Engine benchmarks: live tasks stepped per frame, and the frame loop over many components.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Task.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

struct Ticker : Component {
    long long ticks = 0;
    Task Forever() {
        while (true) {
            ++ticks;
            co_await NextFrame();
        }
    }
    Task Sleeper() {
        while (true) {
            ++ticks;
            co_await WaitForSeconds(0.5f);
        }
    }
};

// 10,000 live tasks, each resumed every frame.
void BM_TenThousandTasksPerFrame(benchmark::State& state) {
    Engine::Reset();
    const int owners = 100;
    const int perOwner = static_cast<int>(state.range(0)) / owners;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < owners; ++i) {
        auto* t = GameObject::Create("ticker")->AddComponent<Ticker>();
        for (int j = 0; j < perOwner; ++j) t->StartCoroutine(t->Forever());
        tickers.push_back(t);
    }
    for (auto _ : state) Engine::Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}
BENCHMARK(BM_TenThousandTasksPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 10,000 live tasks waiting on timers: most frames resume none of them.
void BM_TenThousandSleepingTasksPerFrame(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < 100; ++i) {
        auto* t = GameObject::Create("sleeper")->AddComponent<Ticker>();
        for (int j = 0; j < 100; ++j) t->StartCoroutine(t->Sleeper());
    }
    for (auto _ : state) Engine::Frame();
    Engine::Reset();
}
BENCHMARK(BM_TenThousandSleepingTasksPerFrame)->Unit(benchmark::kMicrosecond);

// A frame over 2,000 objects with an updating component each.
void BM_FrameWithTwoThousandComponents(benchmark::State& state) {
    struct Spin : Component {
        float v = 0;
        void Update() override { v += 1.0f; }
    };
    Engine::Reset();
    for (int i = 0; i < 2000; ++i) GameObject::Create("o")->AddComponent<Spin>();
    for (auto _ : state) Engine::Frame();
    Engine::Reset();
}
BENCHMARK(BM_FrameWithTwoThousandComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
