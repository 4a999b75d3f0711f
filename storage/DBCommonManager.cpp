/*
 * Brings the local SQLite databases into a usable state at start and hands out one shared
 * connection for each. InitDB starts a chain of callbacks in which the game database is prepared
 * after the event log, and the status becomes Ready at its end. An existing copy is checked and
 * then upgraded script by script; a missing or damaged one is replaced by the packaged file and
 * marked with the latest version. Later steps can run after InitDB has returned, so they carry
 * their own Guarded. A cached connection has to be dropped before its file is moved or replaced.
 */
#include "storage/DBCommonManager.h"

#include "config/FrameworkConstant.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Singleton.h"
#include "platform/Files.h"
#include "storage/GameDBUpdateDetails.h"
#include "storage/GameUtil.h"
#include "telemetry/PixelLogDBUpdateDetails.h"

#include <ctime>
#include <memory>

using platform::Files;
using platform::SqliteDatabase;
using platform::SqliteException;

namespace {
constexpr auto kCategory = Log::Category::System;

DBEnum::DBStatus currentDBStatus = DBEnum::DBStatus::NotReady;

struct Connection {
    // The path the connection was opened with, so that GetSqlDB can notice when the data folder
    // has changed.
    std::string path;
    std::unique_ptr<SqliteDatabase> db;
};
// A static inside the function is built at the first call, so it is ready even for code that runs
// during static initialisation.
std::map<DBEnum::DBType, Connection>& Connections() {
    static std::map<DBEnum::DBType, Connection> connections;
    return connections;
}

bool IsKnown(DBEnum::DBType type) { return type == DBEnum::DBType::PLLog || type == DBEnum::DBType::GameDB; }

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

// SQLite's companions of a database file: a journal left by a crash belongs to that file only.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};
}  // namespace

// ---- names and places

std::string DBCommonManager::GetDBFileName(DBType dbType) {
    switch (dbType) {
        case DBType::GameDB: return GameDataConstant::LocalGameDBName;
        case DBType::PLLog: return GameDataConstant::PLLogDBName;
    }
    return "";
}

std::string DBCommonManager::GetDBPersistentPath(DBType dbType) {
    return engine::Application::persistentDataPath().string() + "/" + GetDBFileName(dbType);
}

std::string DBCommonManager::GetDBStreamingAssetsPath(DBType dbType) {
    return engine::Application::streamingAssetsPath().string() + "/" + GetDBFileName(dbType);
}

std::string DBCommonManager::GetDBUpdateSqlFolderPath(DBType dbType) {
    return engine::Application::streamingAssetsPath().string() + "/" + FrameworkConstant::LocalDBUpdateSqlFolderName +
           "/" + GetDBFileName(dbType);
}

const std::map<DBEnum::DBType, std::vector<std::string>>& DBCommonManager::UpdateSQLFileNameListDict() {
    // The order of each list is the schema history: entry n takes a database from version n to n +
    // 1, and the list's length is the latest version. New scripts go at the end; removing or
    // reordering entries would make existing databases skip or repeat a change.
    static const std::map<DBType, std::vector<std::string>> dict = {
        {DBType::GameDB, GameDBUpdateDetails::GameDBUpdateSQLFileNameList},
        {DBType::PLLog, PixelLogDBUpdateDetails::PLLogDBUpdateSQLFileNameList},
    };
    return dict;
}

// ---- connections

SqliteDatabase* DBCommonManager::GetSqlDB(DBType dbType) {
    if (!IsKnown(dbType)) return nullptr;
    Connection& c = Connections()[dbType];
    const std::string path = GetDBPersistentPath(dbType);
    // The old connection is closed before the new one is opened. If opening throws, db stays empty
    // and the next call tries again.
    if (!c.db || c.path != path) {
        c.db.reset();
        c.db = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWriteCreate);
        c.path = path;
    }
    return c.db.get();
}

// Pointers obtained earlier from GetSqlDB dangle after this.
void DBCommonManager::CloseConnections() { Connections().clear(); }

bool DBCommonManager::IsDBExistInLocal(DBType dbType) { return Files::IsFile(GetDBPersistentPath(dbType)); }

DBEnum::DBStatus DBCommonManager::GetCurrentDBStatus() { return currentDBStatus; }

// ---- preparing

void DBCommonManager::Fail(const std::string& message) {
    engine::Debug::LogError("[DBCommonManager] " + message);
    currentDBStatus = DBStatus::Failed;
}

