#pragma once

#include <string>

// Before a play that sends its result: the stored account is used when the game server still
// knows its token; otherwise (no stored account, or a token the server no longer knows) the
// game logs in as a new guest, as the start-up screens do. Frames run, with short real pauses,
// until the server has answered or `wallSeconds` have passed.
// Returns "" when the account holds a live token, else what went wrong.
std::string SignInForPlay(double wallSeconds = 15.0);
