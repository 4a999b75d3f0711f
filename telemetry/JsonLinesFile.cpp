/*
 * Appends texts to a file one per line, flushing every line before Append returns.
 */
#include "telemetry/JsonLinesFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

std::string JsonLinesFile::Open() {
    if (file_) return "";
    std::error_code ec;
    // A bare file name has no parent path, so there is no folder to make.
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) return "cannot make the folder of " + path_.filename().string() + " (" + ec.message() + ")";
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) return "cannot open " + path_.filename().string() + " (" + std::strerror(errno) + ")";
    return "";
}

bool JsonLinesFile::Append(const std::string& text) {
    if (!file_) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    // The line break is attempted even after a short write, so the next text still starts on its
    // own line.
    ok = std::fputc('\n', file_) != EOF && ok;
    return std::fflush(file_) == 0 && ok;
}

void JsonLinesFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}
