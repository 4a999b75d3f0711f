#include "solver/Interpreter.h"

#include "model/PanelLayout.h"
#include "model/StarConditionRules.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace solver {

const char* EndingName(Ending ending) {
    switch (ending) {
        case Ending::Won: return "won";
        case Ending::ProgramEnded: return "program-ended";
        case Ending::ResetByBadCrystal: return "reset-by-bad-crystal";
        case Ending::Timeout: return "timeout";
        case Ending::RunDisabled: return "run-disabled";
    }
    return "";
}

const char* RobotEventText(RobotEvent event) {
    switch (event) {
        case RobotEvent::HitTheWall: return "hit the wall";
        case RobotEvent::FallOnWater: return "fall on water";
        case RobotEvent::FallToTheGround: return "fall to the ground";
        case RobotEvent::JumpInPlaceAndDie: return "jump in place and die";
        case RobotEvent::CollectedBadCrystal: return "collected bad crystal";
    }
    return "";
}

namespace {

using Kind = Stage::ObjectKind;

// The frames the runner spends scrolling the main panel to each of its blocks before the block
// runs: the panel's window is shorter than the panel, the block is brought into its middle half,
// one step per frame.
class MainPanelScroll {
public:
    explicit MainPanelScroll(const BlockList& main) {
        using namespace panellayout;
        float height = kPanelBottomPadding;
        for (const Block& b : main) {
            offsets_.push_back(height - kPanelBottomPadding);
            height += Height(b) + kTopLevelGap;
        }
        const float top = 0, bottom = top - height;
        scrolls_ = height > kMainPanelViewportHeight;
        upper_ = top - kScrollMaskShare * kMainPanelViewportHeight;
        lower_ = bottom + kScrollMaskShare * kMainPanelViewportHeight;
    }

    int FramesTo(size_t block) {
        if (!scrolls_ || block >= offsets_.size()) return 0;
        const float b = -offsets_[block];
        const float target = b >= upper_ ? 1.0f : b <= lower_ ? 0.0f : 1 - std::fabs(upper_ - b) / std::fabs(upper_ - lower_);
        int frames = 0;
        float value = position_;
        if (value < target) {
            while (value < target) {
                value += panellayout::kScrollStep;
                ++frames;
            }
        } else {
            while (value > target) {
                value -= panellayout::kScrollStep;
                ++frames;
            }
        }
        position_ = std::clamp(value, 0.0f, 1.0f);
        return frames;
    }

    static float Height(const Block& b) {
        if (b.command != CommandActions::Loop && b.command != CommandActions::If) return panellayout::kBlockHeight;
        float h = panellayout::kContainerPadding;
        for (const Block& child : b.children) h += Height(child) + panellayout::kNestedGap;
        return h;
    }

private:
    std::vector<float> offsets_;
    bool scrolls_ = false;
    float upper_ = 0, lower_ = 0;
    float position_ = 1;  // a run starts with the panel at its top
};

// The runner's pace at normal speed, in frames of 1/60 s: a step lasts its fixed time or the
// robot's animation, whichever ends later, and the frames the runner waits between blocks.
constexpr int kWalkFrames = 50;         // 0.8 s step; the walk ends two frames after it
constexpr int kBlockedMoveFrames = 48;  // 0.8 s step, nothing to wait for
constexpr int kTurnFrames = 50;
constexpr int kJumpFrames = 45;         // 0.75 s step; the jump itself takes 0.65 s
constexpr int kCollectFrames = 61;      // 0.5 s + 0.5 s of the pick-up, one frame later
constexpr int kStopFrames = 48;
constexpr int kIfFrames = 30;           // 0.5 s after the test (or after the children)
constexpr int kFrame = 1;
// The game ends this long after the robot entered its goal.
constexpr int kGameEndFrames = 30;
// When the robot enters the goal, counted from the start of the move that brings it there.
constexpr int kStartGoalFrames = 1;  // the volume is switched on with the run: the next physics step
constexpr int kWalkGoalFrames = 18;
constexpr int kJumpUpGoalFrames = 15;
constexpr int kJumpDownGoalFrames = 34;
// At 60 frames a second, 6 frames hold 5 physics steps of 0.02 s: one frame of each 6 has none.
// `velmora-cli run` presses the run button at the same place of that pattern every time.
constexpr int kFramesPerPhysicsCycle = 6;

enum class Tile : uint8_t { Walkable, Water, Wall, Fall, JumpInPlaceAndDie };

struct Stopped {};  // the run is over: unwinds the walk through the program

class Run {
public:
    Run(const Stage& stage, const Program& program, const PlayOptions& options)
        : stage_(stage), program_(program), options_(options) {
        walkable_.reserve(stage.tiles().size());
        for (const auto& t : stage.tiles()) walkable_.push_back(t.walkable);
        present_.assign(static_cast<size_t>(stage.crystalCount()), true);
        boxOpen_.assign(static_cast<size_t>(stage.magicBoxCount()), false);
        good_.assign(static_cast<size_t>(stage.crystalCount()), false);
        int box = 0;
        for (const auto& o : stage.objects()) {
            if (o.kind == Kind::GoodCrystal) good_[o.crystal] = true;
            if (o.kind == Kind::MagicBox) {
                bool filled = box < static_cast<int>(options.boxFilling.size()) ? options.boxFilling[box]
                                                                                 : box < stage.goodBoxCount();
                good_[o.crystal] = filled;
                ++box;
            }
        }
        x_ = stage.startX;
        y_ = stage.startY;
        z_ = stage.startZ;
        yaw_ = stage.startYaw;
        deadline_ = static_cast<long long>(options.maxSeconds * 60.0 + 0.5);
    }

