/*
 * Declares the subcommands and their options with CLI11, parses the arguments once, and passes the
 * filled options struct to the function of the subcommand that was named. Each option is bound to
 * a local variable or struct field, which the parser writes to. The run subcommand needs a further
 * step after parsing, because some of its fields are set only when their option was given. Error
 * text is gathered in a buffer and escaped at the end, while normal output goes straight to the
 * caller's stream.
 */
#include "app/cli/CliMain.h"

#include "app/ConsoleText.h"
#include "app/ExitCodes.h"
#include "app/cli/JoinCommand.h"
#include "app/cli/RunCommand.h"
#include "app/cli/SolveCommand.h"
#include "app/cli/ValidateCommand.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <ostream>
#include <sstream>

namespace {

// Returns 0 for help and version, the bad-input status for a command line the parser rejects, and
// otherwise whatever the subcommand's function returns.
int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Velmora, headless: plays stages frame by frame on a simulated clock."};
    app.set_version_flag("--version", std::string("velmora-cli ") + VELMORA_VERSION);
    // Zero is allowed so that a bare velmora-cli reaches the help at the end of this function;
    // naming two subcommands is a parse error.
    app.require_subcommand(0, 1);

    RunOptions options;
    // These are bound here instead of to options directly: they are copied over after parsing, and
    // only if given, so an absent option leaves its RunOptions field at the default.
    std::string program, answer, f1, f2;
    uint32_t seed = 0;
    CLI::App* run = app.add_subcommand("run", "Play one stage through the game scene and print the result as JSON.");
    run->add_option("--stage", options.stageFile, "Stage definition (JSON)")->required();
    auto* programOption = run->add_option("--program", program, "Main panel, e.g. \"N,N,C,LP_L2,E,LP_end\"");
    auto* answerOption = run->add_option("--answer", answer, "An EntireAnswerJSON document instead of --program");
    // Giving both is a parse error. Giving neither passes the parser, since neither is required,
    // and RunStage then gets options with neither field set.
    programOption->excludes(answerOption);
    run->add_option("--f1", f1, "Function panel 1, same notation");
    run->add_option("--f2", f2, "Function panel 2, same notation");
    run->add_option("--speed", options.speed, "1 normal, 2 fast")->check(CLI::IsMember({1, 2}));
    auto* seedOption = run->add_option("--seed", seed, "Seed of the random stream (magic boxes)");
    bool noServer = false;
    run->add_flag("--no-server", noServer, "Play without a game server (the play is not sent)");
    int serverPort = 0;
    auto* serverPortOption =
        run->add_option("--server-port", serverPort,
                        "Port of the game server started for the play (default: the Local environment's; 0: any free one)")
            ->check(CLI::Range(0, 65535));
    // get_option throws for a name that is not registered yet, so --no-server has to be added
    // before this line.
    serverPortOption->excludes(run->get_option("--no-server"));
    run->add_option("--max-seconds", options.maxSeconds, "Simulated seconds after the run button (default 1200)")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                // A validator sees the raw text before it is converted and accepts it by returning
                // an empty string; anything else becomes the error message. "abc" fails the cast,
                // "0" fails the comparison below.
                double value = 0;
                if (!CLI::detail::lexical_cast(text, value)) return "\"" + text + "\" is not a number of seconds";
                // Written as !(value > 0) so that NaN, which compares false with everything, is
                // refused as well; isfinite then refuses infinity.
                if (!(value > 0) || !std::isfinite(value)) return "the limit must be above 0, not " + text;
                return "";
            },
            "SECONDS"));

    SolveOptions solveOptions;
    CLI::App* solve = app.add_subcommand("solve", "Find a shortest program that wins a stage and print it as JSON.");
    solve->add_option("--stage", solveOptions.stageFile, "Stage definition (JSON)")->required();
    solve->add_option("--stars", solveOptions.stars, "Stars the win must earn (default 3)");
    solve->add_option("--max-seconds", solveOptions.maxSeconds, "Seconds the search may take (default 10)");

    ValidateOptions validateOptions;
    CLI::App* validate = app.add_subcommand("validate", "Check every stage of a catalogue; one line per stage.");
    validate->add_option("--catalogue", validateOptions.catalogue, "Catalogue folder (default content)");
    validate->add_option("--max-seconds", validateOptions.maxSecondsPerSolve, "Seconds each search may take (default 20)")
        ->check(CLI::PositiveNumber);
    // The leading "!" makes the flag store false, so --no-search turns searchFewest off and
    // leaving it out keeps the struct's default.
    validate->add_flag("!--no-search", validateOptions.searchFewest,
                       "Take the star levels the shipped program wins as reachable, without searching for the fewest blocks");

    JoinOptions joinOptions;
    CLI::App* join = app.add_subcommand(
        "join", "Play as one member of a collaborative room: accept the invitation, send the program of each started "
                "question, print every robot's final tile and facing as JSON after each shared run.");
    join->add_option("--socket-url", joinOptions.socketUrl, "Collaboration server, e.g. http://127.0.0.1:8766/socket.io/")
        ->required();
    join->add_option("--token", joinOptions.token, "The account's login token")->required();
    join->add_option("--user-id", joinOptions.userId, "The account id the servers know the player by")->required();
    join->add_option("--name", joinOptions.displayName, "The player's display name");
    // The three repeatable options are matched by position: the second --stage and the second
    // --program belong to the second --question. The parser only insists on at least one of each;
    // JoinRoomAndPlay refuses unequal counts.
    join->add_option("--question", joinOptions.questions, "Question id the teacher may start (repeat, in order)")->required();
    join->add_option("--stage", joinOptions.stageFiles, "Stage definition of that question (repeat)")->required();
    join->add_option("--program", joinOptions.programs, "Main panel for that question, e.g. \"F,F,TL\" (repeat)")
        ->required();
    join->add_option("--max-seconds", joinOptions.maxSeconds, "Real seconds the session may take (default 300)")
        ->check(CLI::PositiveNumber);
    join->add_option("--send-after-file", joinOptions.sendAfterFile,
                     "Keep each program in the panel until this file exists (a script says when the player sends)");
    join->add_option("--notes-file", joinOptions.notesFile,
                     "Also append what the player does to this file as it happens");
    join->add_flag("--press-start", joinOptions.pressStart,
                   "Once in the room, press the host's start button of the older level map");

    // CLI11 reports help and version by throwing too, with types derived from ParseError, so their
    // handlers must stand before the general one or they would end as bad input.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // help() passes on to a subcommand that was already parsed, so "run --help" describes run
        // and not the whole program.
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << app.version() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        // Falls back to the error's type name so that the line on stderr is never left without a
        // reason.
        if (message.empty()) message = e.get_name();
        err << "velmora-cli: " << message << "\n";
        return exitcode::kBadInput;
    }

    if (run->parsed()) {
        // An option converts to true when it appeared on the command line, whatever its value:
        // "--seed 0" sets the seed even though the variable already held 0.
        if (*programOption) options.program = program;
        if (*answerOption) options.answerFile = answer;
        if (run->count("--f1")) options.functionOne = f1;
        if (run->count("--f2")) options.functionTwo = f2;
        if (*seedOption) options.seed = seed;
        options.localServer = !noServer;
        // An explicit port 0 asks for any free port, while no option means the default one, so the
        // option is tested and not the number.
        if (*serverPortOption) options.serverPort = serverPort;
        return RunStage(options, out, err);
    }
    // At most one subcommand can have been parsed, so the order of these tests does not matter.
    if (solve->parsed()) return SolveStage(solveOptions, out, err);
    if (join->parsed()) return JoinRoomAndPlay(joinOptions, out, err);
    if (validate->parsed()) return ValidateCatalogue(validateOptions, out, err);
    out << app.help();
    return 0;
}

}  // namespace

int VelmoraCliMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Messages quote file names and file contents: written once the run is over, escaped.
    std::ostringstream messages;
    // A subcommand's messages therefore appear on err only after it returns, even those it flushes
    // while running; what it writes to out appears at once.
    const int status = Main(argc, argv, out, messages);
    err << EscapeForConsole(messages.str());
    return status;
}
