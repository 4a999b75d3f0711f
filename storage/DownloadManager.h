#pragma once

#include "engine/Task.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Simple file operations of the start-up (one per process, engine::Singleton): copying a
// packaged file out of the app package, and fetching a picture from the server into the
// writable data folder's "images" folder.
//
// A picture is only ever written inside "images", whatever path the server names: a path that
// would lead elsewhere (an absolute one, "..", a name outside "images") is refused. The bytes
// must be a PNG picture; they are written as they arrived (temporary file, then renamed).
class DownloadManager : public Quorvane::LogableMonoBahaviour {
public:
    enum class DownloadReturnType { Success = 0, Failure = 1 };
    using OnFinished = std::function<void(DownloadReturnType)>;
    static inline const std::string ImagesFolderName = "images";

    // Copies one file over targetPath (a source with "://" is fetched over HTTP).
    engine::TaskHandle CopyLocalFolder(std::string sourcePath, std::string targetPath, OnFinished onFinished);
    // Fetches the configured base address followed by path and saves it with SaveFileToPath.
    void DownloadImage(std::string path, std::function<void(bool saved)> onFinished = nullptr);
    // Writes a PNG picture to the writable data folder followed by path; false when the path
    // leaves the "images" folder, the bytes are not a PNG picture, or the write failed.
    bool SaveFileToPath(const std::string& png, const std::string& path);

    // The file a path names inside the "images" folder, or nothing when it would lie outside.
    static std::optional<std::filesystem::path> ImagePathFor(const std::string& path);

private:
    engine::Task CopyTask(std::string sourcePath, std::string targetPath, OnFinished onFinished);
};
