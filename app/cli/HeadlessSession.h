#pragma once

#include <filesystem>
#include <string>

// One headless play in this process: a fresh engine, an in-memory preference store, the
// game's start values, and a writable data folder of its own that is removed afterwards.
class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    const std::filesystem::path& dataFolder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path previousPersistent_;
};
