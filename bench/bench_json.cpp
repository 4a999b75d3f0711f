// Parsing outside JSON against document size (1 KB ... 10 MB): every shape should grow about
// linearly (bytes per second stays flat; the fitted complexity reads O(N)).
#include "engine/JsonText.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

namespace {

// One object of many members: the shape that a rescan of the parent on every close, or a
// member search through the members before it, makes quadratic.
std::string WideObject(std::size_t bytes) {
    std::string text = "{";
    for (std::size_t i = 0; text.size() < bytes; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    return text + "}";
}

// A stage's shape: an array of small tile objects.
std::string TileArray(std::size_t bytes) {
    std::string text = "{\"stageMap\":[";
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += std::string(i ? "," : "") + "{\"posX\":" + std::to_string(i % 97) + ",\"posY\":" + std::to_string(i / 97) +
                ",\"posZ\":0,\"typeId\":1}";
    return text + "]}";
}

// Many members, each nested as deeply as allowed.
std::string DeepMembers(std::size_t bytes) {
    const int levels = engine::kMaxJsonTextDepth - 1;
    const std::string deep = std::string(static_cast<std::size_t>(levels), '[') + "1" +
                             std::string(static_cast<std::size_t>(levels), ']');
    std::string text = "{";
    for (std::size_t i = 0; text.size() < bytes; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + deep;
    return text + "}";
}

template <class Json>
void Parse(benchmark::State& state, std::string (*make)(std::size_t)) {
    const std::string text = make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Json document = engine::ParseJsonText<Json>(text);
        if (document.is_discarded()) state.SkipWithError("refused");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}

void BM_ParseWideOrderedObject(benchmark::State& state) { Parse<nlohmann::ordered_json>(state, WideObject); }
void BM_ParseWideObject(benchmark::State& state) { Parse<nlohmann::json>(state, WideObject); }
void BM_ParseTileArray(benchmark::State& state) { Parse<nlohmann::ordered_json>(state, TileArray); }
void BM_ParseDeepMembers(benchmark::State& state) { Parse<nlohmann::ordered_json>(state, DeepMembers); }

constexpr int64_t kSmallest = 1 << 10;
constexpr int64_t kLargest = 10 << 20;

}  // namespace

BENCHMARK(BM_ParseWideOrderedObject)->RangeMultiplier(10)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ParseWideObject)->RangeMultiplier(10)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ParseTileArray)->RangeMultiplier(10)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ParseDeepMembers)->RangeMultiplier(10)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
