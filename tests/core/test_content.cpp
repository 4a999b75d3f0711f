// Every stage under content/ parses, and does what content/README.md says: its program is played
// here on the tile rules of the game (first tile of a column decides, walks stay on their level,
// jumps go exactly one level, doors, broken tiles, crystals, magic boxes in every filling) and
// must win with the stars given.
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "model/StarConditionJSON.h"
#include "core/StarConditionManager.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using engine::Vector3;
namespace fs = std::filesystem;

namespace {

fs::path ContentDir() { return testsupport::SourceDir() / "content"; }

// ---- Programs in the README notation -------------------------------------------------------

enum Cmd { Up = 1, Down = 2, Left = 3, Right = 4, RotateLeft = 5, RotateRight = 6, Forward = 7, Collect = 8,
           // The numbers must match what the notation parser delivers: FromAnswers copies actionId
           // straight into Block::command, and the tests compare the same numbers with the
           // palette's commandId and with the type of a preset entry. Renumbering a value here
           // would silently run a different block.
           Jump = 9, Loop = 10, If = 11, Stop = 12, FunctionOne = 14, FunctionTwo = 15 };

// count and condition mean something just for the block kinds named beside them. children holds
// the body of a loop or an if, while function bodies are separate Programs, so a call block does
// not contain what it runs.
struct Block {
    int command = 0;
    int count = 0;      // Loop: 1..5 or 999
    int condition = 0;  // If: 1..4
    std::vector<Block> children;
};
using Program = std::vector<Block>;

// A program in the game's command notation; empty text is an empty panel.
Program FromAnswers(const std::vector<AnswerJSON>& answers) {
    Program p;
    // Child lists are converted by the same function, and an empty child list ends the recursion.
    for (const auto& a : answers) p.push_back({a.actionId, a.count, a.condition, FromAnswers(a.child)});
    return p;
}

Program ReadProgram(const std::string& text) {
    // Stages without functions leave fn1 and fn2 empty, and these return before the parser sees
    // them.
    if (text.empty()) return {};
    CommandNotationResult read = ParseCommandNotation(text);
    // Throwing makes the running test fail with the offending text in the message, instead of
    // playing a program that was read halfway.
    if (!read.ok()) throw std::runtime_error(text + ": " + read.error);
    return FromAnswers(read.commands);
}

int CountBlocks(const Program& p) {
    int n = 0;
    // A container counts as one block plus its contents, so a loop around two Forward blocks
    // counts 3, however often it repeats.
    for (const auto& b : p) n += 1 + CountBlocks(b.children);
    return n;
}

// Adds to the caller's map instead of returning a new one, so that the main panel and both
// function panels can be summed into one tally. It counts blocks as written: a Forward inside a
// loop of 5 adds 1.
void CountCommands(const Program& p, std::map<int, int>& counts) {
    for (const auto& b : p) {
        ++counts[b.command];
        CountCommands(b.children, counts);
    }
}

// The counters of a finished main panel: loops, ifs and calls at any depth (function bodies not walked).
StarConditionCounts CountersOf(const Program& main, int crystals) {
    StarConditionCounts c;
    c.numberOfCommands = CountBlocks(main);
    c.numberOfCrystals = crystals;
    // The known loop counts and if conditions are entered with zero first, because the walk below
    // just raises entries that already exist. A loop with a count outside this list would be
    // counted nowhere.
    for (int count : {1, 2, 3, 4, 5, 999}) c.loopConditions.push_back({count, 0});
    for (int id : {1, 2, 3, 4}) c.ifConditions.push_back({id, 0});
    std::function<void(const Program&)> walk = [&](const Program& p) {
        for (const auto& b : p) {
            // The comparison yields 0 or 1, so the one entry whose count equals the loop's own
            // goes up by one and the others stay as they are.
            if (b.command == Loop)
                for (auto& e : c.loopConditions) e.loopCommandCount += e.loopCount == b.count;
            if (b.command == If)
                for (auto& e : c.ifConditions) e.ifCommandCount += e.ifConditionId == b.condition;
            c.function1Count += b.command == FunctionOne;
            c.function2Count += b.command == FunctionTwo;
            walk(b.children);
        }
    };
    walk(main);
    return c;
}

// ---- The tile world and one robot ---------------------------------------------------------

enum class Meets { Walkable, Water, Wall, Fall, JumpInPlaceAndDie };

// A collected crystal is marked with present = false and keeps its place in the vector, since
// Robot::standingIn refers to crystals by index.
struct Crystal {
    Vector3 position;
    bool good = true;
    bool inBox = false;
    bool present = true;
};

// Position is in whole tiles, with z as the level. yaw is in degrees and has to be 0, 90, 180 or
// 270, because World::Ahead compares it exactly.
struct Robot {
    int x = 0, y = 0, z = 0;
    int yaw = 0;
    int standingIn = -1;  // crystal volume the robot is in
    bool onFlag = false;
};

// Tallies filled in by World while robots move. Blocked moves add nothing. In a lock-step run the
// robots share one Trace, so its numbers are sums over the robots.
struct Trace {
    bool won = false;
    bool reset = false;  // a bad crystal was collected
    int crystals = 0;
    int jumpsUp = 0, jumpsDown = 0;
    int tilesBroken = 0;
    int doorsOpened = 0;
    int doorsPassed = 0;
    int fireTouches = 0;
};

class World {
public:
    // boxHoldsGood needs one entry for each magic box, in the order of the map's list; BoxFillings
    // builds such vectors. The world works on its own copy of the tiles, so broken tiles and
    // opened doors do not carry over to the next run of the same map.
    World(const MapDataInfo& map, const std::vector<bool>& boxHoldsGood, bool singlePlayer) {
        tiles_ = map.stageFloor;
        // Doors start closed: their tiles are made unwalkable here, whatever the stage data says,
        // until the paired switch is stepped on.
        for (const auto& door : map.doorSwitchList) SetWalkable(door, false);
        // Switches and doors are paired by index: switch i opens door i. The two lists must keep
        // the order of the map.
        switches_ = map.floorSwitchList;
        doors_ = map.doorSwitchList;
        for (const auto& p : map.collectablePositionList) crystals_.push_back({p, true, false, true});
        for (const auto& p : map.badCrystalPositionList) crystals_.push_back({p, false, false, true});
        for (size_t i = 0; i < map.magicBoxPositionList.size(); ++i)
            crystals_.push_back({map.magicBoxPositionList[i], boxHoldsGood[i], true, true});
        fires_ = map.firePositionList;
        // One flag in single-player play (the first goal), one per goal in a collaborative run.
        for (size_t i = 0; i < map.playerEndPointsList.size() && (!singlePlayer || i == 0); ++i)
            flags_.push_back(map.playerEndPointsList[i]);
        for (const auto& t : map.stageFloor)
            if (t.tileTypeId == 2) broken_.push_back(t.position);
    }

