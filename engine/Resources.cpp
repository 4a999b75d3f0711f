/*
 * Turns resource paths into files under the resources folder and keeps a separate table of
 * template objects by path. The text, byte and audio loaders go through Find, which takes an exact
 * file name or one without its extension; Load looks only in the template table and never touches
 * the disk.
 */
#include "engine/Resources.h"

#include "engine/Application.h"
#include "engine/CappedFile.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace engine {
namespace fs = std::filesystem;

namespace {
struct Registry {
    // Weak handles: the table does not keep a template alive, and Load returns null once its
    // object is destroyed.
    std::map<std::string, Ref<GameObject>> templates;
    int unloadRequests = 0;
};
Registry& registry() {
    static Registry r;
    return r;
}

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::optional<fs::path> relativeSafe(const std::string& path) {
    if (path.empty()) return std::nullopt;
    fs::path rel(path);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    // Compares whole path parts, so a name like a..b passes, while a/../b is refused even though
    // it would stay inside the folder.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return rel;
}

}  // namespace

std::optional<fs::path> Resources::Find(const std::string& path) {
    auto rel = relativeSafe(path);
    if (!rel) return std::nullopt;
    fs::path full = Application::resourcesPath() / *rel;
    if (isRegularFile(full)) return full;

    fs::path dir = full.parent_path();
    std::string stem = full.filename().string();
    // A path that ends in a slash has no file name to match.
    if (stem.empty()) return std::nullopt;
    std::error_code ec;
    std::vector<fs::path> matches;
    // The error_code forms do not throw, so a missing folder simply ends the search with no
    // matches.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.has_extension() && p.stem().string() == stem && isRegularFile(p)) matches.push_back(p);
    }
    if (matches.empty()) return std::nullopt;
    // Directory order is unspecified; sorting makes the choice repeatable. With click.wav and
    // click.ogg present, click gives click.ogg.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::optional<std::string> Resources::LoadText(const std::string& path, std::size_t maxBytes) {
    auto p = Find(path);
    if (!p) return std::nullopt;
    CappedFileText read = ReadCappedFile(*p, maxBytes);
    // A file that is too large or cannot be read gives the same empty result as a missing one.
    if (!read) return std::nullopt;
    return std::move(read.text);
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& path, std::size_t maxBytes) {
    auto text = LoadText(path, maxBytes);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

std::optional<AudioClip> Resources::LoadAudioClip(const std::string& path) {
    auto p = Find(path);
    if (!p) return std::nullopt;
    // Only the name and path are filled in; the file's contents are not read here.
    AudioClip clip;
    clip.name = p->stem().string();
    clip.path = *p;
    return clip;
}

void Resources::RegisterTemplate(const std::string& path, GameObject* original) {
    if (!original) {
        registry().templates.erase(path);
        return;
    }
    registry().templates[path] = Ref<GameObject>(original);
}

void Resources::UnregisterTemplate(const std::string& path) { registry().templates.erase(path); }

GameObject* Resources::Load(const std::string& path) {
    auto it = registry().templates.find(path);
    return it == registry().templates.end() ? nullptr : it->second.get();
}

void Resources::ClearTemplates() { registry().templates.clear(); }

// Nothing is released; the request is only counted, until Reset sets the count back to zero.
void Resources::UnloadUnusedAssets() { ++registry().unloadRequests; }
int Resources::unloadRequests() { return registry().unloadRequests; }

void Resources::Reset() { registry() = Registry{}; }

}  // namespace engine
