#pragma once

#include "platform/SqliteDatabase.h"
#include "server/StoreDatabase.h"

#include <filesystem>
#include <mutex>

namespace server {

// The store in one SQLite file (write-ahead log, foreign keys on), for one process: its
// transactions run one at a time. The schema version is the file's user version.
class SqliteStoreDatabase : public StoreDatabase {
public:
    explicit SqliteStoreDatabase(const std::filesystem::path& file);
    Dialect dialect() const override { return Dialect::Sqlite; }
    void Transact(const std::function<void(StoreSession&)>& work, Scope scope) override;

protected:
    void LockForMigration(StoreSession&) override {}
    int VersionOf(StoreSession& session, const std::string& schema) override;
    void SetVersion(StoreSession& session, const std::string& schema, int version) override;

private:
    std::mutex mutex_;
    platform::SqliteDatabase db_;
};

}  // namespace server