    // Looks up the column at x, y and lets its first tile in list order decide. For a robot on
    // level 1, a walkable tile on level 2 is a Wall to a walk and a valid target for a jump, one
    // on level 3 is a Wall to both, and one on level 1 suits a walk but gives JumpInPlaceAndDie
    // for a jump. An unwalkable tile mostly reads as Water.
    Meets CheckTile(int x, int y, int z, bool jumping) {
        for (const auto& t : tiles_) {
            if (t.position.x != x || t.position.y != y) continue;
            int tz = static_cast<int>(t.position.z);
            bool w = t.isTileWalkable;
            if (!jumping) {
                if (tz == z) return w ? Meets::Walkable : Meets::Water;
                return tz > z ? (w ? Meets::Wall : Meets::Water) : (w ? Meets::Fall : Meets::Water);
            }
            if (tz == z) return Meets::JumpInPlaceAndDie;
            if (tz == z + 1 || tz == z - 1) {
                // Side result for Step, which needs the direction of the jump as well as the
                // verdict. It is fresh just after a jumping check that found a tile one level up
                // or down.
                jumpUp_ = tz == z + 1;
                return w ? Meets::Walkable : Meets::Water;
            }
            return tz > z ? (w ? Meets::Wall : Meets::Water) : (w ? Meets::Fall : Meets::Water);
        }
        // A column without tiles counts as water, so the edge of the map blocks like an unwalkable
        // tile.
        return Meets::Water;
    }

