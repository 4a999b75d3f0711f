/*
 * Looks for the program with the fewest main-panel blocks, then the fewest robot steps, that wins
 * a stage with the wanted stars on every box filling. The Searcher's constructor works out
 * palette, block budget and preset holes; Run then makes a breadth-first pass over single commands
 * and an enumeration by block count that adds Loops, Ifs and calls. Both play candidates through
 * Wins and pass winners to Offer, and a win in the first pass caps the second. During the
 * enumeration holeFill_ carries part of the candidate, so Compose and the hole counters depend on
 * its current contents.
 */
#include "solver/Search.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <unordered_set>

namespace solver {

namespace {

using Clock = std::chrono::steady_clock;

// The order here is the order of trial, so it decides which of two programs with equal blocks and
// steps is found first and kept. Stop is not listed, so the search never adds one.
constexpr CommandActions kPrimitives[] = {CommandActions::Forward,    CommandActions::RotateLeft, CommandActions::RotateRight,
                                          CommandActions::Jump,       CommandActions::Collect,    CommandActions::Up,
                                          CommandActions::Down,       CommandActions::Left,       CommandActions::Right};

// Thrown from deep inside the nested enumeration callbacks to unwind them all at once; Run catches
// it and keeps the best result so far.
struct OutOfTime {};

// Meant for one Run per object, since the result and the deadline belong to the object. It holds
// the stage by reference, so the stage must outlive it.
class Searcher {
public:
    Searcher(const Stage& stage, const SearchOptions& options)
        : stage_(stage), options_(options), fillings_(AllBoxFillings(stage)), deadline_(Clock::now()) {
        deadline_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.maxSeconds));
        for (const CommandsAvailable& entry : stage.palette)
            if (entry.limit != 0) limits_[static_cast<CommandActions>(entry.commandId)] = entry.limit;
        for (CommandActions c : kPrimitives)
            if (Offered(c)) primitives_.push_back(c);
        presetBlocks_ = CountBlocks(stage.preset.program.main);
        // Preset blocks take uses of the palette's counts as placed ones do.
        for (const auto& [command, limit] : limits_)
            presetUses_[command] = CountCommand(stage.preset.program.main, command) +
                                   CountCommand(stage.preset.program.functionOne, command) +
                                   CountCommand(stage.preset.program.functionTwo, command);
        // The budget counts main-panel blocks, holes included, but not function bodies. With
        // maxBlocks 10, a main limit of 8 and 3 preset blocks, it is min(7, 5) = 5. At zero or
        // below, neither pass adds anything.
        maxAdded_ = options.maxBlocks - presetBlocks_;
        if (stage.mainLimit != -1) maxAdded_ = std::min(maxAdded_, stage.mainLimit - presetBlocks_);
        for (int c : {1, 2, 3, 4, 5, 999}) loopCounts_.push_back(c);
        FindHoles(stage.preset.program.main, 0, {});
        // Runs parallel to holes_: the same index names a hole and the blocks currently placed in
        // it.
        holeFill_.resize(holes_.size());
        // A Loop of count 1 costs a block without repeating anything, so it is tried only when a
        // star condition's text mentions one.
        loopOneUseful_ = stage.star2.find("loop(1") != std::string::npos || stage.star3.find("loop(1") != std::string::npos;
    }

    SearchResult Run() {
        if (!stage_.hasRobot) return Fail("the stage has no robot");
        // One empty filling makes Wins play each candidate once; with no fillings at all its loop
        // would not run and every candidate would count as won.
        if (fillings_.empty()) fillings_.push_back({});
        try {
            StraightLines();
            Structured();
            result_.complete = true;
        } catch (const OutOfTime&) {
            result_.complete = false;
        }
        // Blocks are added after the preset ones and into empty preset Loops and Ifs, never
        // between preset blocks or beside preset ones inside a Loop or If: with a preset main
        // panel the search is not exhaustive.
        const bool presetLimitsSearch = !stage_.preset.program.main.empty();
        // Cleared even when a program was found, because a smaller one might need blocks in places
        // that are not searched.
        if (presetLimitsSearch) result_.complete = false;
        if (!result_.found && presetLimitsSearch) {
            result_.reason = "none found by adding blocks after the stage's " + std::to_string(presetBlocks_) +
                             " preset blocks and into their empty Loops and Ifs (blocks between preset blocks are "
                             "not searched)";
            return result_;
        }
        if (!result_.found)
            result_.reason = result_.complete ? "no program of at most " + std::to_string(maxAdded_ + presetBlocks_) +
                                                    " blocks wins with " + std::to_string(options_.stars) +
                                                    " stars within the stage's limits"
                                              : "none found within " + std::to_string(options_.maxSeconds) + " s";
        return result_;
    }

private:
    SearchResult Fail(std::string reason) {
        result_.reason = std::move(reason);
        result_.complete = true;
        return result_;
    }

