#pragma once

#include <iosfwd>

// The whole of velmora-cli: parses the command line and runs the chosen subcommand. Returns
// the process exit status. Tests call it as the executable would be called.
int VelmoraCliMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
