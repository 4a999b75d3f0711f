/*
 * Reads files and collects incoming pieces under a byte cap, so that oversized input is refused
 * without being held in full. ReadCappedFile reports the reason as an error code that
 * DescribeCappedFileError puts into words; CappedBuffer applies the same kind of limit to data
 * handed over bit by bit. In both, exactly the cap is accepted, and going over leaves no partial
 * text.
 */
#include "engine/CappedFile.h"

#include <fstream>

namespace engine {

CappedFileText ReadCappedFile(const std::filesystem::path& path, std::size_t maxBytes) {
    CappedFileText result;
    std::error_code ec;
    // The error_code form does not throw; a status that cannot be had falls through to the open
    // below, which decides.
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        result.error = CappedFileError::Missing;
        return result;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        result.error = CappedFileError::Directory;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = CappedFileError::Unreadable;
        return result;
    }
    // Read in pieces up to one byte past the cap: a regular file's size may change under us and
    // devices report none, so the bytes read decide.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string text;
    while (true) {
        // At least 1 here, because a text past the cap has already returned. With a cap of 100, a
        // 100 byte file is asked for 101, comes up short and is accepted.
        const std::size_t room = maxBytes + 1 - text.size();
        const std::size_t want = room < kPiece ? room : kPiece;
        const std::size_t had = text.size();
        text.resize(had + want);
        in.read(text.data() + had, static_cast<std::streamsize>(want));
        text.resize(had + static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxBytes) {
            result.error = CappedFileError::TooLarge;
            return result;
        }
        if (!in) break;
    }
    if (in.bad()) {
        result.error = CappedFileError::Unreadable;
        return result;
    }
    result.text = std::move(text);
    return result;
}

std::string DescribeByteSize(std::size_t bytes) {
    // A unit is used only when it divides evenly: 1536 stays "1536 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string DescribeCappedFileError(CappedFileError error, std::size_t maxBytes) {
    switch (error) {
        case CappedFileError::None: return "";
        case CappedFileError::Missing: return "no such file";
        case CappedFileError::Directory: return "is a directory, not a file";
        case CappedFileError::TooLarge: return "larger than " + DescribeByteSize(maxBytes) + " (the most this file may hold)";
        case CappedFileError::Unreadable: return "the file cannot be read";
    }
    return "";
}

bool CappedBuffer::Append(std::string_view piece) {
    if (overflowed_) return false;
    // The text is kept within the cap, so this subtraction cannot wrap, as adding the sizes could.
    if (piece.size() > maxBytes_ - text_.size()) {
        overflowed_ = true;
        text_.clear();
        text_.shrink_to_fit();
        return false;
    }
    text_.append(piece);
    return true;
}

}  // namespace engine
