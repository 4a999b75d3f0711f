#pragma once

#include <string>
#include <utility>

// Who the pixel event log writes for and where its batches go.
struct PLLoggerSetting {
    std::string AppID;
    std::string AppVer;
    std::string DevID;
    std::string UserID;
    int UploadRecordFrequency = 0;  // stored events that make a batch
    std::string ServerURL;

    void Commit(std::string appID, std::string appVer, std::string devID, std::string userID, int frequency,
                std::string url) {
        AppID = std::move(appID);
        AppVer = std::move(appVer);
        DevID = std::move(devID);
        UserID = std::move(userID);
        UploadRecordFrequency = frequency;
        ServerURL = std::move(url);
    }
};
