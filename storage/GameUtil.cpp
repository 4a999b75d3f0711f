/*
 * Fills text placeholders, copies, unpacks and reads files, and converts times to milliseconds.
 * The public copy and read calls only prepare their arguments and start a coroutine, which does
 * the file work and hands the outcome to the caller's callback. An unpacking copy passes through a
 * temporary zip in the writable folder, which is deleted after the extraction whatever its result.
 */
#include "storage/GameUtil.h"

#include "config/FrameworkConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "platform/Files.h"
#include "platform/ZipArchive.h"

#include <filesystem>

using platform::Files;

namespace {
constexpr auto kCategory = Log::Category::System;
// Local JSON files and scripts are small; anything far larger is not one of ours.
constexpr uint64_t kTextCap = 16ull * 1024 * 1024;
}  // namespace

// Each pass resumes after the text it inserted, so a replacement containing its own placeholder
// cannot loop. Later passes do see earlier insertions: "{1}/{2}" with "{2}" and "x" becomes
// "{2}/{2}", then "x/x".
std::string GameUtil::QVStringReplace(std::string baseString, const std::vector<std::string>& orderedStringsToReplace) {
    for (size_t i = 0; i < orderedStringsToReplace.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i + 1) + "}";
        const std::string& with = orderedStringsToReplace[i];
        for (size_t at = baseString.find(placeholder); at != std::string::npos;
             at = baseString.find(placeholder, at + with.size()))
            baseString.replace(at, placeholder.size(), with);
    }
    return baseString;
}

// The strings and the callback are moved into the coroutine, which owns them until it ends, so the
// caller's arguments need not outlive this call.
engine::TaskHandle GameUtil::CopyLocalFile(std::string sourcePath, std::string destPath, bool isNeedUnzip,
                                           OnFinished onFinished) {
    return StartCoroutine(CopyTask(std::move(sourcePath), std::move(destPath), isNeedUnzip, std::move(onFinished)));
}

engine::Task GameUtil::CopyTask(std::string sourcePath, std::string destPath, bool isNeedUnzip, OnFinished onFinished) {
    // The temporary zip is taken from the current writable folder, not a copy made earlier.
    const std::string target = isNeedUnzip
                                   ? engine::Application::persistentDataPath().string() + "/Temp/file.zip"
                                   : destPath;
    std::string error;
    if (!Files::IsFile(sourcePath)) {
        engine::Debug::LogError("[GameUtil] Cannot copy " + sourcePath + ": the file does not exist");
        if (onFinished) onFinished(false);
        co_return;
    }
    // The temporary zip is deleted once unpacked: it need not reach the disk.
    if (!Files::Copy(sourcePath, target, &error, !isNeedUnzip)) {
        engine::Debug::LogError("[GameUtil] Cannot copy " + sourcePath + ": " + error);
        if (onFinished) onFinished(false);
        co_return;
    }
    if (isNeedUnzip) {
        co_await engine::NextFrame{};  // the unpacking on the next frame
        bool unzipped = Unzip(target, destPath);
        // Runs before the result is looked at, so the temporary zip goes after a failed extraction
        // too.
        Files::Delete(target);
        if (!unzipped) {
            if (onFinished) onFinished(false);
            co_return;
        }
    }
    if (onFinished) onFinished(true);
}

bool GameUtil::Unzip(const std::string& zipFilePath, const std::string& extractPath) {
    std::string error;
    if (platform::ZipArchive::Extract(zipFilePath, extractPath, &error)) return true;
    engine::Debug::LogError("[GameUtil] Cannot unzip " + std::filesystem::path(zipFilePath).filename().string() + ": " +
                            error);
    return false;
}

// Without a callback nobody could receive the lines, so nothing is read.
void GameUtil::ReadStreamingAssetFile(std::string sourcePath, bool isFullPath, OnLines onFinishedCallback) {
    if (!onFinishedCallback) return;
    std::string path = sourcePath;
    if (!isFullPath) {
        // Ensures one slash at the join: "a.txt" and "/a.txt" both end up as the packaged folder
        // followed by "/a.txt".
        if (path.empty() || path.front() != '/') path = "/" + path;
        path = engine::Application::streamingAssetsPath().string() + path;
    }
    StartCoroutine(ReadTask(std::move(path), std::move(onFinishedCallback)));
}

engine::Task GameUtil::ReadTask(std::string path, OnLines onFinishedCallback) {
    std::string error;
    auto lines = Files::ReadLines(path, kTextCap, &error);
    if (!lines) QVLOG_Normal("cannot read " + path + ": " + error, kCategory);
    // Called on failure too, with no value; an empty list instead means the file was read and held
    // no lines.
    onFinishedCallback(std::move(lines));
    co_return;
}

std::string GameUtil::GetLocalJSONFilePersistentPath(const std::string& jsonFileName) {
    return (engine::Application::persistentDataPath() / FrameworkConstant::LocalJSONFileFolderName).string() + "/" +
           jsonFileName;
}

std::optional<std::string> GameUtil::ReadLocalJSONFileText(const std::string& jsonFileName) {
    return Files::ReadText(GetLocalJSONFilePersistentPath(jsonFileName), kTextCap);
}

int64_t GameUtil::ConvertDateTimeToTimestampMillisecondLong(std::chrono::system_clock::time_point dateTime) {
    // duration_cast drops the fraction towards zero: 1.9999 s gives 1999. Times before 1970 give
    // negative numbers.
    return std::chrono::duration_cast<std::chrono::milliseconds>(dateTime.time_since_epoch()).count();
}
