// Skipping the repeated passes of a loop (what the search does) changes no play's outcome.
#include "PlayGenerator.h"
#include "model/CommandNotation.h"
#include "solver/Interpreter.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

solver::Program Parse(const std::string& main, const std::string& f1 = "", const std::string& f2 = "") {
    solver::Program p;
    p.main = solver::FromAnswers(ParseCommandNotation(main).commands);
    p.functionOne = solver::FromAnswers(ParseCommandNotation(f1).commands);
    p.functionTwo = solver::FromAnswers(ParseCommandNotation(f2).commands);
    return p;
}

// Plays the program twice with options that differ only in skipRepeatedPasses and compares the
// results. The checks are EXPECTs, so one mismatch does not hide the others, and each message
// names the play.
void ExpectSameOutcome(const solver::Stage& stage, const solver::Program& program, const std::string& what) {
    solver::PlayOptions plain;
    plain.recordEvents = false;
    solver::PlayOptions skipping = plain;
    skipping.skipRepeatedPasses = true;
    const solver::PlayOutcome a = solver::Play(stage, program, plain);
    const solver::PlayOutcome b = solver::Play(stage, program, skipping);
    EXPECT_EQ(solver::EndingName(a.ending), solver::EndingName(b.ending)) << what;
    EXPECT_EQ(a.stars, b.stars) << what;
    EXPECT_EQ(a.crystals, b.crystals) << what;
    // A play that runs out of time is held only to its ending, stars and crystals. For any other
    // ending the skipping run must also report the same frames, steps and world hash, as if it had
    // run each pass.
    if (a.ending != solver::Ending::Timeout) {
        EXPECT_EQ(a.frames, b.frames) << what;
        EXPECT_EQ(a.steps, b.steps) << what;
        EXPECT_EQ(a.worldHash, b.worldHash) << what;
    }
}

TEST(RepeatedPasses, SkippingThemKeepsEveryOutcome) {
    std::ifstream in(testsupport::SourceDir() / "content" / "stage_01_first_steps.json");
    std::stringstream text;
    text << in.rdbuf();
    const solver::Stage stage = solver::Stage::FromText(text.str(), "stage_01");
    // The endless loop ends after its 999 passes: what follows it still runs, and wins.
    for (const char* program : {"LP_Linf(TL),N,N,C,E,E", "LP_Linf(TL,TR),N,N,C,E,E", "LP_L5(LP_L5(TL)),N,N,C,E,E",
                                "LP_Linf(S),LP_L2(N),C,E,E", "LP_Linf(N,S),E"}) {
        // LP_L5(LP_L5(TL)) puts a repeat inside a repeat, 25 turns in all.
        ExpectSameOutcome(stage, Parse(program), program);
    }
    solver::PlayOptions skipping;
    skipping.skipRepeatedPasses = true;
    // Two runs that failed alike would also agree above, so this pins the result itself: with
    // skipping on, the play is won.
    EXPECT_EQ(solver::Play(stage, Parse("LP_Linf(TL),N,N,C,E,E"), skipping).ending, solver::Ending::Won);

    // The seeds are fixed, so a failing play can be generated again from the number in its
    // message.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        playgen::GeneratedPlay play = playgen::Generate(seed);
        const solver::Stage generated = solver::Stage::FromText(play.stage.dump(), "generated");
        ExpectSameOutcome(generated, solver::WithPreset(generated, Parse(play.program, play.f1, play.f2)),
                          "play " + std::to_string(seed) + ": " + play.program);
    }
}

}  // namespace
