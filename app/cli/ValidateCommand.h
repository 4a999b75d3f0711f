#pragma once

#include <iosfwd>
#include <string>

// `velmora-cli validate`: checks every stage of a catalogue (the content folder's layout:
// level_details/question_sources.txt, level_details/levelstage.json, the stage files and the
// README's shipped programs).
struct ValidateOptions {
    std::string catalogue = "content";
    double maxSecondsPerSolve = 20;  // search budget of each star level
    // When false, a star level that the shipped program already wins on every filling of the
    // boxes is taken as reachable without a search (the program is the proof); the search then
    // runs only for the levels above the shipped program's stars. The fewest blocks are not told.
    bool searchFewest = true;
};

// One line per stage ("<question id> <file>: ok ..." or "... FAILED: ..."), then a summary.
// Returns 0 when every stage passes, 1 when one fails, 2 when the catalogue cannot be read.
int ValidateCatalogue(const ValidateOptions& options, std::ostream& out, std::ostream& err);
