#pragma once

#include "platform/SqliteDatabase.h"
#include "storage/DBEnum.h"
#include "telemetry/LogableClass.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Column values in the order they are to be written (an empty list stands for no map).
template <class V>
using SqlClauseList = std::vector<std::pair<std::string, V>>;

// The two local databases, "coding.db" (the game's) and "PLLog.db" (the event log's): at every
// start each working copy in the writable data folder is made from the packaged one when it is
// missing, or brought up to the latest schema by the packaged update scripts, one script per
// version, each script and its version stored in one transaction.
//
// A working copy that SQLite finds damaged or not a database is kept aside under a dated name
// ("coding.db.corrupt-20261224-223501"), the error is logged, and the packaged copy is used.
//
// Everything runs on the main thread; copies and script reads are tasks of GameUtil, and each
// step goes on from the callback of the one before.
class DBCommonManager : public Quorvane::LogableClass {
public:
    using DBType = DBEnum::DBType;
    using DBStatus = DBEnum::DBStatus;
    using OnFinished = std::function<void(bool isSuccess)>;

    // Sets the status to NotReady and prepares both databases; any error sets it to Failed.
    static void InitDB();
    // The event-log database, then the game database; then Ready.
    static void PrepareAllDB();
    static void PrepareDB(DBType dbType, std::function<void()> onFinished);
    static DBStatus GetCurrentDBStatus();

    // The shared connection on the working copy, opened at first use; null for an unknown type.
    static platform::SqliteDatabase* GetSqlDB(DBType dbType);
    // Closes the shared connections (they are opened again at the next use).
    static void CloseConnections();
    static bool IsDBExistInLocal(DBType dbType);

    static void CheckUpdateDB(DBType dbType, OnFinished onFinished);
    static int GetDBVersion(DBType dbType);
    static void SetDBVersion(DBType dbType, int version);
    static void SetToDBLatestVersion(DBType dbType);
    static void StartUpdateVersion(DBType dbType, std::vector<std::string> updateSqlList, int fromVersion, int toVersion,
                                   OnFinished onFinished);
    static void UpdateSQLFile(DBType dbType, const std::string& updateScriptFilePath, int destVersion,
                              OnFinished onFinished);

    // Names and places: "coding.db" / "PLLog.db"; the writable data folder, the packaged
    // content folder, and the packaged "LocalDBUpdateSql/<file name>" folder.
    static std::string GetDBFileName(DBType dbType);
    static std::string GetDBPersistentPath(DBType dbType);
    static std::string GetDBStreamingAssetsPath(DBType dbType);
    static std::string GetDBUpdateSqlFolderPath(DBType dbType);
    static const std::map<DBType, std::vector<std::string>>& UpdateSQLFileNameListDict();

    // Statement text; every list may be empty. Strings are SQL string literals.
    static std::string ConstructSimpleSelectAllStatement(const std::string& tableName,
                                                         const SqlClauseList<std::string>& stringWhereClauseDict,
                                                         const SqlClauseList<int>& intWhereClauseDict,
                                                         const SqlClauseList<int64_t>& longWhereClauseDict);
    static std::string ConstructSimpleInsertStatement(const std::string& tableName,
                                                      const SqlClauseList<std::string>& stringInsertClauseDict,
                                                      const SqlClauseList<int>& intInsertClauseDict,
                                                      const SqlClauseList<int64_t>& longInsertClauseDict);
    static std::string ConstructSimpleUpdateStatement(const std::string& tableName,
                                                      const SqlClauseList<std::string>& stringUpdateClauseDict,
                                                      const SqlClauseList<int>& intUpdateClauseDict,
                                                      const SqlClauseList<int64_t>& longUpdateClauseDict,
                                                      const SqlClauseList<std::string>& stringWhereClauseDict,
                                                      const SqlClauseList<int>& intWhereClauseDict,
                                                      const SqlClauseList<int64_t>& longWhereClauseDict);
    // In single quotes, every inner single quote doubled.
    static std::string QuoteSqlString(const std::string& value);

private:
    // Runs a step; an exception it throws is logged and fails the preparation.
    static void Guarded(const std::function<void()>& step);
    static void Fail(const std::string& message);
    // Keeps a damaged working copy aside; true when the copy is gone from its place.
    static bool SetAsideIfDamaged(DBType dbType);
};
