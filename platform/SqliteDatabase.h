#pragma once

#include "platform/SqliteException.h"
#include "platform/SqliteValue.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace platform {

// One open SQLite database file. Every failure throws SqliteException with SQLite's message.
// Values are bound to "?" parameters in order, never pasted into the SQL text.
class SqliteDatabase {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    explicit SqliteDatabase(const std::filesystem::path& file, Mode mode = Mode::ReadWriteCreate);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Runs one statement and returns its rows (none for a statement without result).
    std::vector<SqliteRow> Query(const std::string& sql, const std::vector<SqliteValue>& params = {});
    // Runs one statement without result; returns the number of rows it changed.
    int Execute(const std::string& sql, const std::vector<SqliteValue>& params = {});
    // Runs every statement of a text, in order (no parameters).
    void ExecuteScript(const std::string& sql);

    int64_t LastInsertRowId() const;

    // The schema version kept in the file ("PRAGMA user_version").
    int UserVersion();
    void SetUserVersion(int version);

    // "ok" when the file is sound, else SQLite's first complaint.
    std::string IntegrityCheck();

    void Begin();
    void Commit();
    void Rollback();
    bool inTransaction() const;

private:
    [[noreturn]] void Fail(const std::string& what, int code) const;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
};

// A transaction that is rolled back unless committed before it goes.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.Begin(); }
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    SqliteDatabase& db_;
    bool done_ = false;
};

}  // namespace platform
