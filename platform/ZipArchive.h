#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How much an archive may unpack to: at most `ratio` times its own size, but never less
// than `floorBytes` and never more than `maxBytes`.
struct ZipLimits {
    uint64_t ratio = 100;
    uint64_t floorBytes = 8ull * 1024 * 1024;
    uint64_t maxBytes = 1024ull * 1024 * 1024;
    uint64_t maxEntries = 20000;
    bool syncToDisk = true;  // every unpacked file is on the disk before anything moves into place
};

// Reading zip archives (libzip). Extraction is all or nothing: every entry is first written
// into a hidden staging folder inside the target and checked; only a complete, sound archive
// is then moved into place (top-level entries in archive order, replacing what is there), and
// a failure removes the staging folder and leaves the target as it was.
//
// Refused, with the reason in *error: entry names that are absolute, hold "..", "." or a
// backslash, links and other special files, a damaged or truncated archive, a file that is
// not a zip, and archives that unpack to far more than their own size (see Limits).
class ZipArchive {
public:
    struct Entry {
        std::string name;
        uint64_t size = 0;            // unpacked
        uint64_t compressedSize = 0;
        bool isFolder = false;
        bool isLink = false;          // a symbolic link or another special file
    };
    using Limits = ZipLimits;

    static std::optional<std::vector<Entry>> List(const std::filesystem::path& archive, std::string* error = nullptr);
    // The bytes of one entry; nothing when missing, a folder, or larger than `cap`.
    static std::optional<std::string> ReadEntry(const std::filesystem::path& archive, const std::string& name,
                                                uint64_t cap, std::string* error = nullptr);
    static bool Extract(const std::filesystem::path& archive, const std::filesystem::path& target,
                        std::string* error = nullptr, const Limits& limits = Limits{});

    // Whether a name stays inside the folder it is unpacked into.
    static bool IsSafeEntryName(const std::string& name);
};

}  // namespace platform