    // Used for the if conditions. Unlike CheckTile it wants a tile at exactly this level and skips
    // others in the column, so a tile one step up or down does not count as enterable even though
    // a jump could reach it.
    bool PlayerCanEnterTile(int x, int y, int z) const {
        for (const auto& t : tiles_)
            if (t.position == Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z))) return t.isTileWalkable;
        return false;
    }

    // Yaw 0 looks towards +y, 90 towards +x, 180 towards -y, and the remaining case, 270, towards
    // -x.
    static void Ahead(const Robot& r, int& x, int& y) {
        x = r.x, y = r.y;
        if (r.yaw == 0) ++y;
        else if (r.yaw == 90) ++x;
        else if (r.yaw == 180) --y;
        else --x;
    }

    // The order matters: the check comes first so that a blocked move leaves robot and tiles
    // untouched, Leave still needs the old coordinates, and Enter needs the new ones.
    void Step(Robot& r, bool jumping, Trace& trace) {
        int x, y;
        Ahead(r, x, y);
        if (CheckTile(x, y, r.z, jumping) != Meets::Walkable) return;  // blocked: nothing moves
        // CheckTile has just set jumpUp_ for this very jump, so the level changes by exactly one.
        // A robot on level 2 lands on 3 or 1.
        int z = jumping ? r.z + (jumpUp_ ? 1 : -1) : r.z;
        if (jumping) (jumpUp_ ? trace.jumpsUp : trace.jumpsDown)++;
        Leave(r, trace);
        r.x = x, r.y = y, r.z = z;
        Enter(r, trace);
    }

    void Turn(Robot& r, bool left) {
        // Keeps yaw within 0 to 270. Left from 0 gives 0 + 360 - 90 = 270, and right from 270
        // gives 360 - 360 = 0.
        if (left) r.yaw = (r.yaw <= 0 ? r.yaw + 360 : r.yaw) - 90;
        else r.yaw = (r.yaw + 90) >= 360 ? r.yaw + 90 - 360 : r.yaw + 90;
    }

    // Returns false when the robot collected a bad crystal (the stage resets).
    bool CollectUnder(Robot& r, Trace& trace) {
        // Collecting where there is no crystal is allowed and changes nothing.
        if (r.standingIn < 0) return true;
        Crystal& c = crystals_[r.standingIn];
        if (!c.good) {
            // The run ends through this flag, which Runner::Done reads. The bad crystal is neither
            // counted nor removed.
            trace.reset = true;
            return false;
        }
        ++trace.crystals;
        c.present = false;
        // Without this, a second Collect on the same spot would count the crystal again.
        r.standingIn = -1;
        return true;
    }

    // True for a loose good crystal as well as for a magic box filled with a good one; false on a
    // bad crystal or on none.
    bool OnGoodCrystal(const Robot& r) const { return r.standingIn >= 0 && crystals_[r.standingIn].good; }

    int RobotsOnFlags(const std::vector<Robot>& robots) const {
        return static_cast<int>(std::count_if(robots.begin(), robots.end(), [](const Robot& r) { return r.onFlag; }));
    }

private:
    // Whole numbers of this size convert to float exactly, so the == comparisons with map
    // positions need no tolerance.
    static Vector3 At(const Robot& r) { return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)}; }

    void SetWalkable(const Vector3& p, bool w) {
        for (auto& t : tiles_)
            if (t.position == p) t.isTileWalkable = w;
    }

    void Leave(Robot& r, Trace& trace) {
        Vector3 p = At(r);
        r.onFlag = false;
        // A broken tile carries the robot once and gives way when it steps off. Later moves onto
        // that position find an unwalkable tile and are blocked.
        if (std::find(broken_.begin(), broken_.end(), p) != broken_.end()) {
            SetWalkable(p, false);
            ++trace.tilesBroken;
        }
        r.standingIn = -1;
    }

    // Called from Step after a move, never for the starting position. A flag, switch or crystal
    // under the start therefore has no effect until the robot leaves and comes back.
    void Enter(Robot& r, Trace& trace) {
        Vector3 p = At(r);
        if (std::find(flags_.begin(), flags_.end(), p) != flags_.end()) r.onFlag = true;
        if (std::find(fires_.begin(), fires_.end(), p) != fires_.end()) ++trace.fireTouches;
        // The loop does not stop at the first match, so a position listed for several switches
        // opens the door of each. Stepping on a switch again counts another opening, though the
        // door is already open.
        for (size_t i = 0; i < switches_.size(); ++i) {
            if (switches_[i] == p) {
                SetWalkable(doors_[i], true);
                ++trace.doorsOpened;
            }
        }
        if (std::find(doors_.begin(), doors_.end(), p) != doors_.end()) ++trace.doorsPassed;
        // Collected crystals are skipped. If several present ones share the position, the last in
        // the vector wins, and the vector is ordered good, bad, boxes.
        for (size_t i = 0; i < crystals_.size(); ++i)
            if (crystals_[i].present && crystals_[i].position == p) r.standingIn = static_cast<int>(i);
    }

    std::vector<MapTileInfo> tiles_;
    std::vector<Vector3> switches_, doors_, fires_, flags_, broken_;
    std::vector<Crystal> crystals_;
    bool jumpUp_ = true;
};

// Single-player run of a main panel with its two function panels.
class Runner {
public:
    // World and both function programs are held by reference and must outlive the runner. The
    // robot is copied, so the caller's start state stays as it was.
    Runner(World& world, Robot robot, const Program& fn1, const Program& fn2)
        : world_(world), robot_(robot), fn1_(fn1), fn2_(fn2) {}

    // trace_ and the robot keep their state after the run, so use a new Runner, and a new World,
    // for each play.
    Trace Run(const Program& main) {
        RunList(main, 1);
        return trace_;
    }

private:
    bool Done() const { return trace_.won || trace_.reset; }

