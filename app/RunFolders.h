#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Temporary folders of one run each, named "<prefix><pid>-<n>" under the system's temporary folder.
namespace runfolders {

// Removes the folders of runs that were killed before they could remove theirs: named with
// prefix, of a process that is gone, and belonging to this user.
inline void RemoveStale(const std::filesystem::path& base, const std::string& prefix) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const char* digits = name.c_str() + prefix.size();
        char* stop = nullptr;
        const long pid = std::strtol(digits, &stop, 10);
        if (stop == digits || *stop != '-' || pid <= 0 || pid == ::getpid()) continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
    }
}

// A fresh folder for this run (after removing stale ones); empty when none can be made.
inline std::filesystem::path Make(const std::string& prefix) {
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    RemoveStale(base, prefix);
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / (prefix + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
        if (std::filesystem::create_directory(candidate, ec)) return candidate;
    }
    return {};
}

}  // namespace runfolders
