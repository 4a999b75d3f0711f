// velmora: the desktop game.
#include "app/desktop/DesktopMain.h"

#include <iostream>

int main(int argc, char** argv) { return VelmoraDesktopMain(argc, argv, std::cout, std::cerr); }
