#pragma once

#include "server/Catalogue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The zip packages the game downloads when its checksums differ, built from the content folder
// into a folder of the server's data, in the same form as the packaged copies: the level
// details ("level_details.zip": "question_<id>.json" for every question, then
// "levelstage.json"; its checksum is that of the catalogue text, as the packaged record has
// it), one package per stage with its questions, and the terms ("tncpp.zip", when the
// content has a "tncpp" folder). The same content always gives the same bytes.
//
// Each build has a folder of its own, named by a hash of everything it holds ("build-<hash>"
// under the given folder, with a manifest of the checksums): a start whose content has not
// changed writes nothing, and a process keeps serving its build when another process with
// other content writes a new one beside it.
class ContentPackages {
public:
    struct Package {
        std::string name;      // file name, also the last part of its address
        std::string checksum;  // SHA-256 of the file
        std::uint64_t size = 0;
        int stageId = 0;      // the stage of a question package
        std::string version;  // the terms version of the terms package
    };
    static constexpr const char* kLevelDetailsName = "level_details.zip";
    static constexpr const char* kTermsName = "tncpp.zip";

    static std::optional<ContentPackages> Build(const Catalogue& catalogue, const std::filesystem::path& contentDir,
                                                const std::filesystem::path& folder, std::string* error);

    const Package& levelDetails() const { return levelDetails_; }
    const std::vector<Package>& questionPackages() const { return questionPackages_; }
    const std::optional<Package>& terms() const { return terms_; }
    // A package by file name, or null: no other file of the folder is ever served.
    const Package* Find(const std::string& name) const;
    std::filesystem::path PathOf(const Package& package) const { return folder_ / package.name; }

private:
    std::filesystem::path folder_;
    Package levelDetails_;
    std::vector<Package> questionPackages_;
    std::optional<Package> terms_;
};

}  // namespace server
