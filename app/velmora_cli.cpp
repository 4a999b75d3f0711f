// velmora-cli: the headless entry point of the game.
#include "app/cli/CliMain.h"

#include <iostream>

int main(int argc, char** argv) { return VelmoraCliMain(argc, argv, std::cout, std::cerr); }
