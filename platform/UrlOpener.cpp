#include "platform/UrlOpener.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& Recorder() {
    static std::function<void(const std::string&)> r;
    return r;
}

}  // namespace

bool UrlOpener::IsOpenable(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("http://") && !starts("https://")) return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
    return url.size() > 8 && url.size() < 4096;
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) return false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (Recorder()) {
            Recorder()(url);
            return true;
        }
    }
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open hands the address to the desktop and ends; it is collected off the main thread.
    std::thread([pid] {
        int status = 0;
        (void)waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void UrlOpener::SetRecorder(std::function<void(const std::string&)> recorder) {
    std::lock_guard<std::mutex> lock(Lock());
    Recorder() = std::move(recorder);
}

}  // namespace platform