    PlayOutcome Go() {
        outcome_.crystalsInMap = stage_.crystalsInMap();
        outcome_.blocks = CountBlocks(program_.main);
        if (!stage_.hasRobot || program_.main.empty() || !FitsPanelLimits(stage_, program_)) {
            outcome_.ending = Ending::RunDisabled;
            Finish();
            return outcome_;
        }
        try {
            RunList(program_.main, 1, true);
            // The main panel ran out of blocks: the robot stays where it is.
            outcome_.ending = won_ ? Ending::Won : Ending::ProgramEnded;
        } catch (const Stopped&) {
        }
        if (won_) outcome_.ending = Ending::Won;
        Finish();
        return outcome_;
    }

private:
    void Finish() {
        outcome_.x = x_;
        outcome_.y = y_;
        outcome_.z = z_;
        outcome_.yaw = yaw_;
        outcome_.crystals = crystals_;
        outcome_.frames = static_cast<int>(std::min<long long>(frame_, 1 << 30));
        outcome_.worldHash = WorldHash();
        if (outcome_.ending == Ending::Won) {
            StarConditionCounts counts = ProgramCounts(program_.main);
            counts.numberOfCrystals = crystals_;
            outcome_.stars = starconditions::StarCount(stage_.star2, stage_.star3, counts);
        }
    }

    // ---- time ----

    // The runner waits: the first wait of a run lets the robot's volume meet what stands on its
    // start tile; after a win the game ends kGameEndFrames later.
    void Wait(long long frames) {
        MeetStartVolumes();
        frame_ += frames;
        CheckEnd();
    }

    // The robot's volume is switched on with the run; the next physics step (after the first
    // command has started) finds what stands on the start tile.
    void MeetStartVolumes() {
        if (started_) return;
        started_ = true;
        for (int i : stage_.VolumesAt(stage_.startX, stage_.startY, stage_.startZ))
            if (Active(stage_.objects()[i])) Enter(i, kStartGoalFrames, 0);
    }

    void CheckEnd() {
        // A command due in the frame the game ends still starts: the runner goes first.
        if (won_ && frame_ > gameEnd_) throw Stopped{};
        if (!won_ && frame_ > deadline_) {
            outcome_.ending = Ending::Timeout;
            throw Stopped{};
        }
    }

    // Before a command starts.
    void BeforeCommand() {
        CheckEnd();
        ++outcome_.steps;
    }

    void Note(RobotEvent event) {
        if (options_.recordEvents) outcome_.events.push_back(event);
    }

    // ---- the world ----

    bool CanEnter(int x, int y, int z) const {
        int t = stage_.TileAt(x, y, z);
        return t >= 0 && walkable_[t];
    }

