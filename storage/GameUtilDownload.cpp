/*
 * Downloads a file through the DownloadHandler component and, when asked, unpacks it. DownlaodFile
 * wraps the caller's callbacks in one completion lambda and gives it to the handler, so the result
 * the caller receives covers the download and the extraction together.
 */
#include "storage/DownloadHandler.h"
#include "storage/GameUtil.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "platform/Files.h"

using DownloadEnum::DownloadResultType;

// The component is added on first use and found again by later calls, so downloads started through
// this object share one handler.
Quorvane::Networking::DownloadHandler* GameUtil::downloadHandlerInstance() {
    auto* handler = GetComponent<Quorvane::Networking::DownloadHandler>();
    if (!handler) handler = gameObject()->AddComponent<Quorvane::Networking::DownloadHandler>();
    return handler;
}

int GameUtil::DownlaodFile(std::string sourcePath, std::string destPath, bool isNeedUnzip, OnDownloadFinished onFinished,
                           std::function<void()> onBeforeUnzipAction) {
    const std::string target =
        isNeedUnzip ? engine::Application::persistentDataPath().string() + "/Temp/file.zip" : destPath;
    const std::string flag = isNeedUnzip ? "True" : "False";
    QVLOG_Normal("Start download file : \nsourcePath : " + sourcePath + "\ndestPath : " + target + "\nisNeedUnzip : " + flag,
                 Log::Category::Network);
    // Everything is captured by value because the lambda may run after DownlaodFile has returned.
    auto report = [this, sourcePath, destPath, target, flag, isNeedUnzip, onFinished = std::move(onFinished),
                   onBeforeUnzipAction = std::move(onBeforeUnzipAction)](DownloadResultType result) {
        QVLOG_Normal("Download file Completed : \nsourcePath : " + sourcePath + "\ndestPath : " + target +
                         "\nisNeedUnzip : " + flag + "\nDownloadResultType" + DownloadEnum::DownloadResultTypeName(result),
                     Log::Category::Network);
        if (result == DownloadResultType::Success && isNeedUnzip) {
            // Reached only after a successful download that needs unpacking, and before any file
            // in destPath changes.
            if (onBeforeUnzipAction) onBeforeUnzipAction();
            // The extraction is all or nothing: a damaged package leaves destPath as it was.
            const bool unzipped = Unzip(target, destPath);
            platform::Files::Delete(target);
            if (!unzipped) {
                QVLOG_Important("The downloaded package could not be unpacked : " + sourcePath, Log::Category::Network);
                // Overwrites the lambda's own copy of the result, so onFinished receives Failure
                // although the log line above named the download's Success.
                result = DownloadResultType::Failure;
            }
        }
        if (onFinished) onFinished(result);
    };
    return downloadHandlerInstance()->DownloadFile(sourcePath, target, std::move(report));
}
