#pragma once

#include "platform/SqliteValue.h"
#include "server/StoreSchema.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace server {

// A value bound to a statement or read from a row (null, a whole number or a text), and one row
// by column name; the same kinds whichever database holds the store.
using StoreValue = platform::SqliteValue;
using StoreRow = platform::SqliteRow;

// The statements of one transaction. SQL is written once for every database: "?" marks a bound
// value (the PostgreSQL store numbers them), and only syntax both databases share is used.
class StoreSession {
public:
    virtual ~StoreSession() = default;
    virtual std::vector<StoreRow> Query(const std::string& sql, const std::vector<StoreValue>& params = {}) = 0;
    // Returns the number of rows the statement changed.
    virtual int Execute(const std::string& sql, const std::vector<StoreValue>& params = {}) = 0;
};

// Where the server keeps its data: one SQLite file in the process (the embedded default), or a
// PostgreSQL database shared by every server process. Every failure throws std::runtime_error.
class StoreDatabase {
public:
    enum class Dialect { Sqlite, Postgres };

    // Transaction: the work's statements commit together (or not at all). Statements: each
    // statement stands on its own (a read, or a write of one row that may be made twice), with
    // no transaction around them: a round trip less for each on a database server.
    enum class Scope { Transaction, Statements };

    virtual ~StoreDatabase() = default;
    virtual Dialect dialect() const = 0;
    // Runs the work: committed when it returns, rolled back (in Transaction scope) when it
    // throws. Work may be run again when the database was lost before its commit was asked
    // for, so it must do nothing outside the session that cannot be done twice.
    virtual void Transact(const std::function<void(StoreSession&)>& work, Scope scope = Scope::Transaction) = 0;

    template <typename Work>
    auto Run(Work&& work, Scope scope = Scope::Transaction) -> decltype(work(std::declval<StoreSession&>())) {
        using Result = decltype(work(std::declval<StoreSession&>()));
        if constexpr (std::is_void_v<Result>) {
            Transact([&](StoreSession& s) { work(s); }, scope);
        } else {
            std::optional<Result> result;
            Transact([&](StoreSession& s) { result = work(s); }, scope);
            return std::move(*result);
        }
    }

    // Brings the schema to its newest version (or to `upTo`), in one transaction; processes that
    // start together over one database migrate one after the other.
    void Migrate(const StoreSchema& schema, std::optional<int> upTo = std::nullopt);
    int SchemaVersion(const StoreSchema& schema);

protected:
    // Called inside the migration's transaction.
    virtual void LockForMigration(StoreSession& session) = 0;
    virtual int VersionOf(StoreSession& session, const std::string& schema) = 0;
    virtual void SetVersion(StoreSession& session, const std::string& schema, int version) = 0;
};

// Opens the store an address names: "sqlite:PATH" or "postgres:CONNINFO" (a libpq connection
// string or URI). Throws std::runtime_error with the reason when it cannot.
std::unique_ptr<StoreDatabase> OpenStore(const std::string& address, std::size_t connections = 16);

}  // namespace server
