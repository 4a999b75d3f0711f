#pragma once

#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Plain file helpers. Every write goes to a temporary file in the destination's folder that
// is flushed to disk and then renamed over the destination, so a crash leaves either the old
// file or the new one, never a torn one. Failures return false / nothing and, when asked,
// say why in *error.
class Files {
public:
    // Larger files are refused by the readers unless a caller asks for more.
    static constexpr uint64_t kDefaultReadCap = 64ull * 1024 * 1024;

    static bool Exists(const std::filesystem::path& path);
    static bool IsFile(const std::filesystem::path& path);
    static bool IsFolder(const std::filesystem::path& path);

    static std::optional<std::string> ReadText(const std::filesystem::path& file, uint64_t cap = kDefaultReadCap,
                                               std::string* error = nullptr);
    // The lines of a text file, split at "\n", "\r\n" or "\r" (no line endings kept).
    static std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& file,
                                                             uint64_t cap = kDefaultReadCap,
                                                             std::string* error = nullptr);
    static std::vector<std::string> SplitLines(const std::string& text);

    static bool WriteAtomic(const std::filesystem::path& file, const std::string& bytes, std::string* error = nullptr);
    // Copies a file over the destination (made in a temporary file, then renamed). A copy
    // that is only a step on the way (not `durable`) is not flushed to disk first.
    static bool Copy(const std::filesystem::path& source, const std::filesystem::path& dest,
                     std::string* error = nullptr, bool durable = true);
    // Renames, replacing the destination; both in one file system.
    static bool Move(const std::filesystem::path& source, const std::filesystem::path& dest,
                     std::string* error = nullptr);
    // Removes a file or a folder with everything in it; true when nothing is left.
    static bool Delete(const std::filesystem::path& path, std::string* error = nullptr);
    static bool CreateFolders(const std::filesystem::path& folder, std::string* error = nullptr);
    // Names of the entries of a folder, sorted; empty when it is not a folder.
    static std::vector<std::string> List(const std::filesystem::path& folder);

    // Flushes a folder's entry list to disk (after a rename into it).
    static void SyncFolder(const std::filesystem::path& folder);
    // Removes the temporary files a crash left behind in a folder (those of WriteAtomic and Copy).
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);
    // Writes every byte to an open file descriptor, going on after interrupted writes.
    static bool WriteAll(int fd, const char* data, size_t size);

    // Marks the temporaries of this class: "." + name + kTempMarker + six random characters.
    static constexpr const char* kTempMarker = ".part-";
};

}  // namespace platform
