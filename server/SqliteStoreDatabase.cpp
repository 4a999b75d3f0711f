/*
 * Runs store work against one SQLite connection, which a mutex hands to one caller at a time.
 * Transact wraps the connection in a short-lived session and runs the work inside a transaction or
 * bare, as the scope asks.
 */
#include "server/SqliteStoreDatabase.h"

namespace server {
namespace {

class SqliteSession : public StoreSession {
public:
    explicit SqliteSession(platform::SqliteDatabase& db) : db_(db) {}
    std::vector<StoreRow> Query(const std::string& sql, const std::vector<StoreValue>& params) override {
        return db_.Query(sql, params);
    }
    int Execute(const std::string& sql, const std::vector<StoreValue>& params) override { return db_.Execute(sql, params); }

private:
    platform::SqliteDatabase& db_;
};

}  // namespace

SqliteStoreDatabase::SqliteStoreDatabase(const std::filesystem::path& file) : db_(file) {
    // SQLite keeps foreign key checks per connection, so they are switched on at every open.
    db_.ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

void SqliteStoreDatabase::Transact(const std::function<void(StoreSession&)>& work, Scope scope) {
    // The mutex is not recursive, so work must use the session it is given and never call Transact
    // on the same store.
    std::lock_guard lock(mutex_);
    SqliteSession session(db_);
    if (scope == Scope::Statements) {
        work(session);
        return;
    }
    platform::SqliteTransaction tx(db_);
    work(session);
    // Reached only when the work returns; an exception leaves before the commit.
    tx.Commit();
}

// One schema a file: its version is the file's own.
int SqliteStoreDatabase::VersionOf(StoreSession&, const std::string&) { return db_.UserVersion(); }
void SqliteStoreDatabase::SetVersion(StoreSession&, const std::string&, int version) { db_.SetUserVersion(version); }

}  // namespace server
