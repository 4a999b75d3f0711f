#pragma once

#include "app/ExitCodes.h"
#include "app/play/ProgramPlacer.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// `velmora-cli run`: plays one stage headless through the real game scene.
struct RunOptions {
    std::string stageFile;                  // a stage definition
    std::optional<std::string> program;     // the main panel in the command notation
    std::optional<std::string> answerFile;  // or an EntireAnswerJSON document
    std::optional<std::string> functionOne;  // function panel 1 in the command notation
    std::optional<std::string> functionTwo;  // function panel 2
    int speed = 1;                           // 1 normal, 2 fast
    std::optional<uint32_t> seed;            // the engine's random stream (magic boxes)
    float maxSeconds = 1200.0f;              // simulated seconds after the run button is pressed
    // The play goes to the Local environment's game server, started in this process (or found
    // running); false: there is no game server and the play's send fails (the log says so).
    bool localServer = false;
    std::optional<int> serverPort;  // that server's port instead of the environments file's (0: any free one)
};

// How a play ended, as the output's "ending" names it.
enum class RunEnding { Won, ProgramEnded, ResetByBadCrystal, Timeout, RunDisabled };
const char* RunEndingName(RunEnding ending);

// Exit statuses of the run command (app/ExitCodes.h lists those of both programs).
constexpr int kRunExitCompleted = exitcode::kDone;         // any completed simulation
constexpr int kRunExitBadInput = exitcode::kBadInput;      // missing file, bad stage, bad program
constexpr int kRunExitGameFailed = exitcode::kGameFailed;  // the game scene could not set the stage up

// Blocks a program given to the run command may have (main panel, or a function panel; nested
// blocks counted).
constexpr std::size_t kMaxProgramBlocks = ProgramPlacer::kMaxBlocks;

// Plays the stage and writes one JSON object (one line) to out; on bad input writes one line
// to err saying what is wrong and where, and returns kRunExitBadInput.
int RunStage(const RunOptions& options, std::ostream& out, std::ostream& err);

// The question id the headless player plays its stage as (no tutorial script or hook uses it).
constexpr int kHeadlessQuestionId = 9001;