    Tile CheckTile(int x, int y, int z, bool jumping, bool& up) const {
        int t = stage_.ColumnTile(x, y);
        if (t < 0) return Tile::Water;
        const int tz = stage_.tiles()[t].z;
        const bool w = walkable_[t];
        if (!jumping) {
            if (tz == z) return w ? Tile::Walkable : Tile::Water;
            if (tz > z) return w ? Tile::Wall : Tile::Water;
            return w ? Tile::Fall : Tile::Water;
        }
        if (tz == z) return Tile::JumpInPlaceAndDie;
        if (tz == z + 1 || tz == z - 1) {
            up = tz == z + 1;
            return w ? Tile::Walkable : Tile::Water;
        }
        if (tz > z + 1) return w ? Tile::Wall : Tile::Water;
        return w ? Tile::Fall : Tile::Water;
    }

    bool Active(const Stage::Object& o) const {
        switch (o.kind) {
            case Kind::GoodCrystal:
            case Kind::BadCrystal: return present_[o.crystal];
            case Kind::MagicBox: return present_[o.crystal];
            default: return true;
        }
    }

    // The first frame from `frame` on that has a physics step: a volume the robot has reached is
    // noticed there.
    static long long Noticed(long long frame) {
        while (frame % kFramesPerPhysicsCycle == 0) ++frame;
        return frame;
    }

    bool Contains(const std::vector<int>& list, int v) const { return std::find(list.begin(), list.end(), v) != list.end(); }

    void Enter(int index, int goalFrames, long long moveStart) {
        const Stage::Object& o = stage_.objects()[index];
        switch (o.kind) {
            case Kind::Goal: {
                const bool onTile = std::abs(o.x - static_cast<float>(x_)) < 0.5f &&
                                    std::abs(o.y - static_cast<float>(y_)) < 0.5f &&
                                    std::abs(o.z - static_cast<float>(z_)) < 0.5f;
                if (onTile && !won_) {
                    won_ = true;
                    gameEnd_ = Noticed(moveStart + goalFrames) + kGameEndFrames;
                    if (options_.stopAtWin) throw Stopped{};
                }
                break;
            }
            case Kind::Switch:
                for (int t : o.tiles) walkable_[t] = true;
                break;
            case Kind::GoodCrystal:
            case Kind::BadCrystal:
                if (present_[o.crystal]) hit_ = o.crystal;
                break;
            case Kind::MagicBox:
                if (!present_[o.crystal]) break;
                boxOpen_[o.box] = true;  // the box opens and its crystal's volume meets the robot
                hit_ = o.crystal;
                break;
            case Kind::BrokenFloor: break;
        }
    }

    void Leave(int index) {
        const Stage::Object& o = stage_.objects()[index];
        switch (o.kind) {
            case Kind::BrokenFloor:
                for (int t : o.tiles) walkable_[t] = false;
                break;
            case Kind::GoodCrystal:
            case Kind::BadCrystal:
            case Kind::MagicBox:
                if (hit_ == o.crystal) hit_ = -1;
                break;
            default: break;
        }
    }

    // The robot goes from its tile to (nx, ny, nz): walks meet what is ahead before they leave
    // what is behind; jumps rise out of the old volumes before they come down into the new.
    void Move(int nx, int ny, int nz, bool jump, int goalFrames) {
        MeetStartVolumes();
        const long long start = frame_;
        const std::vector<int>& from = stage_.VolumesAt(x_, y_, z_);
        const std::vector<int>& to = stage_.VolumesAt(nx, ny, nz);
        x_ = nx;
        y_ = ny;
        z_ = nz;
        auto enter = [&] {
            for (int i : to)
                if (!Contains(from, i) && Active(stage_.objects()[i])) Enter(i, goalFrames, start);
        };
        auto leave = [&] {
            for (int i : from)
                if (!Contains(to, i)) Leave(i);
        };
        if (jump) {
            leave();
            enter();
        } else {
            enter();
            leave();
        }
    }

    void Ahead(int& dx, int& dy) const {
        dx = dy = 0;
        switch (yaw_) {
            case 0: dy = 1; break;
            case 90: dx = 1; break;
            case 180: dy = -1; break;
            default: dx = -1; break;
        }
    }

    // ---- commands ----

