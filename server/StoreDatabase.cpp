/*
 * Brings a store's tables up to date and picks the database an address names. Migrate does its
 * locking, version check, steps and version update through hooks that each database supplies, all
 * within one Transact call.
 */
#include "server/StoreDatabase.h"

#include "server/PostgresStoreDatabase.h"
#include "server/SqliteStoreDatabase.h"

#include <stdexcept>

namespace server {

void StoreDatabase::Migrate(const StoreSchema& schema, std::optional<int> upTo) {
    // An `upTo` beyond the newest version is cut down to it.
    const int target = upTo ? std::min(*upTo, schema.newest()) : schema.newest();
    const bool postgres = dialect() == Dialect::Postgres;
    Transact([&](StoreSession& s) {
        LockForMigration(s);
        int version = VersionOf(s, schema.name);
        // Tables from a newer server are refused before any step runs.
        if (version > schema.newest())
            throw std::runtime_error("the " + schema.name + " tables are of version " + std::to_string(version) +
                                     ", newer than this server knows (" + std::to_string(schema.newest()) + ")");
        if (version >= target) return;
        // Version v's steps lie at index v - 1: going from version 2 to 4 runs indexes 2 and 3.
        for (int v = version + 1; v <= target; ++v)
            for (const auto& step : schema.versions[static_cast<std::size_t>(v - 1)]) s.Execute(RenderStep(step, postgres));
        SetVersion(s, schema.name, target);
    });
}

int StoreDatabase::SchemaVersion(const StoreSchema& schema) {
    return Run([&](StoreSession& s) { return VersionOf(s, schema.name); });
}

std::unique_ptr<StoreDatabase> OpenStore(const std::string& address, std::size_t connections) {
    // Only the first colon splits, so "sqlite:C:/data.db" keeps "C:/data.db" as its path. Without
    // a colon the rest is empty, which SQLite refuses below but PostgreSQL accepts as an empty
    // connection string.
    auto colon = address.find(':');
    std::string kind = address.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : address.substr(colon + 1);
    if (kind == "sqlite" && !rest.empty()) return std::make_unique<SqliteStoreDatabase>(rest);
    if (kind == "postgres" || kind == "postgresql") {
        // "postgres://…" and "postgresql://…" are libpq URIs as they are.
        if (rest.rfind("//", 0) == 0) rest = address;
        return std::make_unique<PostgresStoreDatabase>(rest, connections);
    }
    throw std::runtime_error("a store is named sqlite:PATH or postgres:CONNINFO");
}

}  // namespace server
