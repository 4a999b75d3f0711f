// The gates of the guided stages, read from the rule tables.

#include "tutorial/InGameTutorial.h"

#include "editor/CommandManager.h"
#include "telemetry/LogableClass.h"

#include <set>
#include <utility>

namespace {

// Answers the editor's questions in a guided stage, such as whether a block may be taken or moved,
// and carries out the script steps that an editor event triggers. A rule row applies when its
// stage, level key, counter range and, where given, main panel count match the current game, and
// when its kind of script runs at the stage. The queries read the rule tables and change no
// counter. OnEditorEvent writes counters through CounterRef, and the next query then matches other
// rows. Row order in the tables matters, because many lookups stop at the first row that applies.
bool Applies(const TutorialWhen& w, const InGameTutorial& t, int stage, int level, int mainCount) {
    if (w.stage != stage) return false;
    if (w.levelKey != kAnyLevel && w.levelKey != level) return false;
    if (w.levelKey == kAnyLevel ? !InGameTutorial::RunsStageScript() : !InGameTutorial::RunsLevelScript()) return false;
    const int c = t.Counter(w.counter);
    if (c < w.from || c > w.to) return false;
    if (w.mainFrom != kAnyCount && (mainCount < w.mainFrom || mainCount > w.mainTo)) return false;
    return true;
}

// The rows of every script that applies: the first applying row of each script (stage and level
// key) is handed to decide.
template <class Row, class Decide>
void ForEachDecidingRow(std::span<const Row> rows, const InGameTutorial& t, int mainCount, Decide decide) {
    const int stage = InGameTutorial::StageId();
    const int level = InGameTutorial::LevelKey();
    std::set<std::pair<int, int>> decided;
    for (const Row& row : rows) {
        const auto script = std::make_pair(row.when.stage, row.when.levelKey);
        // A row that does not apply leaves its script undecided, so a later row for another
        // counter range can still speak for it.
        if (decided.count(script) || !Applies(row.when, t, stage, level, mainCount)) continue;
        decided.insert(script);
        decide(row);
    }
}

}  // namespace

bool InGameTutorial::RunsStageScript() {
    const int stage = StageId();
    const int level = LevelKey();
    // Without a row for this stage and level key both kinds of script run. With one, exactly one
    // kind runs, since RunsLevelScript returns the opposite value.
    for (const ScriptChoice& c : TutorialRules::Choices())
        if (c.stage == stage && c.levelKey == level) return c.stageScript;
    return true;
}

bool InGameTutorial::RunsLevelScript() {
    const int stage = StageId();
    const int level = LevelKey();
    for (const ScriptChoice& c : TutorialRules::Choices())
        if (c.stage == stage && c.levelKey == level) return !c.stageScript;
    return true;
}

int32_t InGameTutorial::Counter(TutorialCounter which) const {
    // CounterRef is not const because OnEditorEvent writes through it. The cast reuses its switch,
    // and the value is only read here.
    return const_cast<InGameTutorial*>(this)->CounterRef(which);
}

int32_t& InGameTutorial::CounterRef(TutorialCounter which) {
    switch (which) {
        case TutorialCounter::Tutorial: return tutorialState;
        case TutorialCounter::StageOne: return levelOneStageOneTutorialState;
        case TutorialCounter::StageTwo: return levelOneStageTwoTutorialState;
        case TutorialCounter::StageThree: return levelOneStageThreeTutorialState;
        case TutorialCounter::Reorder97: return levelOneStageThirteenTutorialState;
        case TutorialCounter::Camera97: return level1Stage205TutorialState;
        case TutorialCounter::Loop102: return levelOneStageEighteenTutorialState;
        case TutorialCounter::Loop105: return levelOneStageTwentyOneTutorialState;
        case TutorialCounter::Loop119: return levelOneStageThirtyFiveTutorialState;
        case TutorialCounter::Camera161: return level2Stage102TutorialState;
        case TutorialCounter::Loop163: return levelTwoStageNineTutorialState;
        case TutorialCounter::Loop164: return levelTwoStageTenTutorialState;
        case TutorialCounter::If182: return levelTwoStageTwentyEightTutorialState;
        case TutorialCounter::Function206: return levelTwoStageFiftyTwoTutorialState;
    }
    return tutorialState;
}

bool InGameTutorial::MayTake(CommandActions command, int mainPanelCommands) {
    bool ok = true;
    bool showTempLoop = false;
    ForEachDecidingRow(TutorialRules::Take(), *this, mainPanelCommands, [&](const TakeRule& row) {
        // Where a stage script and a level script both have an applying row, both must allow the
        // block. With no applying row it may be taken.
        ok = ok && row.allowed.Has(command);
        showTempLoop = showTempLoop || row.showTempLoop;
    });
    // Done after the loop, because one script may ask to show the loop block while the other
    // refuses the take.
    if (ok && showTempLoop) SetActive(TempLoopForTutorial, true);
    return ok;
}

