#pragma once

// Exit statuses of both programs, velmora and velmora-cli (the README lists them).
namespace exitcode {
constexpr int kDone = 0;          // the play (or the script) ran to its end
constexpr int kBadInput = 2;      // an option, a file or what it holds is wrong; one line on stderr says what and where
constexpr int kGameFailed = 3;    // the game could not set the stage up (or keep its data)
constexpr int kNoWindow = 4;      // velmora: no window could be opened
constexpr int kScriptFailed = 5;  // velmora: a script step could not be done, or a picture not written
}  // namespace exitcode
