// The interpreter beside the game scene on the same plays (each content stage with the program
// its README ships, seed 1), and the search on every content stage.
#include "app/cli/RunCommand.h"
#include "app/cli/ShippedPrograms.h"
#include "model/CommandNotation.h"
#include "solver/Interpreter.h"
#include "solver/Search.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ContentPlays fills this by position, so the order of the fields matters. Inside this file the
// plain name is this struct; the interpreter's function is always written solver::Play.
struct Play {
    std::string name;
    fs::path file;
    std::string program, f1, f2;
};

// The shipped programs as `run` takes them: blocks after the preset ones. A stage whose
// shipped program fills its preset blocks (it does not win when put after them) is played with
// the preset alone.
std::vector<Play> ContentPlays() {
    const fs::path content = fs::path(VELMORA_SOURCE_DIR) / "content";
    std::vector<Play> plays;
    for (const auto& [file, shipped] : ReadShippedPrograms(ReadText(content / "README.md"))) {
        // The search for '_' starts after the six characters of "stage_": in
        // "stage_04_the_secret_switch.json" it stops at index 8 and the name becomes "stage_04".
        // Without a second underscore the whole file name is kept.
        Play play{file.substr(0, file.find('_', 6)), content / file, shipped.program, shipped.functionOne,
                  shipped.functionTwo};
        solver::Stage stage = solver::Stage::FromText(ReadText(play.file), file);
        // A stage with no preset blocks in its main program skips this trial play and keeps its
        // shipped program.
        if (!stage.preset.program.main.empty()) {
            solver::Program added;
            added.main = solver::FromAnswers(ParseCommandNotation(play.program).commands);
            added.functionOne = solver::FromAnswers(ParseCommandNotation(play.f1).commands);
            added.functionTwo = solver::FromAnswers(ParseCommandNotation(play.f2).commands);
            if (solver::Play(stage, solver::WithPreset(stage, added), {}).ending != solver::Ending::Won) play.program.clear();
        }
        plays.push_back(play);
    }
    return plays;
}

void BM_Interpreter(benchmark::State& state, Play play) {
    // Reading the stage, parsing the notation and joining the preset happen once, before the loop,
    // so only solver::Play and the naming of its ending are timed.
    const solver::Stage stage = solver::Stage::FromText(ReadText(play.file), play.file.string());
    solver::Program added;
    added.main = solver::FromAnswers(ParseCommandNotation(play.program).commands);
    added.functionOne = solver::FromAnswers(ParseCommandNotation(play.f1).commands);
    added.functionTwo = solver::FromAnswers(ParseCommandNotation(play.f2).commands);
    const solver::Program full = solver::WithPreset(stage, added);
    solver::PlayOptions options;
    std::string ending;
    for (auto _ : state) {
        solver::PlayOutcome o = solver::Play(stage, full, options);
        benchmark::DoNotOptimize(o);
        ending = solver::EndingName(o.ending);
    }
    state.SetLabel(ending);
}

// RunStage gets a path and program texts, so each iteration also pays for whatever it does to turn
// them into a scene. BM_Interpreter, in contrast, starts from a stage already in memory.
void BM_GameScene(benchmark::State& state, Play play) {
    RunOptions options;
    options.stageFile = play.file.string();
    options.program = play.program;
    // Set only when there is text; otherwise the option keeps its default.
    if (!play.f1.empty()) options.functionOne = play.f1;
    if (!play.f2.empty()) options.functionTwo = play.f2;
    options.seed = 1;
    std::string last;
    for (auto _ : state) {
        std::ostringstream out, err;
        // A run that does not complete ends the benchmark with the runner's own error text, before
        // any label is set.
        if (RunStage(options, out, err) != kRunExitCompleted) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        last = out.str();
    }
    // The searched text is 10 characters long. If it is found at 40, the value starts at 50, and a
    // closing quote at 53 gives a length of 53 - 40 - 10 = 3. When the output lacks it, the label
    // is "?".
    const size_t at = last.find("\"ending\":\"");
    state.SetLabel(at == std::string::npos ? "?" : last.substr(at + 10, last.find('"', at + 10) - at - 10));
}

void BM_Solve(benchmark::State& state, Play play) {
    const solver::Stage stage = solver::Stage::FromText(ReadText(play.file), play.file.string());
    solver::SearchOptions options;
    options.stars = 3;
    options.maxSeconds = 30;
    solver::SearchResult result;
    for (auto _ : state) {
        result = solver::Solve(stage, options);
        benchmark::DoNotOptimize(result);
    }
    // The counters and the label describe the last search, not a sum over the iterations.
    state.counters["blocks"] = result.blocks;
    state.counters["programs"] = static_cast<double>(result.programsTried);
    state.SetLabel(result.found ? "found" : "not found: " + result.reason);
}

}  // namespace

int main(int argc, char** argv) {
    // The plays must be known before anything is registered, so the README and the stages are read
    // on every launch, whatever filter is given.
    const std::vector<Play> plays = ContentPlays();
    for (const Play& play : plays) {
        benchmark::RegisterBenchmark(("BM_Interpreter/" + play.name).c_str(), BM_Interpreter, play)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_GameScene/" + play.name).c_str(), BM_GameScene, play)->Unit(benchmark::kMillisecond);
    }
    // A second loop puts the searches after all the interpreter and scene pairs, which stay side
    // by side for each stage.
    for (const Play& play : plays)
        benchmark::RegisterBenchmark(("BM_Solve/" + play.name).c_str(), BM_Solve, play)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
