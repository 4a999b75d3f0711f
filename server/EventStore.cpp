#include "server/EventStore.h"

#include <chrono>

namespace server {

EventStore::EventStore(const std::filesystem::path& file) : db_(file) {
    db_.ExecuteScript(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS micro_behaviour(id INTEGER PRIMARY KEY, content_json TEXT NOT NULL, received_at INTEGER NOT NULL);");
}

void EventStore::Add(const std::vector<std::string>& records) {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::lock_guard lock(mutex_);
    platform::SqliteTransaction tx(db_);
    for (const auto& record : records)
        db_.Execute("INSERT INTO micro_behaviour(content_json, received_at) VALUES(?, ?)", {record, static_cast<std::int64_t>(now)});
    tx.Commit();
}

std::int64_t EventStore::Count() {
    std::lock_guard lock(mutex_);
    auto rows = db_.Query("SELECT COUNT(*) AS n FROM micro_behaviour");
    return rows.empty() ? 0 : rows.front().at("n").ToInt64();
}

}  // namespace server
