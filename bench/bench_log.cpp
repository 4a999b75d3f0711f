// Cost of writing to the in-memory log: a new record each time (the store full, so the
// oldest is dropped as well), a repeat folded into the last record, and the QVLOG_ path
// that adds the class and method prefix.
#include "telemetry/Log.h"
#include "telemetry/LogableClass.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Each benchmark fills the log store to its limit, times one kind of call on it, and clears it
// afterwards. The distinct cases walk through these 1024 texts in a circle, so neighbouring
// records differ and are not folded together, while the repeated cases log one constant text. The
// prefix cases send the same kinds of text through a small LogableClass instead of calling Log
// directly.
std::vector<std::string> distinctMessages() {
    std::vector<std::string> texts;
    for (int i = 0; i < 1024; ++i) texts.push_back("AudioManager.PlaySound : Sound effect is not existing, id = " + std::to_string(i));
    return texts;
}

// Numbering the texts makes every record differ from the one before it, so none are folded and
// messageQueueSize calls are enough to fill the store.
void fillStore() {
    Log::Instance().Clear();
    for (int i = 0; i < Log::messageQueueSize; ++i) Log::Record(Log::Category::General, Log::Level::Normal, std::to_string(i), "fill");
}

class LanguageManager : public Quorvane::LogableClass {
public:
    void GetFont(const std::string& font) { QVLOG_Trace(font, Log::Category::General); }
};

void BM_RecordDistinct(benchmark::State& state) {
    auto texts = distinctMessages();
    fillStore();
    size_t i = 0;
    for (auto _ : state) {
        Log::Normal(Log::Category::General, texts[i]);
        // After index 1023 this wraps to 0, whose text still differs from the last one logged.
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
    Log::Instance().Clear();
}
BENCHMARK(BM_RecordDistinct);

void BM_RecordRepeated(benchmark::State& state) {
    const std::string text = "AudioManager.PlaySound : Sound effect is not existing, id = 7";
    fillStore();
    // Only the first call adds a record, as the store still ends with a fill text; the later ones
    // repeat it.
    for (auto _ : state) Log::Normal(Log::Category::General, text);
    state.SetItemsProcessed(state.iterations());
    Log::Instance().Clear();
}
BENCHMARK(BM_RecordRepeated);

void BM_QvlogPrefixDistinct(benchmark::State& state) {
    auto texts = distinctMessages();
    fillStore();
    LanguageManager lm;
    size_t i = 0;
    for (auto _ : state) {
        lm.GetFont(texts[i]);
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
    Log::Instance().Clear();
}
BENCHMARK(BM_QvlogPrefixDistinct);

void BM_QvlogPrefixRepeated(benchmark::State& state) {
    fillStore();
    LanguageManager lm;
    const std::string font = "Fonts/NotoSans-Bold";
    // The prefix is still part of each call here, even though the finished message is the same
    // every time.
    for (auto _ : state) lm.GetFont(font);
    state.SetItemsProcessed(state.iterations());
    Log::Instance().Clear();
}
BENCHMARK(BM_QvlogPrefixRepeated);

void BM_FilterFullStore(benchmark::State& state) {
    fillStore();
    // The loop logs nothing, so every pass filters the same full store. DoNotOptimize keeps the
    // compiler from dropping the unused result.
    for (auto _ : state)
        benchmark::DoNotOptimize(Log::Instance().FilterLogs(Log::Category::General | Log::Category::Sound, Log::Level::Normal, "99"));
    Log::Instance().Clear();
}
BENCHMARK(BM_FilterFullStore);

}  // namespace

BENCHMARK_MAIN();
