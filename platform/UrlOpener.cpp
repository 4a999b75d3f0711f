/*
 * Checks a web address, notes that it was asked for, and passes it either to a recorder or to a
 * newly started xdg-open process. The recorder, the record-only switch and the list of requests
 * sit in one shared state behind a mutex. Open copies what it needs under that lock and does the
 * rest without it.
 */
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
    std::function<void(const std::string&)> recorder;
    std::vector<std::string> requested;
};
State& state() {
    static State s;
    return s;
}

}  // namespace

bool UrlOpener::IsOpenable(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("http://") && !starts("https://")) return false;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and be
    // refused as control characters.
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
    return url.size() > 8 && url.size() < 4096;
}

bool UrlOpener::Open(const std::string& url) {
    std::function<void(const std::string&)> recorder;
    bool recordOnly = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().requested.push_back(url);
        // Copied so that it runs after the lock is released; a recorder that calls Requested or
        // SetRecorder would otherwise deadlock on this non-recursive mutex.
        recorder = state().recorder;
        recordOnly = state().recordOnly;
    }
    if (!IsOpenable(url)) {
        engine::Debug::LogWarning("UrlOpener : not a web address, not opened");
        return false;
    }
    if (recorder) {
        recorder(url);
        return true;
    }
    if (recordOnly) return true;
    std::string program = "xdg-open";
    std::string argument = url;
    // argv needs writable char pointers, hence the two local strings.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        engine::Debug::LogWarning("UrlOpener : xdg-open could not be started");
        return false;
    }
    // xdg-open hands the address to the desktop and ends; it is collected off the main thread.
    std::thread([pid] {
        // Without this wait the ended child would stay a zombie. Its exit status is not used, so
        // true from Open means only that the process started.
        int status = 0;
        (void)waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void UrlOpener::SetRecorder(std::function<void(const std::string&)> recorder) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().recorder = std::move(recorder);
}

void UrlOpener::SetRecordOnly(bool recordOnly) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().recordOnly = recordOnly;
}

std::vector<std::string> UrlOpener::Requested() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().requested;
}

void UrlOpener::ClearRequested() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().requested.clear();
}

}  // namespace platform