    // The empty Loops and Ifs of the preset main panel: where each stands, and the nesting
    // depth of its body.
    struct Hole {
        // Indices from the main panel inward: {2, 0} is the first child of the third block.
        std::vector<size_t> path;
        int depth = 0;
    };
    void FindHoles(const BlockList& list, int depth, std::vector<size_t> path) {
        for (size_t i = 0; i < list.size(); ++i) {
            const Block& b = list[i];
            if (b.command != CommandActions::Loop && b.command != CommandActions::If) continue;
            path.push_back(i);
            // Only childless blocks become holes and the walk descends only into the others, so no
            // hole lies inside another and filling one cannot shift another's path.
            if (b.children.empty()) holes_.push_back({path, depth + 1});
            else FindHoles(b.children, depth + 1, path);
            path.pop_back();
        }
    }

    // The panels as the game runs them: the preset with its holes filled, then the added blocks.
    Program Compose(const Program& added) const {
        // Added blocks go after the preset ones, so the hole paths, which were taken from the
        // preset alone, still point at the same blocks in the combined panel.
        Program full = WithPreset(stage_, added);
        for (size_t h = 0; h < holes_.size(); ++h) {
            BlockList* list = &full.main;
            Block* block = nullptr;
            // A path has at least one index, so block is set by the time the fill is assigned.
            for (size_t index : holes_[h].path) {
                block = &(*list)[index];
                list = &block->children;
            }
            block->children = holeFill_[h];
        }
        return full;
    }

    int HoleBlocks() const {
        int n = 0;
        for (const BlockList& fill : holeFill_) n += CountBlocks(fill);
        return n;
    }

    int HoleUses(CommandActions command) const {
        int n = 0;
        for (const BlockList& fill : holeFill_) n += CountCommand(fill, command);
        return n;
    }

    bool Offered(CommandActions c) const { return limits_.count(c) > 0; }

    void CheckTime() {
        // Reads the clock on every 256th candidate only, to keep the check cheap. Candidates that
        // the palette then rejects are counted as well.
        if ((++result_.programsTried & 255) == 0 && Clock::now() > deadline_) throw OutOfTime{};
    }

    // Whether the added blocks keep to the palette's counts.
    bool WithinPalette(const Program& added) const {
        for (const auto& [command, limit] : limits_) {
            if (limit < 0) continue;
            int used = CountCommand(added.main, command) + CountCommand(added.functionOne, command) +
                       CountCommand(added.functionTwo, command) + HoleUses(command) + presetUses_.at(command);
            if (used > limit) return false;
        }
        return true;
    }

    // Plays a candidate on every filling of the boxes; true when it wins with the stars on all.
    bool Wins(const Program& added, int& stars, int& steps, uint64_t* world, bool& stillRunning) {
        Program full = Compose(added);
        stars = 3;
        steps = 0;
        stillRunning = true;
        uint64_t combined = 0;
        bool allWon = true;
        for (const auto& filling : fillings_) {
            PlayOptions play;
            play.boxFilling = filling;
            play.recordEvents = false;
            play.skipRepeatedPasses = true;
            PlayOutcome o = Play(stage_, full, play);
            // Mixing depends on order, so the same worlds under swapped fillings differ: hashes 5
            // and 7 give 5 * 31 + 7 = 162, while 7 and 5 give 222.
            combined = combined * 31 + o.worldHash;
            if (o.ending != Ending::Won) {
                allWon = false;
                // A program that merely ran out of blocks can still be extended; after a reset, a
                // timeout or a disabled run, further blocks are not worth trying.
                if (o.ending != Ending::ProgramEnded) stillRunning = false;
                // Without a world to report, the first filling that is not won settles the answer.
                // With one, the remaining fillings must still be played so that the hash covers
                // them all.
                if (!world) return false;
                continue;
            }
            stars = std::min(stars, o.stars);
            steps = std::max(steps, o.steps);
        }
        if (world) *world = combined;
        return allWon && stars >= options_.stars;
    }

