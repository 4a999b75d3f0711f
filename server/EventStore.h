#pragma once

#include "platform/SqliteDatabase.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace server {

// The micro-behaviour records the game uploads in batches, kept as received (one JSON text a
// row) in a database file of their own.
class EventStore {
public:
    explicit EventStore(const std::filesystem::path& file);
    // Stores a batch in one transaction.
    void Add(const std::vector<std::string>& records);
    std::int64_t Count();

private:
    std::mutex mutex_;
    platform::SqliteDatabase db_;
};

}  // namespace server
