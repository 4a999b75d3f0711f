/*
 * Runs each download as its own coroutine: DownloadFile hands out an id and starts DownloadTask,
 * which sends the request, polls it once per frame and moves the finished file into place.
 * Stopping is cooperative: ForceStopDownload only notes the id, and the task acts on the note
 * after its next frame. Each exit of the task goes through Finish, which clears the id's
 * bookkeeping before it reports the result. The progress map, the running list and the stop
 * requests share one lock.
 */
#include "storage/DownloadHandler.h"

#include "engine/Task.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using DownloadEnum::DownloadResultType;

namespace Quorvane::Networking {
namespace {

constexpr auto kCategory = Log::Category::Network;

// Where the bytes go until the download is complete: a hidden file beside the destination.
fs::path TemporaryPathFor(const fs::path& dest) {
    // For /data/a.zip this gives /data/.a.zip.download. Being in the same folder, it needs no
    // folder of its own, and the final move stays within one directory.
    std::string name = ".";
    name.append(dest.filename().string()).append(".download");
    return dest.parent_path() / name;
}

}  // namespace

int DownloadHandler::DownloadFile(std::string sourcePath, std::string destPath, OnFinished onFinished) {
    int id;
    {
        std::lock_guard lock(idLock_);
        // The new value is copied to a local under the lock, because another call may raise the
        // counter before this one uses its id.
        id = ++largestDownloadRequestId;
    }
    {
        std::lock_guard lock(listLock_);
        if (std::find(downloadingRequestIdList.begin(), downloadingRequestIdList.end(), id) !=
            downloadingRequestIdList.end()) {
            QVLOG_Important("Duplicate download request id " + std::to_string(id), kCategory);
            if (onFinished) onFinished(DownloadResultType::DuplicateRequestId);
            return id;
        }
        // Listed before the task starts, so ForceStopDownloadAll and IsDownloading know the id
        // from the outset, and Finish has an entry to remove even if the task fails at once.
        downloadingRequestIdList.push_back(id);
    }
    StartCoroutine(DownloadTask(id, std::move(sourcePath), std::move(destPath), std::move(onFinished)));
    return id;
}

engine::Task DownloadHandler::DownloadTask(int id, std::string sourcePath, std::string destPath, OnFinished onFinished) {
    const fs::path dest = destPath;
    const fs::path temp = TemporaryPathFor(dest);
    std::string error;
    // A bare file name has no parent path, so there is no folder to make.
    if (dest.has_parent_path() && !platform::Files::CreateFolders(dest.parent_path(), &error)) {
        QVLOG_Important("Cannot make the folder of " + destPath + ": " + error, kCategory);
        Finish(id, DownloadResultType::Failure, onFinished);
        co_return;
    }

    // The outcome is shared with the client's callbacks, which may come after this task ended.
    struct Outcome {
        bool done = false;
        bool ok = false;
        std::string why;
    };
    auto outcome = std::make_shared<Outcome>();
    platform::HttpRequest request;
    request.url = sourcePath;
    request.timeoutSeconds = 0;  // a large package may take long; a stall still ends it
    request.stallSeconds = 30;
    request.downloadPath = temp;
    auto& client = platform::HttpClient::Shared();
    const auto requestId = client.Send(
        std::move(request),
        {[outcome](const platform::HttpResponse& r) {
             outcome->done = true;
             // Statuses 200 to 299 count as success. A 404 leaves ok false and why as "status
             // 404"; a transport failure leaves ok at its initial false.
             outcome->ok = r.statusCode >= 200 && r.statusCode < 300;
             if (!outcome->ok) outcome->why = "status " + std::to_string(r.statusCode);
         },
         [outcome](const platform::HttpFailure& f) {
             outcome->done = true;
             outcome->why = std::string(platform::HttpFailure::KindName(f.kind)) + ": " + f.message;
         },
         nullptr},
        this);

    while (!outcome->done) {
        co_await engine::NextFrame{};
        // A stop asked for before this task saw the answer wins, even when the last bytes came
        // in the same frame: what the caller asked for does not depend on the frame's timing.
        if (TakeStopRequest(id)) {
            client.Cancel(requestId);
            platform::Files::Delete(temp);
            QVLOG_Normal("Download stopped on request : " + sourcePath, kCategory);
            Finish(id, DownloadResultType::ForceStopped, onFinished);
            co_return;
        }
        // The answer may have come during the wait; the task then goes straight to the result
        // without another progress poll.
        if (outcome->done) break;
        if (auto progress = client.Progress(requestId)) {
            const double fraction = progress->DownloadFraction();
            std::lock_guard lock(listLock_);
            // A negative fraction is stored as 0, because GetDownloadProgress uses -1 to mean an
            // unknown id.
            downloadProgressDict[id] = fraction < 0 ? 0.0f : static_cast<float>(fraction);
        }
    }

    // A 2xx answer without a file on disk is a failure too. In that case why is still empty, and
    // the log says "no file".
    if (!outcome->ok || !platform::Files::IsFile(temp)) {
        platform::Files::Delete(temp);
        QVLOG_Important("Download failed : " + sourcePath + " : " + (outcome->why.empty() ? "no file" : outcome->why),
                        kCategory);
        Finish(id, DownloadResultType::Failure, onFinished);
        co_return;
    }
    QVLOG_Normal("Downloaded file name = " + sourcePath, kCategory);
    QVLOG_Normal("Start WriteAllBytes to : " + destPath, kCategory);
    if (!platform::Files::Move(temp, dest, &error)) {
        platform::Files::Delete(temp);
        QVLOG_Important("Cannot move the download into " + destPath + ": " + error, kCategory);
        Finish(id, DownloadResultType::Failure, onFinished);
        co_return;
    }
    QVLOG_Normal("Finish WriteAllBytes to : " + destPath, kCategory);
    {
        std::lock_guard lock(listLock_);
        // The last polled value may be short of the end, say 0.9. Setting 1 before Finish lets the
        // callback and later polls see the download as complete.
        downloadProgressDict[id] = 1.0f;
    }
    Finish(id, DownloadResultType::Success, onFinished);
}

// The lock covers only the bookkeeping and is released before onFinished runs: the mutex is not
// recursive, and the callback may call IsDownloading or GetDownloadProgress, which take it. By
// then the id no longer counts as running, but its progress can still be read.
void DownloadHandler::Finish(int id, DownloadResultType result, const OnFinished& onFinished) {
    {
        std::lock_guard lock(listLock_);
        std::erase(downloadingRequestIdList, id);
        // Drops a stop request that came too late for the task to act on.
        forceStopDownloadRequestIdList.erase(id);
    }
    StartCoroutine(ForgetProgressLater(id));
    if (onFinished) onFinished(result);
}

engine::Task DownloadHandler::ForgetProgressLater(int id) {
    // The wait comes before the lock, so the mutex is not held while the coroutine is suspended;
    // otherwise progress reads and stop requests would block for the whole delay.
    co_await engine::WaitForSeconds(kProgressKeptSeconds);
    std::lock_guard lock(listLock_);
    downloadProgressDict.erase(id);
}

bool DownloadHandler::TakeStopRequest(int id) {
    // Checking and removing are one step, so a stop request is acted on once. erase returns 1 when
    // the id was noted and 0 when it was not.
    std::lock_guard lock(listLock_);
    return forceStopDownloadRequestIdList.erase(id) > 0;
}

float DownloadHandler::GetDownloadProgress(int downloadRequestId) const {
    std::lock_guard lock(listLock_);
    auto it = downloadProgressDict.find(downloadRequestId);
    return it == downloadProgressDict.end() ? -1.0f : it->second;
}

void DownloadHandler::ForceStopDownload(int downloadRequestId) {
    std::lock_guard lock(listLock_);
    forceStopDownloadRequestIdList.insert(downloadRequestId);
}

void DownloadHandler::ForceStopDownloadAll() {
    std::lock_guard lock(listLock_);
    // Marks the downloads running at this moment; one started afterwards gets a new id and is not
    // affected.
    for (int id : downloadingRequestIdList) forceStopDownloadRequestIdList.insert(id);
}

bool DownloadHandler::IsDownloading(int downloadRequestId) const {
    std::lock_guard lock(listLock_);
    return std::find(downloadingRequestIdList.begin(), downloadingRequestIdList.end(), downloadRequestId) !=
           downloadingRequestIdList.end();
}

}  // namespace Quorvane::Networking
