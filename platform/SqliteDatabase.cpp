/*
 * Wraps one SQLite connection, turning result codes into exceptions and result rows into values.
 * Query does the central work of preparing, checking, binding and stepping a statement; Execute,
 * the version and integrity calls and the transaction calls go through it, while ExecuteScript
 * hands its text straight to SQLite. SqliteTransaction begins on construction and ends with either
 * its Commit or a rollback in its destructor. It holds a reference, so the database must outlive
 * it.
 */
#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

namespace platform {

bool SqliteException::isCorruption() const {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    int primary = code_ & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

namespace {
// Frees a prepared statement when the scope ends, however it ends.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt); }
};

SqliteValue ColumnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: return SqliteValue(static_cast<int64_t>(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT: return SqliteValue(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            // The byte count is asked for after the text, so it measures the UTF-8 form. Passing
            // it keeps zero bytes inside the text.
            return SqliteValue(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            // SQLite gives a null pointer for a blob of length zero, hence the fallback.
            return SqliteValue::Blob(std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
        }
        default: return SqliteValue();
    }
}
}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, Mode mode) : path_(file) {
    // NOMUTEX turns off SQLite's lock on the connection, so two threads must not use this object
    // at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case Mode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
        case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
        case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    }
    int rc = sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle. Its message must be read before the close,
        // and the close must happen here, because the destructor doesn't run when a constructor
        // throws.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteException("cannot open database " + file.filename().string() + ": " + message, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A locked database is retried for up to 2000 ms before a call fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

void SqliteDatabase::Fail(const std::string& what, int code) const {
    // sqlite3_errmsg describes the latest call on the connection, so call Fail before making
    // another one.
    throw SqliteException(what + ": " + sqlite3_errmsg(db_), code);
}

std::vector<SqliteRow> SqliteDatabase::Query(const std::string& sql, const std::vector<SqliteValue>& params) {
    Statement s;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &s.stmt, &tail);
    if (rc != SQLITE_OK) Fail("cannot prepare statement", rc);
    if (!s.stmt) return {};  // only blanks or comments
    // Only blanks and semicolons may follow. A trailing comment is refused as well: "SELECT 1; --
    // note" throws at the first dash.
    for (const char* c = tail; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != ';')
            throw SqliteException("one statement at a time: text after the first statement");
    // Checked up front because SQLite treats an unbound parameter as NULL without an error.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(s.stmt))
        throw SqliteException("statement takes " + std::to_string(sqlite3_bind_parameter_count(s.stmt)) +
                              " values, " + std::to_string(params.size()) + " given");
    for (size_t i = 0; i < params.size(); ++i) {
        const SqliteValue& v = params[i];
        // SQLite numbers parameters from 1.
        int index = static_cast<int>(i) + 1;
        switch (v.type()) {
            case SqliteValue::Type::Null: rc = sqlite3_bind_null(s.stmt, index); break;
            case SqliteValue::Type::Integer: rc = sqlite3_bind_int64(s.stmt, index, v.ToInt64()); break;
            case SqliteValue::Type::Real: rc = sqlite3_bind_double(s.stmt, index, v.ToDouble()); break;
            case SqliteValue::Type::Text: {
                std::string text = v.ToString();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is
                // gone before the statement is stepped.
                rc = sqlite3_bind_text(s.stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case SqliteValue::Type::Blob: {
                std::string bytes = v.ToString();
                rc = sqlite3_bind_blob(s.stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK) Fail("cannot bind value " + std::to_string(index), rc);
    }
    std::vector<SqliteRow> rows;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        // Counted after the step: a schema changed by another connection since the statement was
        // prepared makes SQLite prepare it again there, with the new columns.
        const int columns = sqlite3_column_count(s.stmt);
        SqliteRow row;
        // Values are stored by column name, so of two columns with the same name the later one
        // wins; give them aliases to keep both.
        for (int i = 0; i < columns; ++i) row[sqlite3_column_name(s.stmt, i)] = ColumnValue(s.stmt, i);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) Fail("statement failed", rc);
    return rows;
}

int SqliteDatabase::Execute(const std::string& sql, const std::vector<SqliteValue>& params) {
    Query(sql, params);
    // The count belongs to the latest INSERT, UPDATE or DELETE on the connection; other statements
    // don't reset it.
    return sqlite3_changes(db_);
}

void SqliteDatabase::ExecuteScript(const std::string& sql) {
    char* error = nullptr;
    // Stops at the first failing statement. Those before it keep their effect unless the script
    // runs inside a transaction.
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteException("script failed: " + message, rc);
    }
}

int64_t SqliteDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteDatabase::UserVersion() {
    auto rows = Query("PRAGMA user_version;");
    return rows.empty() ? 0 : static_cast<int>(rows.front()["user_version"].ToInt64());
}

void SqliteDatabase::SetUserVersion(int version) { Execute("PRAGMA user_version = " + std::to_string(version) + ";"); }

std::string SqliteDatabase::IntegrityCheck() {
    auto rows = Query("PRAGMA integrity_check;");
    if (rows.empty()) return "no answer";
    // A damaged file can give many rows, of which the first is returned.
    return rows.front().begin()->second.ToString();
}

// IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at the
// first write.
void SqliteDatabase::Begin() { Execute("BEGIN IMMEDIATE;"); }
void SqliteDatabase::Commit() { Execute("COMMIT;"); }
void SqliteDatabase::Rollback() {
    // Some errors, such as a full disk, make SQLite roll back by itself, and a ROLLBACK without a
    // transaction would then fail.
    if (inTransaction()) Execute("ROLLBACK;");
}
bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

SqliteTransaction::~SqliteTransaction() {
    if (done_) return;
    // An exception leaving a destructor would end the program.
    try {
        db_.Rollback();
    } catch (const SqliteException&) {
        // Nothing more can be done here; SQLite rolls back on close as well.
    }
}

void SqliteTransaction::Commit() {
    db_.Commit();
    // Set only after the commit succeeded; if it throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace platform
