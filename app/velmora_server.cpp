// velmora-server: the reference server of the game's API.
//   velmora-server --data DIR --port N [--content DIR] [--host ADDRESS] [--store sqlite:PATH | postgres:CONNINFO]
//   velmora-server add-account NAME [--teacher] [--no-access] --data DIR [--store …]   (the password is read from standard input)
#include "server/AccountStore.h"
#include "server/GroupStore.h"
#include "server/ReferenceServer.h"
#include "server/StoreDatabase.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input, without echo when it is a terminal.
std::string ReadPassword() {
    // With piped input (`echo pw | velmora-server add-account …`) there is no echo to turn off and
    // nobody to prompt, so both are skipped.
    bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        // The saved settings stay untouched so that they can be put back after the read. Only ECHO
        // is cleared in the copy: line editing still works while the password is typed.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    // At end of input the line stays empty, which main refuses with exit code 2. getline drops the
    // '\n' itself; the trimming below takes off the '\r' of a CRLF line.
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter key was not echoed either, so the cursor is still on the prompt's line.
        std::cerr << "\n";
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"velmora-server: accounts, progress, questions, results and content packages of the game's API"};
    server::ServerOptions options;
    std::string dataDir = "velmora-server-data";
    // VELMORA_SOURCE_DIR is fixed when the program is built, so the default catalogue is the one
    // in that source tree, wherever the program is started.
    std::string contentDir = std::string(VELMORA_SOURCE_DIR) + "/content";
    app.add_option("--data", dataDir, "folder of the server's database and built packages")->capture_default_str();
    app.add_option("--content", contentDir, "content folder whose catalogue is served")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on (0: any free port)")->capture_default_str();
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--store", options.store,
                   "where accounts and results are kept: sqlite:PATH or postgres:CONNINFO (default: server.db in the data folder)");
    app.add_option("--public-url", options.publicBaseUrl, "address the game downloads packages from");
    app.add_option("--latest-app-version", options.latestAppVersion,
                   "the newest app version: an older game is told to update (not given: never)");
    app.add_option("--app-url", options.appUrl, "the store address of that version");
    app.add_flag("--force-update", options.forceAppUpdate, "the update is forced (the game cannot go on without it)");
    std::string credentialFile;
    app.add_option("--developer-credential-file", credentialFile,
                   "file whose first line is the Authorization header of the developer's question list (not offered without)");

    std::string collabSecretFile;
    app.add_option("--collab-secret-file", collabSecretFile,
                   "file whose first line is the secret the collaboration server shows (its internal endpoints are not offered without)");

    std::string accountName;
    bool teacher = false;
    // The subcommand is not required: without it, main goes on to run the server.
    auto* add = app.add_subcommand("add-account", "make a password account; the password is read from standard input");
    add->add_option("NAME", accountName, "the account's user name")->required();
    add->add_flag("--teacher", teacher, "the account is a teacher's: it makes collaboration groups and leads their rooms");
    bool noAccess = false;
    add->add_flag("--no-access", noAccess, "the account's school has not let it into the game: its logins are refused (403)");
    add->fallthrough();  // --data after the subcommand belongs to the main command
    // The macro returns from main by itself, for --help as well as for a bad command line. The
    // bound variables hold the user's values only after it.
    CLI11_PARSE(app, argc, argv);

    // A file that cannot be opened, is empty or begins with an empty line ends the program. Exit
    // code 2 stands for unusable input, here and below; 1 for an operation that failed.
    if (!credentialFile.empty()) {
        std::ifstream in(credentialFile);
        if (!std::getline(in, options.developerCredential) || options.developerCredential.empty()) {
            std::cerr << "velmora-server: no credential in " << credentialFile << "\n";
            return 2;
        }
    }
    if (!collabSecretFile.empty()) {
        std::ifstream in(collabSecretFile);
        if (!std::getline(in, options.collabSecret) || options.collabSecret.empty()) {
            std::cerr << "velmora-server: no secret in " << collabSecretFile << "\n";
            return 2;
        }
    }
    options.dataDir = dataDir;
    options.contentDir = contentDir;
    // Log lines go to standard error, so standard output carries only the result: the new account
    // or the listening address.
    options.log = [](const std::string& line) { std::cerr << line << "\n"; };

    if (add->parsed()) {
        std::error_code ec;
        // SQLite creates a missing database file but not its folder, so the folder has to be there
        // before OpenStore.
        std::filesystem::create_directories(options.dataDir, ec);
        std::string password = ReadPassword();
        if (password.empty()) {
            std::cerr << "velmora-server: no password given\n";
            return 2;
        }
        try {
            // With the default folder this gives "sqlite:velmora-server-data/server.db".
            std::string address = options.store.empty() ? "sqlite:" + (options.dataDir / "server.db").string() : options.store;
            std::shared_ptr<server::StoreDatabase> db = server::OpenStore(address);
            server::AccountStore store(db, options.hashCost);
            auto id = store.AddAccount(accountName, password);
            if (!id) {
                std::cerr << "velmora-server: the name " << accountName << " is taken or unusable\n";
                return 1;
            }
            if (teacher) {
                // The groups live beside the accounts: in "collab.db" next to a SQLite store.
                std::shared_ptr<server::StoreDatabase> groupsDb = db;
                // substr(7) cuts off "sqlite:", so "sqlite:/srv/v/server.db" leads to
                // "/srv/v/collab.db". Any other dialect keeps the groups in the accounts' own
                // database.
                if (db->dialect() == server::StoreDatabase::Dialect::Sqlite)
                    groupsDb = server::OpenStore("sqlite:" + (std::filesystem::path(address.substr(7)).parent_path() / "collab.db").string());
                server::GroupStore(groupsDb).SetTeacher(*id, true);
            }
            if (noAccess) store.SetNoAccess(*id, true);
            std::cout << (teacher ? "teacher account " : "account ") << *id << " " << accountName
                      << (noAccess ? " (no access)" : "") << "\n";
        } catch (const std::exception& e) {
            std::cerr << "velmora-server: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }

    // SIGINT and SIGTERM end the server cleanly: they are waited for on this thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The signals must be blocked before the server is made: threads inherit the mask of the
    // thread that starts them, so SIGTERM stays pending for sigwait and does not end the process
    // by its default action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    server::ReferenceServer reference(options);
    std::string error;
    if (!reference.Start(&error)) {
        std::cerr << "velmora-server: " << error << "\n";
        return 1;
    }
    // Printed after Start, when the address is known even for --port 0. std::endl flushes, so a
    // program reading this through a pipe sees the line at once.
    std::cout << "velmora-server listening on " << reference.baseUrl() << std::endl;
    int received = 0;
    // Blocks until one of the two signals arrives; Stop then runs as ordinary code on this thread,
    // free of the limits of a signal handler.
    sigwait(&stopSignals, &received);
    reference.Stop();
    return 0;
}