    void Offer(const Program& added, int stars, int steps) {
        const int blocks = presetBlocks_ + CountBlocks(added.main) + HoleBlocks();
        // Fewer blocks win, then fewer steps, and a full tie keeps the earlier program. Against a
        // best of 6 blocks and 20 steps, 6 and 18 replaces it, while 6 and 20 or 7 and 5 do not.
        if (result_.found && (blocks > result_.blocks || (blocks == result_.blocks && steps >= result_.steps))) return;
        result_.found = true;
        result_.fillsPreset = HoleBlocks() > 0;
        result_.program = added;
        // Blocks placed in holes cannot be expressed as additions at the end, so here the main
        // panel is stored whole, preset included. The function panels still hold only what was
        // added.
        if (result_.fillsPreset) {
            result_.program = Compose(added);
            result_.program.functionOne = added.functionOne;
            result_.program.functionTwo = added.functionTwo;
        }
        result_.stars = stars;
        result_.blocks = blocks;
        result_.steps = steps;
    }

    // Programs of single commands only, breadth first, one world state per length kept.
    void StraightLines() {
        // The preset blocks alone may already win.
        {
            int stars = 0, steps = 0;
            bool running = false;
            if (Wins(Program{}, stars, steps, nullptr, running)) {
                Offer(Program{}, stars, steps);
                return;
            }
        }
        // Shared by all lengths, so a prefix that leads to a world already reached by a shorter
        // one is dropped too.
        std::unordered_set<uint64_t> seen;
        std::deque<BlockList> frontier{BlockList{}};
        for (int length = 1; length <= maxAdded_ && !frontier.empty(); ++length) {
            // Checked between lengths, not within one: the length of the first win is finished, so
            // that a program of the same size with fewer steps can still replace it.
            if (result_.found) return;
            std::deque<BlockList> next;
            for (const BlockList& prefix : frontier) {
                for (CommandActions c : primitives_) {
                    CheckTime();
                    Program added;
                    added.main = prefix;
                    added.main.push_back({c, 1, 0, {}});
                    if (!WithinPalette(added)) continue;
                    int stars = 0, steps = 0;
                    uint64_t world = 0;
                    bool running = false;
                    if (Wins(added, stars, steps, &world, running)) {
                        Offer(added, stars, steps);
                        continue;
                    }
                    // The running test comes first so that the worlds of ended plays never enter
                    // the set. A win with too few stars can still be extended, as winning does not
                    // clear the flag.
                    if (running && seen.insert(world).second) next.push_back(std::move(added.main));
                }
            }
            // Updated after each finished length, so after a timeout it holds the figure of the
            // last complete one.
            result_.statesSeen = static_cast<long long>(seen.size());
            frontier = std::move(next);
        }
    }

    // ---- programs with loops, ifs and calls, by the number of blocks ----

    using Emit = std::function<void(BlockList&)>;

    // Every list of exactly n blocks at nesting depth d, each handed to emit.
    void Lists(int n, int depth, bool inFunction, BlockList& list, const Emit& emit) {
        if (n == 0) {
            emit(list);
            return;
        }
        for (int size = 1; size <= n; ++size) {
            Blocks(size, depth, inFunction, [&](Block& b) {
                list.push_back(b);
                Lists(n - size, depth, inFunction, list, emit);
                list.pop_back();
            });
        }
    }

    // Emits each single block that takes up exactly the given size, itself and its nested blocks
    // included. A Loop or If needs size 2 or more, so none is generated with an empty body.
    void Blocks(int size, int depth, bool inFunction, const std::function<void(Block&)>& emit) {
        if (size == 1) {
            for (CommandActions c : primitives_) {
                Block b{c, 1, 0, {}};
                emit(b);
            }
            // Calls are left out of function bodies, so generated functions cannot call each other
            // or themselves.
            if (!inFunction)
                for (CommandActions c : {CommandActions::FunctionOne, CommandActions::FunctionTwo})
                    if (Offered(c)) {
                        Block b{c, 1, 0, {}};
                        emit(b);
                    }
            return;
        }
        // Allows two levels of nesting: a block at depth 1 may still hold a body, one at depth 2
        // may not.
        if (depth >= 2) return;
        if (Offered(CommandActions::Loop))
            for (int count : loopCounts_) {
                if (count == 1 && !loopOneUseful_) continue;
                BlockList body;
                // One block is spent on the Loop itself, which leaves size - 1 for its body.
                Lists(size - 1, depth + 1, inFunction, body, [&](BlockList& children) {
                    Block b{CommandActions::Loop, count, 0, children};
                    emit(b);
                });
            }
        if (Offered(CommandActions::If))
            for (int condition = 1; condition <= 4; ++condition) {
                BlockList body;
                Lists(size - 1, depth + 1, inFunction, body, [&](BlockList& children) {
                    Block b{CommandActions::If, 1, condition, children};
                    emit(b);
                });
            }
    }

