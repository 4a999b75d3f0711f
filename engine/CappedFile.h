#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Sizes beyond which a file or a body from outside is refused rather than read.
inline constexpr std::size_t kKiB = 1024;
inline constexpr std::size_t kMiB = 1024 * kKiB;

// Why a capped read gave no text.
enum class CappedFileError {
    None,
    Missing,      // no such file
    Directory,    // the path names a directory
    TooLarge,     // more bytes than the cap (the rest was never read)
    Unreadable,   // it exists but cannot be opened or read
};

struct CappedFileText {
    std::string text;
    CappedFileError error = CappedFileError::None;
    explicit operator bool() const { return error == CappedFileError::None; }
};

// Reads a whole file of at most maxBytes bytes. Never reads more than maxBytes + 1 bytes, so an
// endless device (/dev/zero) or a huge file stops at the cap.
CappedFileText ReadCappedFile(const std::filesystem::path& path, std::size_t maxBytes);

// A few words for an error, for messages such as "--stage x.json: " + words:
// "no such file", "is a directory", "larger than 4 MiB", "cannot be read".
std::string DescribeCappedFileError(CappedFileError error, std::size_t maxBytes);

// "512 bytes", "64 KiB", "4 MiB" (rounded down to whole units when the size is not exact).
std::string DescribeByteSize(std::size_t bytes);

// A body that arrives in pieces (a download, a server reply), kept only up to a cap: Append
// refuses the piece that would pass it, and the body stays refused after that.
class CappedBuffer {
public:
    explicit CappedBuffer(std::size_t maxBytes) : maxBytes_(maxBytes) {}
    bool Append(std::string_view piece);
    bool overflowed() const { return overflowed_; }
    std::size_t maxBytes() const { return maxBytes_; }
    const std::string& text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    std::size_t maxBytes_;
    std::string text_;
    bool overflowed_ = false;
};

}  // namespace engine