    // A direction block first faces its way (counted: whether the command was counted already).
    void Forward(bool counted = false) {
        if (!counted) BeforeCommand();
        int dx, dy;
        Ahead(dx, dy);
        bool up = false;
        Tile t = CheckTile(x_ + dx, y_ + dy, z_, false, up);
        if (t != Tile::Walkable) {
            Note(t == Tile::Wall ? RobotEvent::HitTheWall : t == Tile::Water ? RobotEvent::FallOnWater
                                                                             : RobotEvent::FallToTheGround);
            Wait(kBlockedMoveFrames);
            return;
        }
        Move(x_ + dx, y_ + dy, z_, false, kWalkGoalFrames);
        Wait(kWalkFrames);
    }

    void Jump() {
        BeforeCommand();
        int dx, dy;
        Ahead(dx, dy);
        bool up = false;
        Tile t = CheckTile(x_ + dx, y_ + dy, z_, true, up);
        if (t != Tile::Walkable) {
            Note(t == Tile::Water ? RobotEvent::FallOnWater
                 : t == Tile::Wall ? RobotEvent::HitTheWall
                 : t == Tile::Fall ? RobotEvent::FallToTheGround
                                   : RobotEvent::JumpInPlaceAndDie);
            Wait(kJumpFrames);
            return;
        }
        Move(x_ + dx, y_ + dy, z_ + (up ? 1 : -1), true, up ? kJumpUpGoalFrames : kJumpDownGoalFrames);
        Wait(kJumpFrames);
    }

    void Turn(bool left) {
        BeforeCommand();
        // A turn shows its first step one frame after it starts. The game's end (older than the
        // turn) goes first in a frame, so a turn due in the frame the game ends or the one
        // before is stopped before the robot has moved, and so is one due in the last frame
        // before the time runs out: the robot keeps its facing.
        if (won_ ? frame_ + 1 >= gameEnd_ : frame_ >= deadline_) {
            if (!won_) outcome_.ending = Ending::Timeout;
            throw Stopped{};
        }
        if (left) yaw_ = yaw_ <= 0 ? 270 : yaw_ - 90;
        else yaw_ = yaw_ + 90 >= 360 ? 0 : yaw_ + 90;
        Wait(kTurnFrames);
    }

    void Collect() {
        BeforeCommand();
        if (hit_ < 0) {
            Wait(kStopFrames);
            return;
        }
        if (good_[hit_]) {
            ++crystals_;
            const int crystal = hit_;
            present_[crystal] = false;
            hit_ = -1;
            Wait(kCollectFrames);
            return;
        }
        Note(RobotEvent::CollectedBadCrystal);
        // The stage is reset once the pick-up has played, unless the game ends first.
        if (won_ && frame_ + 51 >= gameEnd_) {
            Wait(kCollectFrames + 30);
            return;
        }
        x_ = stage_.startX;
        y_ = stage_.startY;
        z_ = stage_.startZ;
        yaw_ = stage_.startYaw;
        crystals_ = 0;
        frame_ += 51;
        outcome_.ending = Ending::ResetByBadCrystal;
        throw Stopped{};
    }

    bool Test(int condition) const {
        int dx, dy;
        Ahead(dx, dy);
        switch (condition) {
            case static_cast<int>(IfTypeEnum::GoodCrystal): return hit_ >= 0 && good_[hit_];
            case static_cast<int>(IfTypeEnum::CanGoLeft): return CanEnter(x_ - dy, y_ + dx, z_);
            case static_cast<int>(IfTypeEnum::CanGoRight): return CanEnter(x_ + dy, y_ - dx, z_);
            default: return !CanEnter(x_ + dx, y_ + dy, z_);
        }
    }

    // Everything a play's future depends on but the clock.
    uint64_t WorldHash() const {
        uint64_t h = 1469598103934665603ULL;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
        for (int v : {x_, y_, z_, yaw_, hit_, crystals_, won_ ? 1 : 0}) mix(static_cast<uint64_t>(v) + 0x9e37);
        for (const auto* list : {&walkable_, &present_, &boxOpen_})
            for (uint8_t v : *list) mix(v);
        return h;
    }

