#pragma once

#include <iosfwd>
#include <string>

// `velmora-cli solve`: a shortest program that wins a stage with the stars asked for.
struct SolveOptions {
    std::string stageFile;
    int stars = 3;
    double maxSeconds = 10;
};

// Writes one JSON object (one line): {"found":true,"program":...,"f1":...,"f2":...,"stars":N,
// "blocks":N,...} or {"found":false,"reason":...}. Returns 0 either way, 2 on bad input.
int SolveStage(const SolveOptions& options, std::ostream& out, std::ostream& err);
