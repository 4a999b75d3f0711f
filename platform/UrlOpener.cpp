#include "platform/UrlOpener.h"

#include "engine/Debug.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {
struct State {
    std::mutex mutex;
    bool recordOnly = false;
    std::vector<std::string> requested;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

bool UrlOpener::IsWebAddress(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool UrlOpener::Open(const std::string& url) {
    bool recordOnly = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().requested.push_back(url);
        recordOnly = state().recordOnly;
    }
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("UrlOpener : not a web address, not opened");
        return false;
    }
    if (recordOnly) return true;
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        engine::Debug::LogWarning("UrlOpener : xdg-open could not be started");
        return false;
    }
    // The frame does not wait for the browser; a thread reaps the opener when it ends.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void UrlOpener::SetRecordOnly(bool recordOnly) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().recordOnly = recordOnly;
}

const std::vector<std::string>& UrlOpener::Requested() { return state().requested; }

void UrlOpener::ClearRequested() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().requested.clear();
}

}  // namespace platform
