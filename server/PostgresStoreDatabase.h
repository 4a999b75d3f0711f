#pragma once

#include "server/StoreDatabase.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

// The store in a PostgreSQL database that several server processes share. Each process keeps a
// few connections and lends one to each transaction. When the database goes away (a restart),
// a transaction that had not asked for its commit yet is run again on a new connection for up
// to `reconnectFor`; one whose commit was under way when the connection broke fails, since it
// may have been stored.
class PostgresStoreDatabase : public StoreDatabase {
public:
    explicit PostgresStoreDatabase(std::string conninfo, std::size_t connections = 16,
                                   std::chrono::milliseconds reconnectFor = std::chrono::seconds(20));
    ~PostgresStoreDatabase() override;
    Dialect dialect() const override { return Dialect::Postgres; }
    void Transact(const std::function<void(StoreSession&)>& work, Scope scope) override;

    // "?" markers outside quoted texts numbered as PostgreSQL's "$1", "$2", …
    static std::string NumberedParameters(const std::string& sql);

    struct Link;  // one connection and the statements prepared on it

protected:
    void LockForMigration(StoreSession& session) override;
    int VersionOf(StoreSession& session, const std::string& schema) override;
    void SetVersion(StoreSession& session, const std::string& schema, int version) override;

private:
    std::unique_ptr<Link> Borrow();
    void GiveBack(std::unique_ptr<Link> link);

    std::string conninfo_;
    std::size_t capacity_;
    std::chrono::milliseconds reconnectFor_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Link>> idle_;
    std::size_t lent_ = 0;
};

}  // namespace server
