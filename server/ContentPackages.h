#pragma once

#include "server/Catalogue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The zip packages the game downloads when its checksums differ, built from the catalogue
// into a folder of the server's data: the level details ("level_details.zip": the catalogue
// and every stage definition) and one package per stage with its questions' definitions.
// The same catalogue always gives the same bytes, so checksums stay put across restarts.
class ContentPackages {
public:
    struct Package {
        std::string name;      // file name, also the last part of its address
        std::string checksum;  // SHA-256 of the file
        std::uint64_t size = 0;
        int stageId = 0;  // the stage of a question package
    };
    static constexpr const char* kLevelDetailsName = "level_details.zip";

    static std::optional<ContentPackages> Build(const Catalogue& catalogue, const std::filesystem::path& folder,
                                                std::string* error);

    const Package& levelDetails() const { return levelDetails_; }
    const std::vector<Package>& questionPackages() const { return questionPackages_; }
    // A package by file name, or null: no other file of the folder is ever served.
    const Package* Find(const std::string& name) const;
    std::filesystem::path PathOf(const Package& package) const { return folder_ / package.name; }

private:
    std::filesystem::path folder_;
    Package levelDetails_;
    std::vector<Package> questionPackages_;
};

}  // namespace server
