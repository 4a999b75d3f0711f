#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// A file that grows by one JSON text per line, opened for appending. Each Append is flushed to
// the operating system, so a crash of the process loses nothing already appended.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~JsonLinesFile() { Close(); }
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Makes the folder and opens the file. Empty on success, else the reason.
    std::string Open();
    bool isOpen() const { return file_ != nullptr; }
    // Appends the text and a line break; false when the file is not open or the write failed.
    bool Append(const std::string& text);
    void Close();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};
