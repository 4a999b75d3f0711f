#include "server/ContentPackages.h"

#include "platform/Files.h"
#include "platform/Sha256.h"
#include "platform/ZipWriter.h"

namespace server {
namespace {

bool WritePackage(const std::filesystem::path& folder, const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& entries, ContentPackages::Package& out,
                  std::string* error) {
    std::filesystem::path file = folder / name;
    std::filesystem::path temp = folder / (name + ".building");
    {
        platform::ZipWriter zip(temp);
        for (const auto& [entry, bytes] : entries)
            if (!zip.AddFile(entry, bytes)) break;
        if (!zip.Close(error)) return false;
    }
    if (!platform::Files::Move(temp, file, error)) return false;
    auto checksum = platform::Sha256::OfFile(file);
    if (!checksum) {
        if (error) *error = "cannot read " + name;
        return false;
    }
    out.name = name;
    out.checksum = *checksum;
    out.size = std::filesystem::file_size(file);
    return true;
}

}  // namespace

std::optional<ContentPackages> ContentPackages::Build(const Catalogue& catalogue, const std::filesystem::path& folder,
                                                      std::string* error) {
    if (!platform::Files::CreateFolders(folder, error)) return std::nullopt;
    ContentPackages p;
    p.folder_ = folder;
    std::vector<std::pair<std::string, std::string>> all = {{"levelstage.json", catalogue.catalogueText()}};
    for (const auto& level : catalogue.levels())
        for (const auto& stage : level.stages) {
            std::vector<std::pair<std::string, std::string>> entries;
            for (const auto& q : stage.questions) {
                entries.emplace_back(q.fileName, q.stageText);
                all.emplace_back(q.fileName, q.stageText);
            }
            Package package;
            package.stageId = stage.id;
            if (!WritePackage(folder, "questions_stage_" + std::to_string(stage.id) + ".zip", entries, package, error))
                return std::nullopt;
            p.questionPackages_.push_back(package);
        }
    if (!WritePackage(folder, kLevelDetailsName, all, p.levelDetails_, error)) return std::nullopt;
    return p;
}

const ContentPackages::Package* ContentPackages::Find(const std::string& name) const {
    if (name == levelDetails_.name) return &levelDetails_;
    for (const auto& package : questionPackages_)
        if (package.name == name) return &package;
    return nullptr;
}

}  // namespace server
