#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// Key-value preference store: strings, integers and floats by key.
// Persisted as one JSON file written to a temporary file and renamed over the old one,
// so a crash never leaves a torn file. Without Open() the store lives in memory only.
class Preferences {
public:
    // A file larger than this is not read (reported, and treated as empty).
    static constexpr std::size_t kMaxFileBytes = 1u << 20;
    // Loads the file (a missing file is an empty store; a corrupt one is reported once and treated as empty).
    static void Open(const std::filesystem::path& file);
    static void Close();  // flushes, then forgets the file and the values
    // Why the last write of the file failed ("" when it worked or none was tried). A failure is
    // logged as a warning and given to the listener once for each opened file; the values stay
    // in memory and the write is tried again at the next change.
    static const std::string& WriteFailure();
    static void SetWriteFailureListener(std::function<void(const std::string&)> listener);
    static const std::filesystem::path& File();

    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    static void Save();          // writes now when anything changed
    static bool IsDirty();
};

}  // namespace engine
