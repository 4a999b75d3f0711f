#include "server/ContentPackages.h"

#include "platform/Files.h"
#include "platform/Sha256.h"
#include "platform/ZipWriter.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace server {
namespace {

constexpr std::uint64_t kMaxTermsBytes = 1 << 20;
constexpr std::uint64_t kMaxManifestBytes = 1 << 20;
// Part of every build's key: raise it when the packages' layout or the zip writer's output changes.
constexpr const char* kBuildFormat = "velmora-packages 1";
constexpr const char* kManifestName = "packages.json";

std::string QuestionEntry(int id) { return "question_" + std::to_string(id) + ".json"; }

// A package to write: its entries in order (names ending in "/" are folders).
struct Planned {
    ContentPackages::Package package;
    std::vector<std::pair<std::string, std::string>> entries;
};

// What a build is made of, as one SHA-256: the format, then every package's name and entries.
std::string BuildKey(const std::vector<Planned>& plan) {
    platform::Sha256 key;
    auto add = [&key](const std::string& bytes) {
        key.Add(std::to_string(bytes.size()) + ":");
        key.Add(bytes);
    };
    add(kBuildFormat);
    for (const auto& p : plan) {
        add(p.package.name);
        for (const auto& [entry, bytes] : p.entries) {
            add(entry);
            add(bytes);
        }
    }
    return key.HexDigest();
}

bool WritePackage(const std::filesystem::path& folder, Planned& p, std::string* error) {
    const std::filesystem::path file = folder / p.package.name;
    {
        platform::ZipWriter zip(file);
        for (const auto& [entry, bytes] : p.entries)
            if (!(entry.back() == '/' ? zip.AddFolder(entry) : zip.AddFile(entry, bytes))) break;
        if (!zip.Close(error)) return false;
    }
    auto checksum = platform::Sha256::OfFile(file);
    if (!checksum) {
        if (error) *error = "cannot read " + p.package.name;
        return false;
    }
    p.package.checksum = *checksum;
    p.package.size = std::filesystem::file_size(file);
    return true;
}

// The checksums and sizes of a finished build, from its manifest; false when the folder holds no
// finished build of this plan (no manifest, another plan, a file missing or of another size).
bool ReadBuild(const std::filesystem::path& build, std::vector<Planned>& plan) {
    auto text = platform::Files::ReadText(build / kManifestName, kMaxManifestBytes);
    if (!text) return false;
    auto manifest = nlohmann::json::parse(*text, nullptr, false);
    if (!manifest.is_array() || manifest.size() != plan.size()) return false;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const auto& row = manifest[i];
        if (!row.is_object() || row.value("name", "") != plan[i].package.name) return false;
        const std::string checksum = row.value("checksum", "");
        const std::uint64_t size = row.value("size", std::uint64_t{0});
        std::error_code ec;
        if (checksum.size() != 64 || std::filesystem::file_size(build / plan[i].package.name, ec) != size || ec) return false;
        plan[i].package.checksum = checksum;
        plan[i].package.size = size;
    }
    return true;
}

// Writes every package into a fresh folder beside the builds, then its manifest, then gives the
// folder the build's name: a build folder is only ever seen whole. When another process has
// given that name first, its build (the same bytes) is the one used.
bool WriteBuild(const std::filesystem::path& folder, const std::filesystem::path& build, std::vector<Planned>& plan,
                std::string* error) {
    std::string pattern = (folder / ".building-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a folder in " + folder.string();
        return false;
    }
    const std::filesystem::path temp = pattern;
    // mkdtemp makes it for this user alone; a build folder is read like any other.
    using std::filesystem::perms;
    std::error_code permsError;
    std::filesystem::permissions(
        temp, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, permsError);
    auto discard = [&temp] {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
        return false;
    };
    nlohmann::json manifest = nlohmann::json::array();
    for (auto& p : plan) {
        if (!WritePackage(temp, p, error)) return discard();
        manifest.push_back({{"name", p.package.name}, {"checksum", p.package.checksum}, {"size", p.package.size}});
    }
    if (!platform::Files::WriteAtomic(temp / kManifestName, manifest.dump(1), error)) return discard();
    std::error_code ec;
    std::filesystem::rename(temp, build, ec);
    if (!ec) return true;
    // Taken meanwhile by a process with the same content.
    discard();
    if (ReadBuild(build, plan)) return true;
    if (error) *error = "cannot move the packages to " + build.string() + ": " + ec.message();
    return false;
}

