/*
 * Queues events in memory, writes them to the SQLite table DB_Logger at the end of the frame, and
 * posts them from there as JSON batches. logEvent fills pending_, Flush writes it out and calls
 * CheckContentCountAndUpload, which reads one full batch and hands it to UploadContent. The reply
 * ends in UploadFinished, which runs the check again after an accepted batch. isUploading_ keeps a
 * second batch from starting while one is on its way, and events are taken only once both the
 * settings and an open database are there.
 */
#include "telemetry/PLLog.h"

#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "platform/HttpClient.h"
#include "telemetry/DataContent.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace {
constexpr auto kCat = LogCategory::Network;
// Event times are kept as seconds since 1970-01-01 08:00:00 UTC.
constexpr std::int64_t kCreatedAtOffsetSeconds = 28800;

bool Accepted(const platform::HttpResponse& response) {
    if (response.statusCode < 200 || response.statusCode >= 300) return false;
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which is
    // not an object, so an empty or plain-text 2xx answer counts as accepted.
    auto body = nlohmann::json::parse(response.body, nullptr, false);
    // An answer that says it failed is a failure; any other 2xx answer is an acceptance.
    return !(body.is_object() && body.contains("success") && body["success"].is_boolean() && !body["success"].get<bool>());
}
}  // namespace

void PLLog::Awake() { OpenDatabase(); }

void PLLog::OnDestroy() {
    // Has to come before the reset below, because Flush writes only while sqlDB_ is set.
    if (!pending_.empty()) Flush();
    sqlDB_.reset();
    isUploading_ = false;
}

// Can be called repeatedly: an open connection is kept, so a path given to SetDatabasePath later
// has no effect until the database is closed. Awake tries first, and initWithUserInfo tries again
// in case the file has been made since.
bool PLLog::OpenDatabase() {
    if (sqlDB_) return true;
    const std::filesystem::path file =
        databasePath_ ? *databasePath_ : engine::Application::persistentDataPath() / GameDataConstant::PLLogDBName;
    std::error_code ec;
    // The error_code form does not throw when the path cannot be examined; that case is treated
    // like a missing file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        QVLOG_Minor("No event-log database yet at " + file.filename().string(), LogCategory::System);
        return false;
    }
    try {
        sqlDB_ = std::make_unique<platform::SqliteDatabase>(file, platform::SqliteDatabase::Mode::ReadWrite);
    } catch (const platform::SqliteException& e) {
        QVLOG_Important(std::string("Cannot open the event-log database : ") + e.what(), LogCategory::System);
        return false;
    }
    // A frame's events are one small transaction: in WAL mode at synchronous=NORMAL its commit does
    // not wait for the disk (a crash of the app loses nothing committed; only a crash of the
    // machine may lose the last commits, and never corrupts the file).
    try {
        sqlDB_->Query("PRAGMA journal_mode=WAL;");
        sqlDB_->Execute("PRAGMA synchronous=NORMAL;");
    } catch (const platform::SqliteException& e) {
        QVLOG_Minor(std::string("The event-log database keeps its journal : ") + e.what(), LogCategory::System);
    }
    return true;
}

void PLLog::initWithUserInfo(const std::string& appID, const std::string& appVer, const std::string& devID,
                             const std::string& userID, int frequency, const std::string& url) {
    QVLOG_Normal("initWithUserInfo", kCat);
    PLLoggerSetting setting;
    // The settings are filled in a local object first, so plLogSetting_ is replaced only once they
    // are complete.
    setting.Commit(appID, appVer, devID, userID, frequency, url);
    plLogSetting_ = std::move(setting);
    OpenDatabase();
}

bool PLLog::logEvent(const std::string& Event, TouchEventType touchEvent, const std::string& category,
                     const std::string& label) {
    if (!plLogSetting_ || !sqlDB_) return false;
    const DataContent data{Event, static_cast<int>(touchEvent), category, label};
    // The time is taken here, not when the row is written. A clock of 1700000000 is kept as
    // 1699971200, which is 28800 less.
    pending_.push_back({data.ToDataText(), static_cast<std::int64_t>(std::time(nullptr)) - kCreatedAtOffsetSeconds});
    return true;
}

void PLLog::LateUpdate() {
    if (!pending_.empty()) Flush();
}

// Writes the queued events, empties the queue and runs the upload check. The check runs even when
// nothing was queued, so a direct call can also start an upload.
void PLLog::Flush() {
    if (!pending_.empty() && plLogSetting_ && sqlDB_) {
        try {
            // One transaction covers the whole queue, and Commit is reached only if no insert
            // threw. The app, device and user ids come from the settings in force now, not from
            // the moment the event was taken.
            platform::SqliteTransaction tx(*sqlDB_);
            for (const auto& event : pending_)
                sqlDB_->Execute(
                    "INSERT INTO DB_Logger (app_id, app_ver, created_at, data, dev_id, user_id) VALUES (?, ?, ?, ?, ?, ?);",
                    {plLogSetting_->AppID, plLogSetting_->AppVer, event.createdAt, event.data, plLogSetting_->DevID,
                     plLogSetting_->UserID});
            tx.Commit();
        } catch (const platform::SqliteException& e) {
            QVLOG_Important(std::to_string(pending_.size()) + " events could not be stored : " + e.what(),
                            LogCategory::System);
        }
    }
    // The queue is emptied whether or not the insert worked, so it cannot grow from frame to frame
    // while the database refuses writes.
    pending_.clear();
    CheckContentCountAndUpload();
}

