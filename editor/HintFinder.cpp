#include "editor/HintFinder.h"

#include "solver/Interpreter.h"
#include "solver/Search.h"

#include <algorithm>
#include <optional>

namespace {

using solver::Block;
using solver::BlockList;
using solver::Program;

std::vector<solver::PlayOutcome> Plays(const solver::Stage& stage, const Program& program) {
    std::vector<std::vector<bool>> fillings = solver::AllBoxFillings(stage);
    if (fillings.empty()) fillings.push_back({});
    std::vector<solver::PlayOutcome> plays;
    for (const auto& filling : fillings) {
        solver::PlayOptions options;
        options.boxFilling = filling;
        options.stopAtWin = true;
        options.skipRepeatedPasses = true;
        plays.push_back(solver::Play(stage, program, options));
    }
    return plays;
}

bool WinsEverywhere(const solver::Stage& stage, const Program& program) {
    for (const solver::PlayOutcome& o : Plays(stage, program))
        if (o.ending != solver::Ending::Won) return false;
    return true;
}

// Whether the blocks so far are still on a good way: on every filling of the boxes the robot
// has won, or stands where it got to without a mishap (a blocked move, a fall, a jump in place,
// a bad crystal: what the run's feedback shows as having gone wrong). A robot that bumped into
// a wall goes on with the next block, so blocks after a mishap could still reach the flag; the
// hint names the block of the mishap all the same, as the game's feedback does.
bool StillOpen(const solver::Stage& stage, const Program& program) {
    if (program.main.empty()) return true;
    for (const solver::PlayOutcome& o : Plays(stage, program)) {
        if (o.ending == solver::Ending::Won) continue;
        if (o.ending != solver::Ending::ProgramEnded || !o.events.empty()) return false;
    }
    return true;
}

class Finder {
public:
    Finder(const solver::Stage& stage, const Program& program, const HintLimits& limits)
        : stage_(stage), program_(program), limits_(limits) {}

    // A continuation that wins after the first `count` top-level blocks of the child's main
    // panel (with the child's function panels), or none within the limits.
    std::optional<solver::SearchResult> After(size_t count) const {
        solver::Stage from = stage_;
        Program prefix{BlockList(program_.main.begin(), program_.main.begin() + static_cast<long>(count)),
                       program_.functionOne, program_.functionTwo};
        if (!StillOpen(stage_, prefix)) return std::nullopt;
        // The child's blocks take their uses of the palette.
        for (CommandsAvailable& entry : from.palette) {
            if (entry.limit <= 0) continue;
            const auto command = static_cast<CommandActions>(entry.commandId);
            const int used = solver::CountCommand(prefix.main, command) + solver::CountCommand(prefix.functionOne, command) +
                             solver::CountCommand(prefix.functionTwo, command);
            entry.limit = std::max(0, entry.limit - used);
        }
        from.preset.program = prefix;
        from.preset.mainLocked.assign(prefix.main.size(), false);
        solver::SearchOptions options;
        options.stars = 1;
        options.maxSeconds = limits_.secondsPerSearch;
        options.maxBlocks = solver::CountBlocks(prefix.main) + limits_.extraBlocks;
        solver::SearchResult result = solver::Solve(from, options);
        if (!result.found) return std::nullopt;
        return result;
    }

    // The block a search result puts at position `index` of the main panel.
    static std::optional<Block> BlockAt(const solver::SearchResult& result, size_t index) {
        const BlockList& main = result.program.main;
        if (result.fillsPreset) {
            if (index < main.size()) return main[index];
            return std::nullopt;
        }
        if (main.empty()) return std::nullopt;
        return main.front();
    }

    Hint Find() const {
        Hint hint;
        if (WinsEverywhere(stage_, program_)) {
            hint.kind = Hint::Kind::AlreadyWins;
            return hint;
        }
        const size_t n = program_.main.size();
        if (auto whole = After(n)) {
            hint.kind = Hint::Kind::MissingBlocks;
            hint.blockIndex = static_cast<int>(n);
            Fit(hint, *whole, n);
            return hint;
        }
        std::optional<solver::SearchResult> good = After(0);
        if (!good) return hint;  // NoneFound
        // After lo blocks a win is reachable, after hi it is not.
        size_t lo = 0, hi = n;
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (auto found = After(mid)) {
                lo = mid;
                good = std::move(found);
            } else {
                hi = mid;
            }
        }
        hint.kind = Hint::Kind::WrongBlock;
        hint.blockIndex = static_cast<int>(lo);
        Fit(hint, *good, lo);
        return hint;
    }

private:
    static void Fit(Hint& hint, const solver::SearchResult& result, size_t index) {
        if (auto block = BlockAt(result, index)) {
            hint.hasFitting = true;
            hint.fitting = *block;
        }
    }

    const solver::Stage& stage_;
    const Program& program_;
    HintLimits limits_;
};

}  // namespace

Hint FindHint(const solver::Stage& stage, const Program& program, const HintLimits& limits) {
    return Finder(stage, program, limits).Find();
}