void DBCommonManager::Guarded(const std::function<void()>& step) {
    // Returns normally after a failure, so the caller carries on and has to look at the status.
    // Exceptions not derived from std::exception pass through.
    try {
        step();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void DBCommonManager::InitDB() {
    // Clears a failure left by an earlier attempt; PrepareDB returns at once while the status is
    // Failed.
    currentDBStatus = DBStatus::NotReady;
    Guarded([] { PrepareAllDB(); });
}

void DBCommonManager::PrepareAllDB() {
    PrepareDB(DBType::PLLog, [] {
        PrepareDB(DBType::GameDB, [] {
            // A failure recorded along the way must not be overwritten by Ready.
            if (currentDBStatus == DBStatus::Failed) return;
            currentDBStatus = DBStatus::Ready;
            QVLOG_Normal("DB are ready in use", kCategory);
        });
    });
}

bool DBCommonManager::SetAsideIfDamaged(DBType dbType) {
    const std::string path = GetDBPersistentPath(dbType);
    std::string problem;
    try {
        SqliteDatabase* db = GetSqlDB(dbType);
        // SQLite answers with a single row "ok" for a sound file, otherwise with rows describing
        // problems. The first one is enough for the log.
        auto rows = db->Query("PRAGMA quick_check;");
        std::string verdict = rows.empty() ? "no answer" : rows.front().begin()->second.ToString();
        if (verdict == "ok") return false;
        problem = "quick_check: " + verdict;
    } catch (const SqliteException& e) {
        // Other errors, such as a locked file, say nothing about the content. They go on to the
        // caller's Guarded, and the copy stays where it is.
        if (!e.isCorruption()) throw;
        problem = e.what();
    }
    // Closes the file before the move. The path stays the same, so a cached connection would
    // otherwise go on serving the damaged file.
    Connections().erase(dbType);
    std::string aside = path + ".corrupt-" + UtcStamp();
    // A second damaged copy within the same second gets the ending "-2", a third "-3".
    for (int n = 2; Files::Exists(aside); ++n) aside = path + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
    std::string error;
    // The damaged file would still be in its place, so preparation stops here instead of copying
    // over it.
    if (!Files::Move(path, aside, &error)) throw SqliteException(GetDBFileName(dbType) + " is damaged and " + error);
    // SQLite finds a companion by the database's name plus the suffix, so these take the new name
    // as well and stay paired with the damaged file.
    for (const char* suffix : kCompanions)
        if (Files::Exists(path + suffix)) Files::Move(path + suffix, aside + suffix);
    Files::SyncFolder(engine::Application::persistentDataPath());
    engine::Debug::LogError("[DBCommonManager] " + GetDBFileName(dbType) + " is damaged (" + problem +
                            "); kept aside as " + std::filesystem::path(aside).filename().string() +
                            ", starting again from the packaged copy");
    return true;
}

void DBCommonManager::PrepareDB(DBType dbType, std::function<void()> onFinished) {
    if (currentDBStatus == DBStatus::Failed) return;
    // Existence is tested first, because the check opens the file in a mode that may create it. A
    // copy set aside counts as missing and takes the path of a fresh install.
    bool existed = IsDBExistInLocal(dbType) && !SetAsideIfDamaged(dbType);
    // Captures by value, since the file copy may finish after PrepareDB has returned.
    auto goOn = [dbType, existed, onFinished](bool isSuccess) {
        Guarded([&] {
            if (!isSuccess) {
                Fail(DBEnum::Name(dbType) + " cannot be initialized. Please check.");
                return;
            }
            if (existed) {
                CheckUpdateDB(dbType, [onFinished](bool) {
                    if (onFinished) onFinished();
                });
                return;
            }
            // A fresh copy runs no update scripts; it only gets its version number.
            SetToDBLatestVersion(dbType);
            if (onFinished) onFinished();
        });
    };
    if (existed) {
        goOn(true);
        return;
    }
    // A journal beside a missing file is a crash's leftover; it must not meet the fresh copy.
    const std::string path = GetDBPersistentPath(dbType);
    // Makes the next GetSqlDB open the new file instead of keeping a handle on the one that is
    // gone.
    Connections().erase(dbType);
    for (const char* suffix : kCompanions) Files::Delete(path + suffix);
    GameUtil* util = engine::Singleton<GameUtil>::Instance();
    if (!util) {
        goOn(false);
        return;
    }
    util->CopyLocalFile(GetDBStreamingAssetsPath(dbType), path, false, goOn);
}

// ---- versions

int DBCommonManager::GetDBVersion(DBType dbType) {
    // This is SQLite's user_version, a number in the database file itself, so it moves with the
    // file and is rolled back with a transaction.
    int version = GetSqlDB(dbType)->UserVersion();
    QVLOG_Normal("DBVersion = " + std::to_string(version), kCategory);
    return version;
}

void DBCommonManager::SetDBVersion(DBType dbType, int version) { GetSqlDB(dbType)->SetUserVersion(version); }

void DBCommonManager::SetToDBLatestVersion(DBType dbType) {
    auto it = UpdateSQLFileNameListDict().find(dbType);
    int latest = it == UpdateSQLFileNameListDict().end() ? 0 : static_cast<int>(it->second.size());
    // The packaged file is built at the latest version; writing the same number again would
    // only cost a write.
    if (GetSqlDB(dbType)->UserVersion() != latest) SetDBVersion(dbType, latest);
}

void DBCommonManager::CheckUpdateDB(DBType dbType, OnFinished onFinished) {
    const std::string name = DBEnum::Name(dbType);
    QVLOG_Normal("Start update local DB. DB Type : " + name, kCategory);
    auto it = UpdateSQLFileNameListDict().find(dbType);
    std::vector<std::string> list = it == UpdateSQLFileNameListDict().end() ? std::vector<std::string>{} : it->second;
    const int to = static_cast<int>(list.size());
    const int from = GetDBVersion(dbType);
    // A database newer than the scripts is left alone too: at version 5 with 3 scripts, nothing
    // runs and the result is success.
    if (from >= to) {
        QVLOG_Normal("Current DB version is latest. No need to update DB version", kCategory);
        if (onFinished) onFinished(true);
        return;
    }
    QVLOG_Normal("Current DB version = " + std::to_string(from) + " and latest version = " + std::to_string(to) +
                     " . Need to update DB version",
                 kCategory);
    StartUpdateVersion(dbType, std::move(list), from, to, [dbType, name, onFinished](bool isSuccess) {
        if (isSuccess) QVLOG_Normal("Finished update local DB. DB Type : " + name, kCategory);
        else engine::Debug::LogError("[DBCommonManager] Failed to update local DB. DB Type : " + name);
        if (onFinished) onFinished(isSuccess);
    });
}

void DBCommonManager::StartUpdateVersion(DBType dbType, std::vector<std::string> updateSqlList, int fromVersion,
                                         int toVersion, OnFinished onFinished) {
    // Ends the recursion. With 3 scripts and a database at version 1, the calls run entry 1 to
    // reach version 2 and entry 2 to reach version 3, then stop here with success.
    if (fromVersion >= toVersion) {
        if (onFinished) onFinished(true);
        return;
    }
    // The version comes from the file and may be negative, so it is checked before it is used as
    // an index.
    if (fromVersion < 0 || fromVersion >= static_cast<int>(updateSqlList.size())) {
        engine::Debug::LogError("[DBCommonManager] Fail to update DB to version " + std::to_string(fromVersion) +
                                " . Version no exceed the update sql file count.");
        if (onFinished) onFinished(false);
        return;
    }
    const std::string path = GetDBUpdateSqlFolderPath(dbType) + "/" + updateSqlList[static_cast<size_t>(fromVersion)];
    // The next script starts from the callback of this one, so scripts never overlap and a
    // reported failure stops the rest. The lambda is mutable so that its copy of the list can be
    // moved into the next step.
    UpdateSQLFile(dbType, path, fromVersion + 1,
                  [dbType, list = updateSqlList, fromVersion, toVersion, onFinished](bool isSuccess) mutable {
                      if (!isSuccess) {
                          if (onFinished) onFinished(false);
                          return;
                      }
                      StartUpdateVersion(dbType, std::move(list), fromVersion + 1, toVersion, onFinished);
                  });
}

void DBCommonManager::UpdateSQLFile(DBType dbType, const std::string& updateScriptFilePath, int destVersion,
                                    OnFinished onFinished) {
    QVLOG_Normal("Try to update DB to version " + std::to_string(destVersion), kCategory);
    GameUtil* util = engine::Singleton<GameUtil>::Instance();
    auto run = [dbType, updateScriptFilePath, destVersion, onFinished](std::optional<std::vector<std::string>> lines) {
        Guarded([&] {
            // No lines stands both for a script that could not be read and for a missing GameUtil.
            if (!lines) {
                engine::Debug::LogError("[DBCommonManager] Fail to update DB to version " + std::to_string(destVersion) +
                                        " . Update script file does not exist : " + updateScriptFilePath);
                if (onFinished) onFinished(false);
                return;
            }
            SqliteDatabase* db = GetSqlDB(dbType);
            {
                // The script and its version together, or neither: a failure halfway leaves the
                // database as it was, so that the next start runs the script again.
                platform::SqliteTransaction transaction(*db);
                // Each entry runs as a script of its own, so a statement cannot be spread over two
                // entries.
                for (const auto& line : *lines) {
                    if (line.find_first_not_of(" \t\r\n\f\v") == std::string::npos) continue;
                    // An exception here leaves the block without Commit and reaches Guarded, which
                    // sets the status to Failed. onFinished is then not called, so the chain ends
                    // at this script.
                    db->ExecuteScript(line);
                }
                db->SetUserVersion(destVersion);
                transaction.Commit();
            }
            QVLOG_Normal("DB version updated to " + std::to_string(destVersion), kCategory);
            // Called after the transaction's block has closed, because the next script begins its
            // own transaction on the same connection and SQLite does not nest them.
            if (onFinished) onFinished(true);
        });
    };
    if (!util) {
        run(std::nullopt);
        return;
    }
    util->ReadStreamingAssetFile(updateScriptFilePath, true, run);
}
