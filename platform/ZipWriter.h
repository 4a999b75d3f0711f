#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// Writes a zip archive (libzip), entries in the order added, all with one fixed time stamp so
// that the same inputs always give the same bytes. Names are written as given: the writer is
// also used to make hostile archives for tests.
class ZipWriter {
public:
    explicit ZipWriter(const std::filesystem::path& archive);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool AddFile(const std::string& name, std::string bytes);
    bool AddFolder(const std::string& name);
    bool AddSymlink(const std::string& name, const std::string& target);
    // Writes the archive; false (with the reason) when anything went wrong since it was opened.
    bool Close(std::string* error = nullptr);

    struct State;  // opaque: libzip's handle and the buffers it reads at Close

private:
    std::unique_ptr<State> s_;
};

}  // namespace platform
