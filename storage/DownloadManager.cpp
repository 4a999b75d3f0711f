/*
 * Brings files into local storage: pictures from the game server into the images folder, and
 * single files from a local path or a URL to a given target. A picture goes from DownloadImage
 * through the HTTP response to SaveFileToPath, which asks ImagePathFor for the real location
 * before it writes. A file copy runs in the CopyTask coroutine, which finishes a local copy
 * without suspending but waits for the HTTP callbacks when the source is a URL. Both routes report
 * through an optional callback.
 */
#include "storage/DownloadManager.h"

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"

#include <memory>

namespace fs = std::filesystem;
using platform::Files;

namespace {

constexpr auto kCategory = Log::Category::Network;
// 16 × 1,048,576 = 16,777,216 bytes, the body limit DownloadImage puts on its request.
constexpr std::uint64_t kMaxImageBytes = 16ull << 20;
// The eight bytes that open a PNG file. "P" is not a hex digit, so the \x89 escape ends before it.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

std::optional<fs::path> DownloadManager::ImagePathFor(const std::string& path) {
    // A backslash separates folders on Windows but is an ordinary character elsewhere, and an
    // embedded NUL ends a name early in C file calls; either could make the checked path differ
    // from the one opened.
    if (path.empty() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return std::nullopt;
    const fs::path root = engine::Application::persistentDataPath();
    // The path is taken below the writable folder even when it starts with "/".
    fs::path relative = fs::path(path).relative_path().lexically_normal();
    // Normalising has already folded inner dots: "/images/a/../b.png" arrives as "images/b.png"
    // and passes, while "images/../x.png" has become "x.png" and stops here.
    if (relative.empty() || *relative.begin() != ImagesFolderName) return std::nullopt;
    for (const auto& part : relative)
        if (part == ".." || part == ".") return std::nullopt;
    fs::path file = root / relative;
    // Catches the images folder itself: "images/" has no file name, and the parent of "images" is
    // the root, which is ".." relative to the images folder. For "images/a/b.png" the relative
    // parent is "a", which passes.
    if (!file.has_filename() || file.parent_path().lexically_relative(root / ImagesFolderName).string().starts_with(".."))
        return std::nullopt;
    return file;
}

bool DownloadManager::SaveFileToPath(const std::string& png, const std::string& path) {
    const fs::path images = engine::Application::persistentDataPath() / ImagesFolderName;
    std::string error;
    if (!Files::IsFolder(images) && !Files::CreateFolders(images, &error)) {
        QVLOG_Important("Cannot make the images folder: " + error, kCategory);
        return false;
    }
    auto file = ImagePathFor(path);
    if (!file) {
        QVLOG_Important("Refused to save a picture outside the images folder : " + path, kCategory);
        return false;
    }
    // compare limits the count to the length of the body, so an empty or shorter body simply
    // compares unequal and is refused.
    if (png.compare(0, kPngSignature.size(), kPngSignature) != 0) {
        QVLOG_Important("Refused to save a picture that is not a PNG : " + path, kCategory);
        return false;
    }
    if (!Files::CreateFolders(file->parent_path(), &error) || !Files::WriteAtomic(*file, png, &error)) {
        QVLOG_Important("Cannot save the picture " + path + ": " + error, kCategory);
        return false;
    }
    return true;
}

void DownloadManager::DownloadImage(std::string path, std::function<void(bool saved)> onFinished) {
    platform::HttpRequest request;
    request.url = GameConfig::BaseURL() + path;
    request.maxBodyBytes = kMaxImageBytes;
    // Both lambdas need the one callback, so it sits behind a shared pointer. That pointer is
    // always set; testing *done tells whether the caller gave a callback.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(onFinished));
    platform::HttpClient::Shared().Send(
        std::move(request),
        {[this, path, done](const platform::HttpResponse& r) {
             bool saved = false;
             if (r.statusCode == 200) saved = SaveFileToPath(r.body, path);
             else QVLOG_Important("Cannot download the picture " + path + ": status " + std::to_string(r.statusCode), kCategory);
             if (*done) (*done)(saved);
         },
         [this, path, done](const platform::HttpFailure& f) {
             QVLOG_Important("Cannot download the picture " + path + ": " + platform::HttpFailure::KindName(f.kind), kCategory);
             if (*done) (*done)(false);
         },
         nullptr},
        this);
}

engine::TaskHandle DownloadManager::CopyLocalFolder(std::string sourcePath, std::string targetPath, OnFinished onFinished) {
    return StartCoroutine(CopyTask(std::move(sourcePath), std::move(targetPath), std::move(onFinished)));
}

// The parameters are taken by value so that they live in the coroutine frame; report refers to
// onFinished there, also after the suspension.
engine::Task DownloadManager::CopyTask(std::string sourcePath, std::string targetPath, OnFinished onFinished) {
    QVLOG_Normal("sourcePath:::" + sourcePath, Log::Category::System);
    auto report = [&onFinished](bool ok) {
        if (onFinished) onFinished(ok ? DownloadReturnType::Success : DownloadReturnType::Failure);
    };
    std::string error;
    if (sourcePath.find("://") == std::string::npos) {
        // When the source is not a file, Copy is skipped and error stays empty, so the log line
        // carries the path alone.
        const bool ok = Files::IsFile(sourcePath) && Files::Copy(sourcePath, targetPath, &error);
        if (!ok) QVLOG_Important("Cannot copy " + sourcePath + (error.empty() ? "" : ": " + error), Log::Category::System);
        report(ok);
        co_return;
    }
    struct Outcome {
        bool done = false;
        bool ok = false;
        std::string body;
    };
    // Shared with the callbacks, so an answer that arrives after this coroutine is gone still
    // writes to live memory.
    auto outcome = std::make_shared<Outcome>();
    platform::HttpRequest request;
    request.url = sourcePath;
    platform::HttpClient::Shared().Send(std::move(request),
                                        {[outcome](const platform::HttpResponse& r) {
                                             outcome->ok = r.statusCode == 200;
                                             outcome->body = r.body;
                                             outcome->done = true;
                                         },
                                         [outcome](const platform::HttpFailure&) { outcome->done = true; }, nullptr},
                                        this);
    engine::WaitUntil answered([outcome] { return outcome->done; });  // named: kept alive across the suspension
    co_await answered;
    // A status other than 200 or a failed request leaves ok false, so WriteAtomic is skipped and
    // the target stays untouched.
    report(outcome->ok && Files::WriteAtomic(targetPath, outcome->body, &error));
}