    // Function bodies up to a few blocks, within the panel's limit.
    std::vector<BlockList> Bodies(int limit) {
        std::vector<BlockList> bodies;
        const int most = limit == -1 ? 3 : std::min(limit - CountBlocks(stage_.preset.program.functionOne), 3);
        for (int n = 1; n <= most; ++n) {
            BlockList list;
            // Starts at depth 0 because a function panel nests on its own, whatever surrounds the
            // call. Each body is copied, as the list is reused.
            Lists(n, 0, true, list, [&](BlockList& body) { bodies.push_back(body); });
        }
        return bodies;
    }

    // Shares n blocks among the preset's holes (from hole h on) and the end of the main panel;
    // emit gets the blocks at the end, the holes' blocks stand in holeFill_.
    void FillHoles(size_t h, int n, const Emit& emit) {
        if (h == holes_.size()) {
            BlockList tail;
            Lists(n, 0, false, tail, emit);
            return;
        }
        // Size 0 is included, so a hole may stay empty. With one hole and n = 2, the shares
        // between hole and tail are 0+2, 1+1 and 2+0.
        for (int size = 0; size <= n; ++size) {
            BlockList body;
            // Uses the hole's own depth, so preset nesting counts toward the two-level bound.
            Lists(size, holes_[h].depth, false, body, [&](BlockList& fill) {
                holeFill_[h] = fill;
                FillHoles(h + 1, n - size, emit);
            });
        }
        // Leaves the hole empty after its last share, so that no old fill is counted once the
        // enumeration ends.
        holeFill_[h].clear();
    }

    void Structured() {
        const auto oneBodies = Offered(CommandActions::FunctionOne) ? Bodies(stage_.functionOneLimit) : std::vector<BlockList>{};
        const auto twoBodies = Offered(CommandActions::FunctionTwo) ? Bodies(stage_.functionTwoLimit) : std::vector<BlockList>{};
        // Equal size is still searched, since it may give fewer steps. With 2 preset blocks and a
        // best of 7, up to 5 are added; when the preset alone wins, the cap is 0 and the loop is
        // skipped.
        const int upTo = result_.found ? std::min(maxAdded_, result_.blocks - presetBlocks_) : maxAdded_;
        for (int n = 1; n <= upTo; ++n) {
            if (result_.found && presetBlocks_ + n > result_.blocks) break;
            FillHoles(0, n, [&](BlockList& candidate) {
                // Calls can stand at the end of the panel or inside a hole, so both are counted
                // before deciding whether function bodies need to be tried.
                const bool one = CountCommand(candidate, CommandActions::FunctionOne) + HoleUses(CommandActions::FunctionOne) > 0;
                const bool two = CountCommand(candidate, CommandActions::FunctionTwo) + HoleUses(CommandActions::FunctionTwo) > 0;
                // Holds one empty body rather than none, so that the double loop still runs once
                // for a function the candidate does not call.
                const std::vector<BlockList> none{BlockList{}};
                for (const BlockList& f1 : one ? oneBodies : none)
                    for (const BlockList& f2 : two ? twoBodies : none) {
                        CheckTime();
                        Program added{candidate, f1, f2};
                        if (!WithinPalette(added)) continue;
                        int stars = 0, steps = 0;
                        bool running = false;
                        if (Wins(added, stars, steps, nullptr, running)) Offer(added, stars, steps);
                    }
            });
            if (result_.found && result_.blocks <= presetBlocks_ + n) break;  // every program of this size was tried
        }
    }

    const Stage& stage_;
    SearchOptions options_;
    std::vector<std::vector<bool>> fillings_;
    Clock::time_point deadline_;
    std::map<CommandActions, int> limits_;
    std::map<CommandActions, int> presetUses_;  // uses of each limited command by the preset blocks
    std::vector<CommandActions> primitives_;
    std::vector<int> loopCounts_;
    bool loopOneUseful_ = false;
    int presetBlocks_ = 0, maxAdded_ = 0;
    std::vector<Hole> holes_;
    std::vector<BlockList> holeFill_;
    SearchResult result_;
};

}  // namespace

// The Searcher lives only for this call, so its reference to the stage stays valid throughout.
SearchResult Solve(const Stage& stage, const SearchOptions& options) { return Searcher(stage, options).Run(); }

}  // namespace solver