    // An endless loop arrives here as times = 999. It ends through a win or a reset, or at the
    // latest after 999 passes.
    void RunList(const Program& list, int times) {
        for (int pass = 0; pass < times && !Done(); ++pass)
            for (const auto& b : list) {
                // Checked before each block because a nested list may have ended the run.
                // Otherwise the blocks after it would still move the robot or collect crystals and
                // change the counters the stars are judged by.
                if (Done()) return;
                RunBlock(b);
                // The win is noticed after any block at any depth, so reaching the flag in the
                // middle of a loop ends the program there.
                if (robot_.onFlag) trace_.won = true;
            }
    }

    void RunBlock(const Block& b) {
        switch (b.command) {
            // A direction block turns the robot before it walks. The new facing stays even if the
            // step is blocked, and a following Forward or Jump uses it.
            case Up: robot_.yaw = 0; world_.Step(robot_, false, trace_); break;
            case Down: robot_.yaw = 180; world_.Step(robot_, false, trace_); break;
            case Left: robot_.yaw = 270; world_.Step(robot_, false, trace_); break;
            case Right: robot_.yaw = 90; world_.Step(robot_, false, trace_); break;
            case RotateLeft: world_.Turn(robot_, true); break;
            case RotateRight: world_.Turn(robot_, false); break;
            case Forward: world_.Step(robot_, false, trace_); break;
            case Jump: world_.Step(robot_, true, trace_); break;
            // The return value is not needed, as a bad crystal has already set trace_.reset.
            case Collect: world_.CollectUnder(robot_, trace_); break;
            case Stop: break;
            case Loop: RunList(b.children, b.count); break;
            case If:
                if (Holds(b.condition)) RunList(b.children, 1);
                break;
            case FunctionOne: RunList(fn1_, 1); break;
            case FunctionTwo: RunList(fn2_, 1); break;
        }
    }

    bool Holds(int condition) const {
        int ax, ay;
        // The side conditions are tested by turning a copy; the robot itself keeps its facing.
        Robot turned = robot_;
        switch (condition) {
            // Condition 1 asks about the robot's own tile. 2 and 3 ask whether the tile to the
            // left or right can be entered, and 4 whether the one ahead cannot.
            case 1: return world_.OnGoodCrystal(robot_);
            case 2: world_.Turn(turned, true); break;
            case 3: world_.Turn(turned, false); break;
            default: break;
        }
        World::Ahead(turned, ax, ay);
        // Looks on the robot's own level, so condition 4 also holds in front of a step that could
        // be jumped.
        bool open = world_.PlayerCanEnterTile(ax, ay, robot_.z);
        return condition == 4 ? !open : open;
    }

    World& world_;
    Robot robot_;
    const Program& fn1_;
    const Program& fn2_;
    Trace trace_;
};

Robot StartOf(const MapDataInfo& map, size_t i) {
    const auto& p = map.playerPositionList[i];
    Robot r;
    r.x = static_cast<int>(p.x), r.y = static_cast<int>(p.y), r.z = static_cast<int>(p.z);
    // The fourth component of a start position is a direction code, not an angle; YawOfDirection
    // turns it into the degrees that Ahead expects.
    r.yaw = static_cast<int>(MapDataInfo::YawOfDirection(static_cast<int>(p.w)));
    return r;
}

// Lock-step run: round i moves every robot that is not on a flag by its i-th top-level move.
bool RunLockStep(World& world, const MapDataInfo& map, const std::vector<Program>& moves, Trace& trace) {
    std::vector<Robot> robots;
    // Program i belongs to start position i, so there may not be more programs than start
    // positions.
    for (size_t i = 0; i < moves.size(); ++i) robots.push_back(StartOf(map, i));
    size_t rounds = 0;
    // The longest program sets the number of rounds; robots with shorter ones stand still once
    // their moves run out.
    for (const auto& m : moves) rounds = std::max(rounds, m.size());
    for (size_t round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < robots.size(); ++i) {
            // A robot that has reached a flag stays there, even if its program has moves left.
            // Otherwise it could walk off again before the others arrive.
            if (robots[i].onFlag || round >= moves[i].size()) continue;
            switch (moves[i][round].command) {
                case Forward: world.Step(robots[i], false, trace); break;
                case Jump: world.Step(robots[i], true, trace); break;
                case RotateLeft: world.Turn(robots[i], true); break;
                case RotateRight: world.Turn(robots[i], false); break;
                default: break;  // direction blocks, collect, loops, ifs, calls and stop do nothing here
            }
            // Tested after each single move, so the run is won as soon as the last robot arrives,
            // without finishing the round. Robots move in list order, and a door opened by the
            // first can be used by the second in the same round.
            if (world.RobotsOnFlags(robots) == static_cast<int>(robots.size())) return true;
        }
    }
    return false;
}

