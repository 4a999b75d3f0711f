// velmora-cli: the headless entry point of the game.
#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Velmora, headless: plays stages frame by frame on a simulated clock."};
    app.set_version_flag("--version", std::string("velmora-cli ") + VELMORA_VERSION);
    app.require_subcommand(0);
    CLI11_PARSE(app, argc, argv);
    if (argc == 1) {
        std::cout << app.help();
    }
    return 0;
}