bool InGameTutorial::MayMove(CommandActions command, int position) const {
    bool ok = true;
    ForEachDecidingRow(TutorialRules::Move(), *this, kAnyCount, [&](const MoveRule& row) {
        // A negative row position accepts any place in the panel. With row position 1, a block at
        // position 0 is refused.
        ok = ok && row.allowed.Has(command) && (row.position < 0 || row.position == position);
    });
    return ok;
}

bool InGameTutorial::MovedBlockStaysInPanel() const {
    bool stays = false;
    // One script asking for it is enough, unlike in MayMove, where the scripts must agree.
    ForEachDecidingRow(TutorialRules::Move(), *this, kAnyCount, [&](const MoveRule& row) { stays = stays || row.staysInPanel; });
    return stays;
}

TutorialDropTarget InGameTutorial::RequiredDrop(int mainPanelCommands) const {
    const int stage = StageId();
    const int level = LevelKey();
    // Stops at the first applying row whichever script it belongs to, so the table order also
    // ranks the scripts.
    for (const DropRule& row : TutorialRules::Drop())
        if (Applies(row.when, *this, stage, level, mainPanelCommands)) return row.target;
    return TutorialDropTarget::Anywhere;
}

bool InGameTutorial::WatchesFirstBlock() const {
    const int stage = StageId();
    const int level = LevelKey();
    for (const WatchRule& row : TutorialRules::WatchFirstBlock())
        if (Applies(row.when, *this, stage, level, kAnyCount)) return true;
    return false;
}

bool InGameTutorial::RunButtonEnabled(bool enabled, int mainPanelCommands) const {
    const int stage = StageId();
    const int level = LevelKey();
    // Applying rows of this table overwrite the value in turn, so the last one wins. The result
    // counts only if the second table has no applying row, because that one returns its first
    // verdict.
    for (const RunButtonRule& row : TutorialRules::RunButtonFirst())
        if (Applies(row.when, *this, stage, level, mainPanelCommands)) enabled = row.verdict == RunButtonVerdict::Enabled;
    for (const RunButtonRule& row : TutorialRules::RunButton())
        if (Applies(row.when, *this, stage, level, mainPanelCommands)) return row.verdict == RunButtonVerdict::Enabled;
    return enabled;
}

TutorialEventOutcome InGameTutorial::OnEditorEvent(TutorialEvent event, int value, TutorialLoopLocks locks) {
    TutorialEventOutcome out;
    if (!IsTutorialOn()) return out;
    const int stage = StageId();
    const int level = LevelKey();
    std::set<std::pair<int, int>> decided;
    for (const StepRule& row : TutorialRules::Steps()) {
        if (row.event != event) continue;
        const auto script = std::make_pair(row.when.stage, row.when.levelKey);
        if (decided.count(script) || !Applies(row.when, *this, stage, level, kAnyCount)) continue;
        // Marked before the counter changes below. A row that moves it from 2 to 3 would otherwise
        // let the same script's row for 3 act on the same event.
        decided.insert(script);

        bool* lock = row.lock == LoopLock::Eighteen ? locks.levelOneStageEighteenLock
                     : row.lock == LoopLock::Nine   ? locks.levelTwoStageNineLock
                                                    : nullptr;
        // This kind of row just tests the lock. It uses up the script's turn even when the lock is
        // open or the caller passed none.
        if (row.lockUse == LockUse::RefuseWhileLocked) {
            if (lock && *lock) out.refused = true;
            continue;
        }
        const bool fits = row.only == kAnyValue || row.only == value;
        // A value that does not fit has two outcomes. With a negative otherwiseTo the event is
        // refused and the rest of the row is skipped. With otherwiseTo 1 the block is sent to
        // position 1 and the row goes on, but the counter stays.
        if (!fits && row.otherwiseTo < 0) {
            if (row.note) Quorvane::LogableClass::QVLOG_Normal(row.note, Log::Category::General);
            out.refused = true;
            continue;
        }
        if (!fits) out.moveTo = row.otherwiseTo;
        // A counterTo of 0 leaves the counter alone. The write comes before the step, because step
        // operations switch on the counter: one meant for state 3 must find 3, not 2.
        if (fits && row.counterTo != 0) {
            int32_t& c = CounterRef(row.when.counter);
            c = row.counterTo == kAddOne ? c + 1 : row.counterTo;
        }
        if (row.refuse) out.refused = true;
        if (lock && row.lockUse == LockUse::Lock) *lock = true;
        if (lock && row.lockUse == LockUse::Unlock) *lock = false;
        if (row.hidesTempLoop) SetActive(TempLoopForTutorial, false);
        if (row.opensFunctionPanel) out.opensFunctionPanel = true;
        if (row.step) (this->*row.step)();
        // Last, so that the run button is judged after the counter and the step have settled.
        if (row.refreshesRunButton)
            if (CommandManager* cm = CommandManager::instance) cm->SetStartButton();
    }
    return out;
}
