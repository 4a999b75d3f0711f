#pragma once

#include "solver/Program.h"
#include "solver/Stage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace solver {

// How a play ended, as `velmora-cli run` names it.
enum class Ending : uint8_t { Won, ProgramEnded, ResetByBadCrystal, Timeout, RunDisabled };
const char* EndingName(Ending ending);

// The robot's own log lines.
enum class RobotEvent : uint8_t { HitTheWall, FallOnWater, FallToTheGround, JumpInPlaceAndDie, CollectedBadCrystal };
const char* RobotEventText(RobotEvent event);

struct PlayOptions {
    // Per magic box of the definition (in its order): whether it holds a good crystal. Empty:
    // the first goodBoxCount() boxes do.
    std::vector<bool> boxFilling;
    double maxSeconds = 1200;  // after the run button, as `velmora-cli run --max-seconds`
    bool recordEvents = true;
    // The search only asks whether and how a play wins: it stops at the win.
    bool stopAtWin = false;
    // When a Loop starts a pass in the same world as an earlier pass, the passes between repeat
    // until the loop's count runs out: they are skipped, the clock and the steps moved on by as
    // much (the robot's log lines of the skipped passes are then left out).
    bool skipRepeatedPasses = false;
};

struct PlayOutcome {
    Ending ending = Ending::RunDisabled;
    int stars = 0;
    int crystals = 0;
    int crystalsInMap = 0;
    int blocks = 0;
    int x = 0, y = 0, z = 0, yaw = 0;
    std::vector<RobotEvent> events;
    int frames = 0;   // frames of 1/60 s from the run button to the end
    int steps = 0;    // commands the robot started (moves, turns, collects, stops)
    uint64_t worldHash = 0;  // the whole world at the end (robot, floor, crystals, boxes)
};

// Plays a program on a stage as the game's single-player run does: the main panel holds the
// program as given (a caller adds the stage's preset blocks itself, see WithPreset).
PlayOutcome Play(const Stage& stage, const Program& program, const PlayOptions& options = {});

// Whether the game lets a program run on the stage: within the total limit of the main panel
// and the limits of both function panels (the run button is disabled otherwise).
bool FitsPanelLimits(const Stage& stage, const Program& program);

// The stage's preset blocks followed by the given ones, panel by panel (what the panels hold
// after a player, or `velmora-cli run`, adds blocks to a stage).
Program WithPreset(const Stage& stage, const Program& added);

// The fillings of the magic boxes a play can meet: every choice of goodBoxCount() boxes.
std::vector<std::vector<bool>> AllBoxFillings(const Stage& stage);

}  // namespace solver
