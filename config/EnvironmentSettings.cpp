/*
 * Turns the JSON environments file into an EnvironmentSettings, all or nothing: a missing member,
 * a wrong type or an unknown enumeration name throws inside Load, which logs the problem and
 * returns the built-in local set instead. Load reads the size-capped text, parses it and fills the
 * sets through ReadSet. Both outcomes pass through Rewritten, which applies the address
 * replacement shared by the whole process. RewriteLocalAddresses changes only that stored pair, so
 * settings already loaded keep their addresses until Load runs again.
 */
#include "config/EnvironmentSettings.h"

#include "engine/Application.h"
#include "engine/Debug.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include "engine/CappedFile.h"
#include "engine/JsonText.h"

namespace {
using Json = nlohmann::ordered_json;

// A problem with the file's content, named by where it is.
struct FileProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The returned reference points into the parsed document, which has to outlive every use of it.
const Json& Member(const Json& object, const std::string& key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) throw FileProblem("missing \"" + key + "\" in " + where);
    return object.at(key);
}

std::string Text(const Json& object, const std::string& key, const std::string& where) {
    const Json& v = Member(object, key, where);
    if (!v.is_string()) throw FileProblem("\"" + key + "\" in " + where + " is not a text");
    return v.get<std::string>();
}

// The file holds a member's name, not its number: for "GameMode", the text "LearningCenter" gives
// 2. The match is exact, so "zuda" is refused. enumName has to name the same enumeration as E,
// because the compiler cannot check that pairing.
template <class E>
E Enumeration(const Json& object, const std::string& key, const std::string& enumName, const std::string& where) {
    std::string member = Text(object, key, where);
    auto value = GameConfigEnum::GetMemberValue(enumName, member);
    if (!value) throw FileProblem("\"" + key + "\" in " + where + " is \"" + member + "\", no member of " + enumName);
    return static_cast<E>(*value);
}

GameConfigSet ReadSet(const Json& environments, const std::string& role) {
    const std::string where = "environments." + role;
    const Json& set = Member(environments, role, "environments");
    if (!set.is_object()) throw FileProblem(where + " is not an object");
    // The first four arguments are all strings, so a swapped pair would still compile; keep them
    // in the constructor's order.
    return GameConfigSet(Text(set, "gameConfigSetName", where), Text(set, "baseURL", where),
                         Text(set, "socketURL", where), Text(set, "plLogURL", where),
                         Enumeration<GameConfigEnum::AnalyticsType>(set, "analyticsType", "AnalyticsType", where),
                         Enumeration<GameConfigEnum::AndroidAppPlatform>(set, "androidAppPlatform",
                                                                         "AndroidAppPlatform", where),
                         Enumeration<GameConfigEnum::GameMode>(set, "gameMode", "GameMode", where));
}
// The lock covers both strings, so a load never combines a new `from` with an old `to`.
struct Rewrite {
    std::mutex lock;
    std::string from, to;
};
Rewrite& LocalRewrite() {
    static Rewrite rewrite;
    return rewrite;
}

// The address with `from` replaced when it names exactly that origin (alone or before a path).
void RewriteAddress(std::string& address, const std::string& from, const std::string& to) {
    if (from.empty() || address.compare(0, from.size(), from) != 0) return;
    if (address.size() > from.size() && address[from.size()] != '/') return;  // another port that starts alike
    address = to + address.substr(from.size());
}

EnvironmentSettings Rewritten(EnvironmentSettings s) {
    Rewrite& rewrite = LocalRewrite();
    std::lock_guard<std::mutex> hold(rewrite.lock);
    for (std::string* address : {&s.local.baseURL, &s.local.plLogURL, &s.levelEditorURL})
        RewriteAddress(*address, rewrite.from, rewrite.to);
    return s;
}
}  // namespace

void EnvironmentSettings::RewriteLocalAddresses(const std::string& from, const std::string& to) {
    Rewrite& rewrite = LocalRewrite();
    std::lock_guard<std::mutex> hold(rewrite.lock);
    rewrite.from = from;
    rewrite.to = to;
}

std::filesystem::path EnvironmentSettings::DefaultFile() {
    return engine::Application::resourcesPath() / "Config" / "environments.json";
}

// loadedFromFile stays false here, which is how GameConfigSetManager knows to offer the local set
// alone.
EnvironmentSettings EnvironmentSettings::BuiltInLocal() {
    // The reference server on this machine: what the game can always reach when the file is unusable.
    EnvironmentSettings s;
    s.local = GameConfigSet("Local", "http://127.0.0.1:8765", "http://127.0.0.1:8766/socket.io/",
                            "http://127.0.0.1:8765", GameConfigEnum::AnalyticsType::None,
                            GameConfigEnum::AndroidAppPlatform::GooglePlay, GameConfigEnum::GameMode::ZUDA);
    s.levelEditorURL = "http://127.0.0.1:8765";
    return s;
}

EnvironmentSettings EnvironmentSettings::Load(const std::filesystem::path& file) {
    try {
        // 1 shifted by 20 is 1,048,576 bytes; a larger file is refused and leads to the fallback.
        constexpr std::size_t kMaxFileBytes = 1u << 20;
        engine::CappedFileText text = engine::ReadCappedFile(file, kMaxFileBytes);
        if (!text) {
            const std::string why = engine::DescribeCappedFileError(text.error, kMaxFileBytes);
            const bool opened = text.error == engine::CappedFileError::TooLarge;
            throw FileProblem(opened ? "the file is " + why : "the file cannot be opened (" + why + ")");
        }
        Json doc = engine::ParseJsonText<Json>(text.text);
        // Tested before is_object so that the log tells broken syntax from valid JSON of another
        // shape, such as a list.
        if (doc.is_discarded()) throw FileProblem("the file is not valid JSON");
        if (!doc.is_object()) throw FileProblem("the file does not hold a JSON object");

        const Json& environments = Member(doc, "environments", "the file");
        // Filled as a local value: if the last member fails, the sets already read are dropped
        // with it, and file values never mix with built-in ones.
        EnvironmentSettings s;
        s.development = ReadSet(environments, "development");
        s.staging = ReadSet(environments, "staging");
        s.production = ReadSet(environments, "production");
        s.local = ReadSet(environments, "local");
        s.levelEditorURL = Text(doc, "levelEditorURL", "the file");
        s.aboutUsUrl_EN = Text(doc, "aboutUsUrl_EN", "the file");
        s.aboutUsUrl_ZH = Text(doc, "aboutUsUrl_ZH", "the file");
        s.developerAuthorization = Text(doc, "developerAuthorization", "the file");
        s.loadedFromFile = true;
        return Rewritten(std::move(s));
    } catch (const std::exception& e) {
        EnvironmentSettings fallback = BuiltInLocal();
        engine::Debug::LogError("[EnvironmentSettings] Cannot use the environments file " + file.string() + ": " +
                                e.what() + ". Falling back to the Local set (API " + fallback.local.baseURL +
                                ", socket " + fallback.local.socketURL + ").");
        return Rewritten(std::move(fallback));
    }
}
