// velmora-cli as its own process: the server's code is opened from its module only when a play
// needs a server, so a play without one loads none of the server's or the network's libraries.
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <string>

namespace {

std::string Stage(const std::string& name) { return (testsupport::SourceDir() / "content" / name).string(); }

// What the command wrote to the chosen stream (the shell joins stderr in when asked), and how it ended.
struct Ran {
    std::string text;
    int status = -1;
};

Ran Shell(const std::string& command) {
    Ran r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.text.append(buf.data(), n);
    r.status = pclose(p);
    return r;
}

std::string Play(const std::string& more) {
    return std::string(VELMORA_CLI_PATH) + " run --stage '" + Stage("stage_01_first_steps.json") +
           "' --program N,N,C,E,E " + more;
}

TEST(CliProcess, APlayWithAServerStartsItFromTheModuleAndSendsThePlay) {
    const Ran ran = Shell(Play("--server-port 0 2>/dev/null"));
    ASSERT_EQ(ran.status, 0) << ran.text;
    const nlohmann::json report = nlohmann::json::parse(ran.text, nullptr, false);
    ASSERT_TRUE(report.is_object()) << ran.text;
    EXPECT_EQ(report["ending"], "won");
    EXPECT_TRUE(report["resultId"].is_number_integer()) << "the game server took the play: " << ran.text;
}

TEST(CliProcess, APlayWithoutAServerLoadsNoServerNetworkOrSpeechLibrary) {
    // The dynamic loader names every file it opens.
    const Ran ran = Shell("LD_DEBUG=files " + Play("--no-server 2>&1 >/dev/null"));
    ASSERT_EQ(ran.status, 0) << ran.text;
    ASSERT_NE(ran.text.find("libstdc++"), std::string::npos) << "the loader's report is missing";
    for (const char* library : {"velmora-server-module", "libpq", "libcpp-httplib", "libsodium", "libcurl", "libespeak"})
        EXPECT_EQ(ran.text.find(library), std::string::npos) << library << " was loaded";
}

}  // namespace