// Every way of hiding `good` good crystals among `boxes` boxes.
std::vector<std::vector<bool>> BoxFillings(size_t boxes, int good) {
    std::vector<std::vector<bool>> all;
    // Each bit of mask stands for one box. With 2 boxes and 1 good crystal, masks 0 to 3 are tried
    // and 1 and 2 are kept, giving {true, false} and {false, true}. The shift limits this to fewer
    // than 32 boxes.
    for (unsigned mask = 0; mask < (1u << boxes); ++mask) {
        std::vector<bool> filling(boxes);
        int n = 0;
        for (size_t i = 0; i < boxes; ++i) {
            filling[i] = ((mask >> i) & 1u) != 0;
            n += filling[i] ? 1 : 0;
        }
        // More good crystals than boxes means that every box is good. Without boxes, mask 0 gives
        // one empty filling, so a stage without boxes is still played once.
        if (n == std::min<int>(good, static_cast<int>(boxes))) all.push_back(filling);
    }
    return all;
}

// ---- content/README.md ----------------------------------------------------------------------

struct StageClaims {
    std::string file;
    std::set<std::string> exercises;
    std::string starsLine;
    std::string program;
    std::string fn1, fn2;
    std::vector<std::string> robots;
    int stars = 0;
};

// Removes every backquote in the text, not just an enclosing pair.
std::string Unquote(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '`'), s.end());
    return s;
}

std::vector<StageClaims> ReadClaims() {
    std::ifstream in(ContentDir() / "README.md");
    std::vector<StageClaims> stages;
    std::string line;
    static const std::regex kHeading(R"(^## (stage_\S+\.json))");
    // The keys are matched exactly and the whole line has to fit; other lines in the README are
    // ignored as prose.
    static const std::regex kItem(R"(^- (Exercises|Stars|Program|Function 1|Function 2|Robot \d|Wins with): (.*)$)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, kHeading)) {
            // A heading opens a new entry, and the item lines below it go to the latest one. Items
            // before the first heading are dropped.
            stages.push_back({});
            stages.back().file = m[1];
        } else if (!stages.empty() && std::regex_match(line, m, kItem)) {
            StageClaims& s = stages.back();
            std::string key = m[1], value = m[2];
            if (key == "Exercises") {
                std::stringstream list(value);
                std::string tag;
                while (std::getline(list, tag, ',')) {
                    // Blanks are removed so that "floor, fire" gives the tags "floor" and "fire",
                    // without a leading space that would make the later lookup fail.
                    tag.erase(std::remove(tag.begin(), tag.end(), ' '), tag.end());
                    s.exercises.insert(tag);
                }
            } else if (key == "Stars") {
                // Kept with its backquotes, because the test of the quoted conditions looks for
                // them.
                s.starsLine = value;
            } else if (key == "Program") {
                s.program = Unquote(value);
            } else if (key == "Function 1") {
                s.fn1 = Unquote(value);
            } else if (key == "Function 2") {
                s.fn2 = Unquote(value);
            } else if (key.rfind("Robot", 0) == 0) {
                // Robots are stored in the order of their lines; the digit in the key is not used.
                s.robots.push_back(Unquote(value));
            } else {
                // What remains is "Wins with". atoi reads the leading number, so "3 stars" gives
                // 3, and text without one gives 0, which the README test rejects.
                s.stars = std::atoi(value.c_str());
            }
        }
    }
    return stages;
}

std::vector<fs::path> StageFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(ContentDir()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the order of failures the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

class ContentTest : public ::testing::Test {
protected:
    // GameDataCtx is shared static state, and one of its values serves below as the block limit of
    // the main panel. Resetting before and after keeps one test's stage from affecting another.
    void SetUp() override { GameDataCtx::ResetToStartValues(); }
    void TearDown() override { GameDataCtx::ResetToStartValues(); }
};

// The limit a preset FunctionOne / FunctionTwo entry gives its panel; 20 in a fresh app.
int FunctionLimit(const MapDataInfo& map, int type) {
    int limit = 20;
    for (const auto& entry : map.GetPresetCommands())
        if (entry.value("type", 0) == type) limit = entry.value("count", 0);
    return limit;
}

bool HasTileAt(const nlohmann::ordered_json& stageMap, const Vector3& p) {
    // Missing coordinates read as 0, so a tile entry without posZ lies on level 0.
    for (const auto& t : stageMap)
        if (t.value("posX", 0) == p.x && t.value("posY", 0) == p.y && t.value("posZ", 0) == p.z) return true;
    return false;
}

}  // namespace

