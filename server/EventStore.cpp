/*
 * Appends uploaded records to one table through the shared database handle and counts them; the
 * constructor migrates the table first, so both methods can rely on it.
 */
#include "server/EventStore.h"

#include <chrono>

namespace server {

const StoreSchema& EventStore::Schema() {
    using Type = StoreColumn::Type;
    static const StoreSchema schema{"events",
                                    {{StoreStep::Table("micro_behaviour", {{"id", Type::Key, ""},
                                                                           {"content_json", Type::Text, "NOT NULL"},
                                                                           {"received_at", Type::Integer, "NOT NULL"}})}}};
    return schema;
}

EventStore::EventStore(std::shared_ptr<StoreDatabase> db) : db_(std::move(db)) { db_->Migrate(Schema()); }

void EventStore::Add(const std::vector<std::string>& records) {
    // Read once before the transaction, so a whole batch carries the same time, in milliseconds
    // since 1970, even if the work is run again.
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    db_->Run([&](StoreSession& s) {
        for (const auto& record : records)
            s.Execute("INSERT INTO micro_behaviour(content_json, received_at) VALUES(?, ?)", {record, static_cast<std::int64_t>(now)});
    });
}

std::int64_t EventStore::Count() {
    auto rows = db_->Run([](StoreSession& s) { return s.Query("SELECT COUNT(*) AS n FROM micro_behaviour"); });
    return rows.empty() ? 0 : rows.front().at("n").ToInt64();
}

}  // namespace server