// Folders of builds that were never finished (a process ended while writing) and are old
// enough that no process can still be writing them.
void RemoveUnfinishedBuilds(const std::filesystem::path& folder) {
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().filename().string().rfind(".building-", 0) != 0) continue;
        std::error_code timeError;
        if (entry.last_write_time(timeError) < old && !timeError) std::filesystem::remove_all(entry.path(), timeError);
    }
}

}  // namespace

std::optional<ContentPackages> ContentPackages::Build(const Catalogue& catalogue, const std::filesystem::path& contentDir,
                                                      const std::filesystem::path& folder, std::string* error) {
    if (!platform::Files::CreateFolders(folder, error)) return std::nullopt;
    std::vector<Planned> plan;
    for (const auto& level : catalogue.levels())
        for (const auto& stage : level.stages) {
            Planned p;
            p.package.name = "questions_stage_" + std::to_string(stage.id) + ".zip";
            p.package.stageId = stage.id;
            for (const auto& q : stage.questions) p.entries.emplace_back(QuestionEntry(q.id), q.stageText);
            plan.push_back(std::move(p));
        }
    // The catalogue goes last: its presence on the device means the rest is there.
    Planned details;
    details.package.name = kLevelDetailsName;
    for (const auto& [id, stageText] : catalogue.sources()) details.entries.emplace_back(QuestionEntry(id), stageText);
    details.entries.emplace_back("levelstage.json", catalogue.catalogueText());
    plan.push_back(std::move(details));
    const std::size_t detailsAt = plan.size() - 1;

    const std::filesystem::path terms = contentDir / "tncpp";
    if (platform::Files::IsFolder(terms)) {
        auto version = platform::Files::ReadText(terms / "version.txt", 64);
        if (!version) {
            if (error) *error = "cannot read tncpp/version.txt";
            return std::nullopt;
        }
        std::erase_if(*version, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        if (version->empty()) {
            if (error) *error = "tncpp/version.txt is empty";
            return std::nullopt;
        }
        Planned p;
        p.package.name = kTermsName;
        p.package.version = *version;
        p.entries = {{"tncpp/", ""}};
        for (const char* code : {"zh_HK", "zh_CN", "en_US", "es_MX", "th_TH"}) {
            auto text = platform::Files::ReadText(terms / (std::string(code) + ".txt"), kMaxTermsBytes);
            if (!text) {
                if (error) *error = std::string("cannot read tncpp/") + code + ".txt";
                return std::nullopt;
            }
            p.entries.emplace_back(std::string("tncpp/") + code + ".txt", *text);
        }
        plan.push_back(std::move(p));
    }

    // The packages are written once per content: a start with the same content serves the build
    // it finds, and a process serves its own build even when another one writes a newer beside it.
    const std::filesystem::path build = folder / ("build-" + BuildKey(plan).substr(0, 32));
    if (!ReadBuild(build, plan)) {
        RemoveUnfinishedBuilds(folder);
        std::error_code ec;
        if (platform::Files::Exists(build)) std::filesystem::remove_all(build, ec);  // a damaged build
        if (!WriteBuild(folder, build, plan, error)) return std::nullopt;
    }

    ContentPackages p;
    p.folder_ = build;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (i == detailsAt)
            p.levelDetails_ = plan[i].package;
        else if (plan[i].package.name == kTermsName)
            p.terms_ = plan[i].package;
        else
            p.questionPackages_.push_back(plan[i].package);
    }
    p.levelDetails_.checksum = platform::Sha256::Of(catalogue.catalogueText());
    return p;
}

const ContentPackages::Package* ContentPackages::Find(const std::string& name) const {
    if (name == levelDetails_.name) return &levelDetails_;
    if (terms_ && name == terms_->name) return &*terms_;
    for (const auto& package : questionPackages_)
        if (package.name == name) return &package;
    return nullptr;
}

}  // namespace server
