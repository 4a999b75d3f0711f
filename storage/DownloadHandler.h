#pragma once

#include "storage/DownloadEnum.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Quorvane::Networking {

// Downloads files over the platform HTTP client, one numbered request each. The bytes go to a
// temporary file beside the destination that replaces it only once the whole answer (a 2xx
// status) has arrived: a failed, stopped or refused download leaves the destination as it was.
// Progress is polled: GetDownloadProgress reads the last value stored for an id, which stays
// for 10 seconds after the download ended.
//
// The id counter and the list of running downloads are guarded by locks of their own, so ids
// stay unique should DownloadFile be called from another thread; everything else runs on the
// main thread, in this component's tasks.
class DownloadHandler : public LogableMonoBahaviour {
public:
    using OnFinished = std::function<void(DownloadEnum::DownloadResultType)>;
    static constexpr float kProgressKeptSeconds = 10.0f;

    // Starts the download and returns its request id (the first is 0).
    int DownloadFile(std::string sourcePath, std::string destPath, OnFinished onFinished);
    // The last progress (0..1) of a download, or -1 for an unknown id.
    float GetDownloadProgress(int downloadRequestId) const;
    // Asks a running download to stop; it then reports ForceStopped.
    void ForceStopDownload(int downloadRequestId);
    void ForceStopDownloadAll();

    bool IsDownloading(int downloadRequestId) const;

private:
    engine::Task DownloadTask(int id, std::string sourcePath, std::string destPath, OnFinished onFinished);
    engine::Task ForgetProgressLater(int id);
    bool TakeStopRequest(int id);
    void Finish(int id, DownloadEnum::DownloadResultType result, const OnFinished& onFinished);

    std::map<int, float> downloadProgressDict;
    std::vector<int> downloadingRequestIdList;
    std::set<int> forceStopDownloadRequestIdList;
    int largestDownloadRequestId = -1;
    std::mutex idLock_;
    mutable std::mutex listLock_;
};

}  // namespace Quorvane::Networking
