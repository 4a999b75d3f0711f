#include "server/ContentPackages.h"

#include "platform/Files.h"
#include "platform/Sha256.h"
#include "platform/ZipWriter.h"

#include <cctype>

namespace server {
namespace {

constexpr std::uint64_t kMaxTermsBytes = 1 << 20;

std::string QuestionEntry(int id) { return "question_" + std::to_string(id) + ".json"; }

// Entries ending in "/" are folders.
bool WritePackage(const std::filesystem::path& folder, const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& entries, ContentPackages::Package& out,
                  std::string* error) {
    std::filesystem::path file = folder / name;
    std::filesystem::path temp = folder / (name + ".building");
    {
        platform::ZipWriter zip(temp);
        for (const auto& [entry, bytes] : entries)
            if (!(entry.back() == '/' ? zip.AddFolder(entry) : zip.AddFile(entry, bytes))) break;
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

std::optional<ContentPackages> ContentPackages::Build(const Catalogue& catalogue, const std::filesystem::path& contentDir,
                                                      const std::filesystem::path& folder, std::string* error) {
    if (!platform::Files::CreateFolders(folder, error)) return std::nullopt;
    ContentPackages p;
    p.folder_ = folder;
    for (const auto& level : catalogue.levels())
        for (const auto& stage : level.stages) {
            std::vector<std::pair<std::string, std::string>> entries;
            for (const auto& q : stage.questions) entries.emplace_back(QuestionEntry(q.id), q.stageText);
            Package package;
            package.stageId = stage.id;
            if (!WritePackage(folder, "questions_stage_" + std::to_string(stage.id) + ".zip", entries, package, error))
                return std::nullopt;
            p.questionPackages_.push_back(package);
        }
    // The catalogue goes last: its presence on the device means the rest is there.
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& [id, stageText] : catalogue.sources()) all.emplace_back(QuestionEntry(id), stageText);
    all.emplace_back("levelstage.json", catalogue.catalogueText());
    if (!WritePackage(folder, kLevelDetailsName, all, p.levelDetails_, error)) return std::nullopt;
    p.levelDetails_.checksum = platform::Sha256::Of(catalogue.catalogueText());

    const std::filesystem::path terms = contentDir / "tncpp";
    if (platform::Files::IsFolder(terms)) {
        auto version = platform::Files::ReadText(terms / "version.txt", 64);
        if (!version) {
            if (error) *error = "cannot read tncpp/version.txt";
            return std::nullopt;
        }
        std::erase_if(*version, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        std::vector<std::pair<std::string, std::string>> entries = {{"tncpp/", ""}};
        for (const char* code : {"zh_HK", "zh_CN", "en_US", "es_MX", "th_TH"}) {
            auto text = platform::Files::ReadText(terms / (std::string(code) + ".txt"), kMaxTermsBytes);
            if (!text) {
                if (error) *error = std::string("cannot read tncpp/") + code + ".txt";
                return std::nullopt;
            }
            entries.emplace_back(std::string("tncpp/") + code + ".txt", *text);
        }
        Package package;
        package.version = *version;
        if (version->empty() || !WritePackage(folder, kTermsName, entries, package, error)) return std::nullopt;
        p.terms_ = package;
    }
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