TEST_F(ContentTest, ThereAreSixtyStagesOrMoreAndTheReadmeDescribesEachOne) {
    auto files = StageFiles();
    auto claims = ReadClaims();
    EXPECT_GE(files.size(), 60u);
    std::set<std::string> fileNames, described;
    for (const auto& f : files) {
        fileNames.insert(f.filename().string());
        EXPECT_TRUE(std::regex_match(f.filename().string(), std::regex(R"(stage_\d\d\d?_[a-z_]+\.json)"))) << f;
    }
    for (const auto& c : claims) {
        described.insert(c.file);
        EXPECT_FALSE(c.program.empty()) << c.file;
        EXPECT_FALSE(c.exercises.empty()) << c.file;
        EXPECT_GE(c.stars, 1) << c.file;
    }
    // Comparing the sets catches both directions: a stage file the README lacks, and a README
    // entry without a file.
    EXPECT_EQ(fileNames, described);
}

TEST_F(ContentTest, EveryStageIsAnObjectWithEveryKeyOfTheFormat) {
    for (const auto& f : StageFiles()) {
        std::ifstream in(f);
        auto doc = nlohmann::ordered_json::parse(in);
        // Has to be an ASSERT, since the key lookups below would throw on a document that is not
        // an object.
        ASSERT_TRUE(doc.is_object()) << f;
        for (const char* key : {"players", "stageMap", "additonal", "limitation", "presetCommand"})
            EXPECT_TRUE(doc.contains(key) && doc[key].is_array()) << f << " " << key;
        // operator[] adds a null for a missing key, so a missing starCondition fails this check
        // instead of throwing.
        EXPECT_TRUE(doc["starCondition"].is_object()) << f;
        EXPECT_TRUE(doc["isArModeOn"].is_number()) << f;
        EXPECT_TRUE(doc["totalNoOfCrystal"].is_number()) << f;
        EXPECT_NO_THROW(MapDataInfo::Load(f)) << f;
    }
}

TEST_F(ContentTest, EveryProgramWinsItsStageWithTheStarsClaimed) {
    for (const auto& claim : ReadClaims()) {
        SCOPED_TRACE(claim.file);
        MapDataInfo map = MapDataInfo::Load(ContentDir() / claim.file);
        ASSERT_FALSE(map.playerPositionList.empty());
        Program main = ReadProgram(claim.program);
        Program fn1 = ReadProgram(claim.fn1);
        Program fn2 = ReadProgram(claim.fn2);

        // The blocks are in the stage's palette, and within its limits.
        std::map<int, int> used;
        // The three panels share one tally, so a palette limit applies to their sum. With 2
        // Forward blocks in main and 1 in a function, 3 are compared with the limit.
        CountCommands(main, used);
        CountCommands(fn1, used);
        CountCommands(fn2, used);
        for (const auto& [command, n] : used) {
            auto it = std::find_if(map.commandsAvailableList.begin(), map.commandsAvailableList.end(),
                                   [&](const CommandsAvailable& a) { return a.commandId == command; });
            ASSERT_NE(it, map.commandsAvailableList.end()) << "block " << command << " is not offered";
            // Calls must be offered like other blocks, but their number is not held against the
            // palette limit. The function panels have size limits of their own, checked below.
            bool isCall = command == FunctionOne || command == FunctionTwo;
            if (it->limit != -1 && !isCall) {
                EXPECT_LE(n, it->limit) << "block " << command;
            }
        }
        // Read after the stage has been loaded, and -1 means no limit. Just the main panel is
        // measured here.
        if (GameDataCtx::commandsAvailable != -1) {
            EXPECT_LE(CountBlocks(main), GameDataCtx::commandsAvailable);
        }
        if (FunctionLimit(map, FunctionOne) != -1) {
            EXPECT_LE(CountBlocks(fn1), FunctionLimit(map, FunctionOne));
        }
        if (FunctionLimit(map, FunctionTwo) != -1) {
            EXPECT_LE(CountBlocks(fn2), FunctionLimit(map, FunctionTwo));
        }

        StarConditionManager stars;
        stars.SetStarCondition(map.GetConditionJson());

        // Whatever the magic boxes hold, the program wins, never collects a bad crystal, and earns the stars.
        auto fillings = BoxFillings(map.magicBoxPositionList.size(), map.GetTotalNumOfGoodCrystal());
        ASSERT_FALSE(fillings.empty());
        for (const auto& filling : fillings) {
            // A run breaks tiles, opens doors and takes crystals, so each filling gets a fresh
            // world.
            World world(map, filling, true);
            Trace trace = Runner(world, StartOf(map, 0), fn1, fn2).Run(main);
            EXPECT_FALSE(trace.reset) << "collected a bad crystal";
            EXPECT_TRUE(trace.won) << "does not reach the flag";
            EXPECT_EQ(stars.CheckResultStarCondition(CountersOf(main, trace.crystals)), claim.stars);
        }
    }
}

