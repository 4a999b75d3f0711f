/*
 * Checks the options, loads the stage and hands it to the solver's search, then turns the search
 * result into one line of JSON. Input errors go to err and return before the search starts, so out
 * stays empty for them.
 */
#include "app/cli/SolveCommand.h"

#include "app/ExitCodes.h"
#include "app/InputFile.h"
#include "model/CommandNotation.h"
#include "model/MapDataInfo.h"
#include "model/StageDefinitionError.h"
#include "solver/Search.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>

int SolveStage(const SolveOptions& options, std::ostream& out, std::ostream& err) {
    constexpr const char* kPrefix = "velmora-cli solve: ";
    if (options.stars < 1 || options.stars > 3) {
        err << kPrefix << "--stars " << options.stars << ": a win earns 1 to 3 stars\n";
        return exitcode::kBadInput;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative limits;
    // infinity needs its own test.
    if (!(options.maxSeconds > 0) || !std::isfinite(options.maxSeconds)) {
        err << kPrefix << "--max-seconds: the limit must be above 0\n";
        return exitcode::kBadInput;
    }
    std::string readError;
    std::optional<std::string> text =
        ReadInputFile("--stage", options.stageFile, MapDataInfo::kMaxDefinitionBytes, readError);
    if (!text) {
        err << kPrefix << readError << "\n";
        return exitcode::kBadInput;
    }
    solver::Stage stage;
    try {
        stage = solver::Stage::FromText(*text, options.stageFile);
    } catch (const StageDefinitionError& e) {
        // A stage text that does not parse counts as bad input, with the parser's message passed
        // on after the option name.
        err << kPrefix << "--stage " << e.what() << "\n";
        return exitcode::kBadInput;
    }
    solver::SearchOptions search;
    search.stars = options.stars;
    search.maxSeconds = options.maxSeconds;
    solver::SearchResult result = solver::Solve(stage, search);

    nlohmann::ordered_json report;
    report["found"] = result.found;
    if (result.found) {
        report["program"] = FormatCommandNotation(solver::ToAnswers(result.program.main));
        report["f1"] = FormatCommandNotation(solver::ToAnswers(result.program.functionOne));
        report["f2"] = FormatCommandNotation(solver::ToAnswers(result.program.functionTwo));
        report["stars"] = result.stars;
        report["blocks"] = result.blocks;
        report["steps"] = result.steps;
        // The main panel as a whole, preset blocks included (run appends to the preset ones).
        if (result.fillsPreset) report["fillsPreset"] = true;
    } else {
        // Finding no program is still a completed command: the reason goes into the report and the
        // exit status stays kDone.
        report["reason"] = result.reason;
    }
    // Written for both outcomes, from the search's own complete flag.
    report["optimal"] = result.complete;
    report["programsTried"] = result.programsTried;
    out << report.dump() << "\n";
    return exitcode::kDone;
}