// Counts rows already written; events still in pending_ are not included. Gives 0 without a
// database.
std::int64_t PLLog::StoredCount() {
    if (!sqlDB_) return 0;
    auto rows = sqlDB_->Query("SELECT COUNT(*) AS n FROM DB_Logger;");
    return rows.empty() ? 0 : rows.front()["n"].ToInt64();
}

bool PLLog::CheckContentCountAndUpload() {
    if (!plLogSetting_ || !sqlDB_ || isUploading_) return false;
    const int frequency = plLogSetting_->UploadRecordFrequency;
    // A frequency of zero or less turns uploading off while events go on being stored. It also
    // keeps the OFFSET below from becoming negative.
    if (frequency <= 0) return false;
    QVLOG_Trace("CheckContentCountAndUpload", kCat);
    std::vector<platform::SqliteRow> rows;
    try {
        // Whether a full batch is there, without reading it: the rows are read only to be sent.
        if (sqlDB_->Query("SELECT id FROM DB_Logger ORDER BY id LIMIT 1 OFFSET ?;",
                          {static_cast<std::int64_t>(frequency - 1)})
                .empty())
            return false;
        // With a frequency of 10, the query above looked for a tenth row at offset 9, and this one
        // reads rows one to ten. UploadContent relies on the id order, since it takes the last
        // row's id as the end of the batch.
        rows = sqlDB_->Query("SELECT * FROM DB_Logger ORDER BY id LIMIT ?;", {static_cast<std::int64_t>(frequency)});
    } catch (const platform::SqliteException& e) {
        QVLOG_Important(std::string("Cannot read the events : ") + e.what(), LogCategory::System);
        return false;
    }
    if (rows.size() < static_cast<size_t>(frequency)) return false;
    UploadContent(rows);
    return true;
}

void PLLog::UploadContent(const std::vector<platform::SqliteRow>& rows) {
    if (isUploading_ || rows.empty()) return;
    nlohmann::ordered_json batch = nlohmann::ordered_json::array();
    const std::string osVersion = engine::Application::operatingSystem();
    // A missing column and a NULL both become an empty string, so each body carries the same set
    // of keys.
    auto text = [](const platform::SqliteRow& row, const char* column) {
        auto it = row.find(column);
        return it == row.end() || it->second.isNull() ? std::string() : it->second.ToString();
    };
    for (const auto& row : rows) {
        auto data = DataContent::FromDataText(text(row, "data"));
        // Stored data that cannot be read back is sent as an empty object, so one bad row does not
        // hold up the batch. The numeric created_at goes out as text.
        nlohmann::ordered_json body = {
            {"app_id", text(row, "app_id")},
            {"app_ver", text(row, "app_ver")},
            {"created_at", text(row, "created_at")},
            {"data", data ? data->ToJSON() : nlohmann::ordered_json::object()},
            {"dev_id", text(row, "dev_id")},
            {"user_id", text(row, "user_id")},
            {"os_id", text(row, "android")},
            {"os_ver", osVersion},
        };
        batch.push_back({{"body", std::move(body)}});
    }
    // The rows are in ascending id order, so the last one marks the end of the batch. The callback
    // carries only this id for the delete.
    const std::int64_t lastSentId = rows.back().at("id").ToInt64();
    const std::string bodyText = nlohmann::ordered_json{{"batch", std::move(batch)}}.dump();
    QVLOG_Trace(bodyText, kCat);

    platform::HttpRequest request;
    request.method = "POST";
    request.url = plLogSetting_->ServerURL;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = bodyText;
    // Set before Send, so that an upload check made from here on finds the upload already under
    // way.
    isUploading_ = true;
    platform::HttpClient::Shared().Send(
        std::move(request),
        {[this, lastSentId](const platform::HttpResponse& response) {
             QVLOG_Normal("serverRe::::: status " + std::to_string(response.statusCode), kCat);
             const bool accepted = Accepted(response);
             if (accepted) {
                 DeleteContent(lastSentId);
             } else {
                 QVLOG_Important("error on upload content : the server refused the batch (status " +
                                     std::to_string(response.statusCode) + "), its events are kept",
                                 kCat);
             }
             UploadFinished(accepted);
         },
         [this](const platform::HttpFailure& failure) {
             QVLOG_Important(std::string("error on upload content : ") + platform::HttpFailure::KindName(failure.kind) +
                                 ", its events are kept",
                             kCat);
             UploadFinished(false);
         },
         nullptr},
        this);
}

// The batch was the first rows in row order; new rows only ever come after them.
void PLLog::DeleteContent(std::int64_t lastSentId) {
    QVLOG_Normal("DeleteContent", kCat);
    // OnDestroy may have closed the database before the answer arrived.
    if (!sqlDB_) return;
    try {
        sqlDB_->Execute("DELETE FROM DB_Logger WHERE id <= ?;", {lastSentId});
    } catch (const platform::SqliteException& e) {
        QVLOG_Critical(std::string("Cannot delete the sent events : ") + e.what(), LogCategory::System);
    }
}

// After an accepted batch the next one goes at once when it is full; after a failure the
// next event tries again.
void PLLog::UploadFinished(bool accepted) {
    // Must be cleared before the check, which refuses to start while it is set. With 25 rows
    // stored and a frequency of 10, accepted batches of 10 and 10 follow each other and 5 rows
    // stay until the next full batch.
    isUploading_ = false;
    if (accepted) CheckContentCountAndUpload();
}
