#pragma once

#include "platform/SqliteDatabase.h"
#include "telemetry/LogableMonoBahaviour.h"
#include "telemetry/PLLoggerSetting.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The pixel event log, one per process (reached through engine::Singleton): the events kept in
// the table "DB_Logger" of the event-log database "PLLog.db" and their upload in batches.
//
// A batch is the first UploadRecordFrequency rows in row order. Its rows are deleted only when
// the event-log server accepted it (an HTTP 2xx answer whose "success" is not false); after any
// other answer or no answer they stay for the next try, so no event is lost and none is sent
// again once it was accepted.
//
// logEvent only takes the event down; the events of a frame are written in one transaction at
// the end of it (LateUpdate), then the upload check runs, so posting an event never waits on
// the disk.
class PLLog : public Quorvane::LogableMonoBahaviour {
public:
    enum class TouchEventType : int {
        TouchEventTypeTouchUp = 0,
        TouchEventTypeTouchDown = 1,
        TouchEventTypeDragBegin = 2,
        TouchEventTypeDragEnd = 3,
        TouchEventTypeUnknown = 4,
    };
    static inline const std::array<std::string, 5> TouchEventTypeString = {
        "TouchEventTypeTouchUp", "TouchEventTypeTouchDown", "TouchEventTypeDragBegin", "TouchEventTypeDragEnd",
        "TouchEventTypeUnknown"};

    // Opens "PLLog.db" in the writable data folder when it is there; the database preparation
    // makes the file, so a missing one is left missing.
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The open database, or nullptr while there is none.
    platform::SqliteDatabase* GetPLLogDB() { return sqlDB_.get(); }
    static std::string GetPLLogVersionNumber() { return "0.0.1"; }

    // Replaces the settings; opens the database if it was not open yet. The next event starts
    // the upload check.
    void initWithUserInfo(const std::string& appID, const std::string& appVer, const std::string& devID,
                          const std::string& userID, int frequency, const std::string& url);
    const std::optional<PLLoggerSetting>& setting() const { return plLogSetting_; }

    // Takes one event for "DB_Logger" (written at the end of the frame, then the upload check
    // runs). False, with nothing taken, before initWithUserInfo or without a database.
    bool logEvent(const std::string& Event, TouchEventType touchEvent, const std::string& category,
                  const std::string& label);
    // Writes the events taken so far and runs the upload check; the frame's end does it.
    void Flush();
    // Uploads the first UploadRecordFrequency rows when that many are stored and no upload is on
    // its way. True when an upload was started.
    bool CheckContentCountAndUpload();

    bool isUploading() const { return isUploading_; }
    std::int64_t StoredCount();

    // Where the database is opened from (default: "PLLog.db" in the writable data folder).
    static void SetDatabasePath(std::optional<std::filesystem::path> path) { databasePath_ = std::move(path); }

private:
    bool OpenDatabase();
    void UploadContent(const std::vector<platform::SqliteRow>& rows);
    void DeleteContent(std::int64_t lastSentId);
    void UploadFinished(bool accepted);

    struct PendingEvent {
        std::string data;
        std::int64_t createdAt = 0;
    };
    std::vector<PendingEvent> pending_;

    std::optional<PLLoggerSetting> plLogSetting_;
    std::unique_ptr<platform::SqliteDatabase> sqlDB_;
    bool isUploading_ = false;
    static inline std::optional<std::filesystem::path> databasePath_;
};