    void RunList(const BlockList& list, int passes, bool isMain) {
        const bool skip = passes > 2 && options_.skipRepeatedPasses;
        struct PassStart {
            int pass;
            long long frame;
            int steps;
        };
        std::unordered_map<uint64_t, PassStart> passStarts;
        for (int pass = 0; pass < passes; ++pass) {
            if (skip && started_ && !won_) {
                auto [it, fresh] = passStarts.try_emplace(WorldHash(), PassStart{pass, frame_, outcome_.steps});
                if (!fresh) {
                    const int period = pass - it->second.pass;
                    const long long repeats = (passes - pass) / period;
                    frame_ += repeats * (frame_ - it->second.frame);
                    outcome_.steps += static_cast<int>(repeats * (outcome_.steps - it->second.steps));
                    pass += static_cast<int>(repeats * period);
                    passStarts.clear();
                    if (frame_ >= deadline_) frame_ = deadline_;
                    CheckEnd();
                    if (pass >= passes) break;
                }
            }
            for (size_t i = 0; i < list.size(); ++i) {
                if (isMain)
                    if (const int frames = mainPanelScroll_.FramesTo(i); frames > 0) Wait(frames);
                RunBlock(list[i]);
            }
            Wait(kFrame);
        }
    }

    void RunBlock(const Block& b) {
        switch (b.command) {
            case CommandActions::Up:
            case CommandActions::Down:
            case CommandActions::Left:
            case CommandActions::Right: {
                static constexpr int kYaw[] = {0, 180, 270, 90};
                BeforeCommand();
                yaw_ = kYaw[static_cast<int>(b.command) - 1];
                Forward(true);
                break;
            }
            case CommandActions::RotateLeft: Turn(true); break;
            case CommandActions::RotateRight: Turn(false); break;
            case CommandActions::Forward: Forward(); break;
            case CommandActions::Collect: Collect(); break;
            case CommandActions::Jump: Jump(); break;
            case CommandActions::Stop:
                BeforeCommand();
                Wait(kStopFrames);
                break;
            case CommandActions::Loop:
                RunList(b.children, b.count, false);
                Wait(kFrame);
                break;
            case CommandActions::If:
                CheckEnd();
                if (Test(b.condition)) {
                    RunList(b.children, 1, false);
                } else {
                    Wait(kFrame);
                }
                Wait(kIfFrames);
                break;
            case CommandActions::FunctionOne:
                RunList(program_.functionOne, 1, false);
                Wait(kFrame);
                break;
            case CommandActions::FunctionTwo:
                RunList(program_.functionTwo, 1, false);
                Wait(kFrame);
                break;
            default:
                Wait(kFrame);
                break;
        }
    }

    const Stage& stage_;
    const Program& program_;
    const PlayOptions& options_;
    MainPanelScroll mainPanelScroll_{program_.main};
    PlayOutcome outcome_;
    std::vector<uint8_t> walkable_, present_, boxOpen_, good_;
    int x_ = 0, y_ = 0, z_ = 0, yaw_ = 0;
    int hit_ = -1;
    int crystals_ = 0;
    bool started_ = false, won_ = false;
    long long frame_ = 0, gameEnd_ = 0, deadline_ = 0;
};

}  // namespace

PlayOutcome Play(const Stage& stage, const Program& program, const PlayOptions& options) {
    return Run(stage, program, options).Go();
}

bool FitsPanelLimits(const Stage& stage, const Program& program) {
    auto within = [](int limit, int count) { return limit == -1 || limit >= count; };
    return within(stage.mainLimit, CountBlocks(program.main)) &&
           within(stage.functionOneLimit, CountBlocks(program.functionOne)) &&
           within(stage.functionTwoLimit, CountBlocks(program.functionTwo));
}

Program WithPreset(const Stage& stage, const Program& added) {
    Program p = stage.preset.program;
    p.main.insert(p.main.end(), added.main.begin(), added.main.end());
    p.functionOne.insert(p.functionOne.end(), added.functionOne.begin(), added.functionOne.end());
    p.functionTwo.insert(p.functionTwo.end(), added.functionTwo.begin(), added.functionTwo.end());
    return p;
}

std::vector<std::vector<bool>> AllBoxFillings(const Stage& stage) {
    const int n = stage.magicBoxCount();
    const int good = std::clamp(stage.goodBoxCount(), 0, n);
    std::vector<std::vector<bool>> out;
    std::vector<bool> pick(static_cast<size_t>(n), false);
    std::fill(pick.begin(), pick.begin() + good, true);
    // Every arrangement of `good` trues among n, in lexicographic order of the reversed pattern.
    std::sort(pick.begin(), pick.end());
    do out.push_back(pick);
    while (std::next_permutation(pick.begin(), pick.end()));
    return out;
}

}  // namespace solver
