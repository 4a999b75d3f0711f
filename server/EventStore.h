#pragma once

#include "server/StoreDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace server {

// The micro-behaviour records the game uploads in batches, kept as received (one JSON text a
// row): in a SQLite file of their own, or beside the accounts in a shared PostgreSQL store.
class EventStore {
public:
    explicit EventStore(std::shared_ptr<StoreDatabase> db);
    static const StoreSchema& Schema();
    // Stores a batch in one transaction.
    void Add(const std::vector<std::string>& records);
    std::int64_t Count();

private:
    std::shared_ptr<StoreDatabase> db_;
};

}  // namespace server
