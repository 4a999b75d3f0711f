/*
 * Plays one case in two ways, through the game's RunStage and through the solver's interpreter,
 * and brings both results into the same Report so that a caller can compare them. The link between
 * the two is the seed: the game draws the contents of its magic boxes from it, and GameBoxFilling
 * repeats that draw for the interpreter. A change to the draw on one side only would make the runs
 * differ without any fault in the rules of play.
 */
#include "Differential.h"

#include "app/cli/RunCommand.h"
#include "engine/Random.h"
#include "model/CommandNotation.h"
#include "solver/Interpreter.h"

#include <fstream>
#include <numeric>
#include <sstream>

namespace differential {

// Leaves out the seconds, so two reports that differ only in time read the same here.
std::string Describe(const Report& r) {
    std::ostringstream o;
    o << r.ending << " stars " << r.stars << " crystals " << r.crystals << "/" << r.crystalsInMap << " blocks "
      << r.blocks << " at (" << r.x << "," << r.y << "," << r.z << ") yaw " << r.yaw << " events [";
    for (size_t i = 0; i < r.events.size(); ++i) o << (i ? ", " : "") << r.events[i];
    o << "]";
    return o.str();
}

// Returns nullopt and fills error when the run did not complete; on success error is left
// untouched.
std::optional<Report> RunGame(const Case& c, std::string& error) {
    RunOptions options;
    options.stageFile = c.stageFile.string();
    options.program = c.program;
    // An empty function is left unset instead of being passed on as an empty program.
    if (!c.f1.empty()) options.functionOne = c.f1;
    if (!c.f2.empty()) options.functionTwo = c.f2;
    options.seed = c.seed;
    options.maxSeconds = static_cast<float>(c.maxSeconds);
    std::ostringstream out, err;
    int code = RunStage(options, out, err);
    if (code != kRunExitCompleted) {
        error = err.str();
        return std::nullopt;
    }
    auto j = nlohmann::ordered_json::parse(out.str());
    Report r;
    r.ending = j["ending"];
    r.stars = j["stars"];
    r.crystals = j["crystals"];
    r.crystalsInMap = j["crystalsInMap"];
    r.blocks = j["blocks"];
    // Without a robot object in the result, position and yaw keep the defaults of Report.
    if (j["robot"].is_object()) {
        r.x = j["robot"]["tile"][0];
        r.y = j["robot"]["tile"][1];
        r.z = j["robot"]["tile"][2];
        r.yaw = j["robot"]["yaw"];
    }
    for (const auto& e : j["events"]) r.events.push_back(e);
    r.seconds = j["seconds"];
    return r;
}

// Shuffles the box numbers and fills the first goodBoxes of that order. With 4 boxes, 2 good and
// draws 2, 2, 3, 3 the order becomes 2, 0, 3, 1, so boxes 0 and 2 are good. The number and order
// of the draws must stay as they are, since each depends on the generator's state.
std::vector<bool> GameBoxFilling(uint32_t seed, int boxes, int goodBoxes) {
    engine::Random::InitState(seed);
    std::vector<int> order(static_cast<size_t>(boxes));
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < boxes; ++i) std::swap(order[i], order[engine::Random::Range(i, boxes)]);
    std::vector<bool> filling(static_cast<size_t>(boxes), false);
    for (int k = 0; k < boxes; ++k) filling[order[k]] = k + 1 <= goodBoxes;
    return filling;
}

// Has no error result, unlike RunGame: whatever the play ends with is reported through the ending.
Report RunInterpreter(const Case& c) {
    std::ifstream in(c.stageFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    solver::Stage stage = solver::Stage::FromText(text.str(), c.stageFile.string());
    solver::Program added;
    added.main = solver::FromAnswers(ParseCommandNotation(c.program).commands);
    added.functionOne = solver::FromAnswers(ParseCommandNotation(c.f1).commands);
    added.functionTwo = solver::FromAnswers(ParseCommandNotation(c.f2).commands);
    solver::PlayOptions options;
    options.boxFilling = GameBoxFilling(c.seed, stage.magicBoxCount(), stage.goodBoxCount());
    options.maxSeconds = c.maxSeconds;
    // The case's commands are joined with the stage's preset ones before play.
    solver::PlayOutcome o = solver::Play(stage, solver::WithPreset(stage, added), options);
    Report r;
    r.ending = solver::EndingName(o.ending);
    r.stars = o.stars;
    r.crystals = o.crystals;
    r.crystalsInMap = o.crystalsInMap;
    r.blocks = o.blocks;
    r.x = o.x;
    r.y = o.y;
    r.z = o.z;
    r.yaw = o.yaw;
    for (auto e : o.events) r.events.push_back(solver::RobotEventText(e));
    // Frames count at 60 per second, so 90 frames give 1.5; dividing by 60.0 keeps the fraction.
    r.seconds = o.frames / 60.0;
    return r;
}

}  // namespace differential
