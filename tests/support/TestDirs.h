#pragma once

// Folders for tests: where the source tree is, and a fresh folder of the test's own.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// The source tree: VELMORA_SOURCE_DIR from the environment (CTest sets it), else the one
// the build was configured from.
inline std::filesystem::path SourceDir() {
    if (const char* env = std::getenv("VELMORA_SOURCE_DIR"); env && *env) return env;
    return VELMORA_SOURCE_DIR;
}

// A folder nobody else has: made by mkdtemp, so two tests running at the same time never
// share one, and removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "velmora-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
