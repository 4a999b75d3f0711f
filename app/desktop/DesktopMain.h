#pragma once

#include <iosfwd>

// The whole of the desktop game `velmora`: parses the command line, opens the window and plays
// the chosen stage, or replays a script headless and writes pictures (screenshot mode).
// Returns the process exit status; tests call it as the executable would be called.
int VelmoraDesktopMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