TEST_F(ContentTest, EveryStageHasWhatItsReadmeEntryClaims) {
    for (const auto& claim : ReadClaims()) {
        SCOPED_TRACE(claim.file);
        std::ifstream in(ContentDir() / claim.file);
        auto doc = nlohmann::ordered_json::parse(in);
        MapDataInfo map(doc);
        Program main = ReadProgram(claim.program);
        Program fn1 = ReadProgram(claim.fn1);
        Program fn2 = ReadProgram(claim.fn2);
        auto fillings = BoxFillings(map.magicBoxPositionList.size(), map.GetTotalNumOfGoodCrystal());
        // One filling is enough here, because the test above already plays them all.
        World world(map, fillings.front(), true);
        Trace trace = Runner(world, StartOf(map, 0), fn1, fn2).Run(main);
        if (!claim.robots.empty()) {
            // What the robots of a collaborative run do counts too.
            std::vector<Program> moves;
            for (const auto& text : claim.robots) moves.push_back(ReadProgram(text));
            // This world has a flag at every goal, unlike the single-player one above with just
            // the first.
            World shared(map, fillings.front(), false);
            Trace together;
            // The result is ignored: here just the counters matter, and winning in lock-step has
            // its own test.
            RunLockStep(shared, map, moves, together);
            trace.jumpsUp += together.jumpsUp;
            trace.jumpsDown += together.jumpsDown;
            trace.tilesBroken += together.tilesBroken;
            trace.doorsOpened += together.doorsOpened;
            trace.doorsPassed += together.doorsPassed;
        }

        std::map<int, int> used;
        CountCommands(main, used);
        CountCommands(fn1, used);
        CountCommands(fn2, used);
        // Looks at the blocks of the three single-player panels; the moves of the robots are not
        // part of used.
        auto uses = [&](std::initializer_list<int> commands) {
            return std::any_of(commands.begin(), commands.end(), [&](int c) { return used.count(c) > 0; });
        };
        std::set<int> kinds, heights;
        for (const auto& t : doc["stageMap"]) {
            kinds.insert(t.value("typeId", 0));
            heights.insert(t.value("posZ", 0));
        }

        // What each README tag means, tested on the stage data and often on the run as well: a
        // switch and door must be used, not merely present. Bad crystals also count when boxes
        // outnumber the good ones, as with 2 boxes and 1 good crystal. The whole table is built
        // for every stage, so each needs at least one goal. Facts that hold but are not claimed do
        // not fail.
        std::map<std::string, bool> facts{
            {"floor", kinds.count(1) > 0},
            {"broken-tile", kinds.count(2) > 0 && trace.tilesBroken > 0},
            {"blocked-tile", std::any_of(kinds.begin(), kinds.end(), [](int k) { return k != 1 && k != 2; })},
            {"good-crystal", !map.collectablePositionList.empty() && trace.crystals > 0},
            {"bad-crystal", !map.badCrystalPositionList.empty() ||
                                (!map.magicBoxPositionList.empty() &&
                                 map.GetTotalNumOfGoodCrystal() < static_cast<int>(map.magicBoxPositionList.size()))},
            {"magic-box", !map.magicBoxPositionList.empty() && map.GetTotalNumOfGoodCrystal() > 0},
            {"switch-door", !map.floorSwitchList.empty() && trace.doorsOpened > 0 && trace.doorsPassed > 0},
            {"fire", !map.firePositionList.empty()},
            {"end-flag", !map.playerEndPointsList.empty()},
            {"goal-off-map", !HasTileAt(doc["stageMap"], map.playerEndPointsList.front())},
            {"jump-up", trace.jumpsUp > 0},
            {"jump-down", trace.jumpsDown > 0},
            {"four-heights", heights.size() >= 4},
            {"two-robots", map.playerPositionList.size() == 2 && claim.robots.size() == 2},
            {"ar-mode", map.isArModeOn},
            {"preset", !map.presetCommands.empty()},
            {"direction-blocks", uses({Up, Down, Left, Right})},
            {"forward", uses({Forward})},
            {"turns", uses({RotateLeft, RotateRight})},
            {"collect", uses({Collect})},
            {"loop", uses({Loop})},
            {"endless-loop", std::any_of(main.begin(), main.end(), [](const Block& b) { return b.command == Loop && b.count == 999; })},
            {"if", uses({If})},
            {"functions", uses({FunctionOne}) && uses({FunctionTwo}) && !fn1.empty() && !fn2.empty()},
        };
        for (const auto& tag : claim.exercises) {
            auto it = facts.find(tag);
            ASSERT_NE(it, facts.end()) << "unknown tag " << tag;
            EXPECT_TRUE(it->second) << tag;
        }

        // The star conditions quoted are the stage's own.
        StarConditionJSON conditions = doc["starCondition"].get<StarConditionJSON>();
        // An empty condition is expected to be written in the README as text starting with
        // "(none"; any other appears between backquotes.
        auto quoted = [](const std::string& condition) { return condition.empty() ? std::string("(none") : "`" + condition + "`"; };
        auto slash = claim.starsLine.find(" / ");
        ASSERT_NE(slash, std::string::npos) << claim.starsLine;
        // rfind with position 0 is a "starts with" test, so the README may add an explanation
        // after the quoted condition. The second half begins 3 characters on, past the " / "
        // separator.
        EXPECT_EQ(claim.starsLine.substr(0, slash).rfind(quoted(conditions.star_2), 0), 0u) << claim.starsLine;
        EXPECT_EQ(claim.starsLine.substr(slash + 3).rfind(quoted(conditions.star_3), 0), 0u) << claim.starsLine;
    }
}

TEST_F(ContentTest, TheTwoRobotStageWinsInLockStep) {
    int stagesWithTwoRobots = 0;
    for (const auto& claim : ReadClaims()) {
        if (claim.robots.empty()) continue;
        SCOPED_TRACE(claim.file);
        ++stagesWithTwoRobots;
        MapDataInfo map = MapDataInfo::Load(ContentDir() / claim.file);
        // The lock-step run takes one start position per program, so the counts must agree before
        // it is started.
        ASSERT_EQ(map.playerPositionList.size(), claim.robots.size());
        std::vector<Program> moves;
        for (const auto& text : claim.robots) moves.push_back(ReadProgram(text));
        for (const auto& filling : BoxFillings(map.magicBoxPositionList.size(), map.GetTotalNumOfGoodCrystal())) {
            World world(map, filling, false);
            Trace trace;
            EXPECT_TRUE(RunLockStep(world, map, moves, trace));
        }
        // With one robot missing, the shared run does not end in a win.
        World world(map, BoxFillings(map.magicBoxPositionList.size(), map.GetTotalNumOfGoodCrystal()).front(), false);
        Trace trace;
        // The second robot gets an empty program and never moves. Since Enter is not run for a
        // start position, it can't be on a flag, and the win needs both.
        std::vector<Program> onlyFirst{moves.front(), Program{}};
        EXPECT_FALSE(RunLockStep(world, map, onlyFirst, trace));
    }
    // Keeps the test from passing without having checked anything, should no README entry list
    // robots.
    EXPECT_GE(stagesWithTwoRobots, 1);
}

TEST_F(ContentTest, TogetherTheStagesExerciseEveryKindAndEveryConditionForm) {
    std::set<std::string> tags;
    std::vector<std::string> conditions;
    bool emptySecond = false, emptyThird = false;
    for (const auto& claim : ReadClaims()) {
        // Collects just the claims; whether they are true is checked stage by stage in the test
        // above.
        tags.insert(claim.exercises.begin(), claim.exercises.end());
        std::ifstream in(ContentDir() / claim.file);
        auto c = nlohmann::ordered_json::parse(in)["starCondition"].get<StarConditionJSON>();
        emptySecond |= c.star_2.empty();
        emptyThird |= c.star_3.empty();
        conditions.push_back(c.star_2);
        conditions.push_back(c.star_3);
    }
    // The tags ar-mode and preset are known to the facts table but not demanded here.
    for (const char* tag : {"floor", "broken-tile", "blocked-tile", "good-crystal", "bad-crystal", "magic-box", "switch-door",
                            "fire", "end-flag", "goal-off-map", "jump-up", "jump-down", "four-heights", "two-robots",
                            "direction-blocks", "forward", "turns", "collect", "loop", "endless-loop", "if", "functions"})
        EXPECT_TRUE(tags.count(tag)) << tag;

    auto anyMatches = [&](const std::string& pattern) {
        std::regex re(pattern);
        // Searches anywhere in a condition, so one condition can cover several forms. The patterns
        // stay distinct: no_of_cmds=\d does not match "no_of_cmds<=5", and >\d does not match
        // ">=5".
        return std::any_of(conditions.begin(), conditions.end(), [&](const std::string& c) { return std::regex_search(c, re); });
    };
    for (const char* form : {R"(no_of_cmds<=\d)", R"(no_of_cmds<\d)", R"(no_of_cst>=\d)", R"(>\d)", R"(no_of_cst=\d)",
                             R"(no_of_cmds=\d)", R"(loop\(\d\))", R"(loop\(n\))", R"(loop\(k\))", R"(if\(\d\))",
                             R"(if\(n\))", R"(fcn1)", R"(fcn2)", R"(&&)"})
        EXPECT_TRUE(anyMatches(form)) << form;
    EXPECT_TRUE(emptySecond);
    EXPECT_TRUE(emptyThird);
}
