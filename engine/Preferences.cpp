/*
 * Keeps typed settings in memory and mirrors them to one JSON file. All calls share the single
 * store: Open fills it through load, the setters change the map and mark it dirty, and Save, Close
 * or the next Open hand a dirty store to write. Nothing reaches the disk between those calls, so a
 * change is kept only once one of them has run.
 */
#include "engine/Preferences.h"

#include "engine/CappedFile.h"
#include "engine/Debug.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <variant>
#include "engine/JsonText.h"

namespace engine {
namespace {
using Value = std::variant<std::string, int, float>;
struct Store {
    std::filesystem::path file;
    std::map<std::string, Value> values;
    bool dirty = false;
    std::string failure;  // why the last write failed; "" after one that worked
    bool told = false;    // the failure was reported (once for each opened file)
};

// Kept outside Store, so the reset in Close does not drop the listener.
std::function<void(const std::string&)>& failureListener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

// A write that failed: reported once, and not tried again each frame but at the next change.
void failed(Store& s, const std::string& why) {
    s.failure = why;
    // The store counts as clean although the file is behind; the next change marks it dirty again,
    // and write then saves the whole map, these values included.
    s.dirty = false;
    if (s.told) return;
    // Set before the listener runs, so a write that fails inside the listener does not call it
    // again.
    s.told = true;
    Debug::LogWarning("[Preferences] " + why);
    if (failureListener()) failureListener()(why);
}
Store& store() {
    static Store s;
    return s;
}

// A file edited by hand may hold numbers outside the stored kinds: they are clamped to the
// nearest value the kind holds (a float beyond the float range once read as infinity, which is
// then written as null and lost).
int readInt(const nlohmann::json& v) {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // Tested first because a value above the int64 range would turn negative if read as signed and
    // clamp to the wrong end; 3000000000 comes out here as 2147483647.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(hi) ? hi : static_cast<int>(u);
    }
    auto i = v.get<std::int64_t>();
    return i < lo ? lo : i > hi ? hi : static_cast<int>(i);
}
float readFloat(const nlohmann::json& v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v.get<double>(), -kMax, kMax));
}

void load(Store& s) {
    s.values.clear();
    std::error_code ec;
    if (s.file.empty() || !std::filesystem::exists(s.file, ec)) return;
    CappedFileText text = ReadCappedFile(s.file, Preferences::kMaxFileBytes);
    if (!text) {
        Debug::LogWarning("[Preferences] The preferences file " + s.file.filename().string() + " " +
                          DescribeCappedFileError(text.error, Preferences::kMaxFileBytes) +
                          "; starting with empty preferences.");
        return;
    }
    nlohmann::json doc = ParseJsonText<nlohmann::json>(text.text);
    if (doc.is_discarded() || !doc.is_object()) {
        Debug::LogWarning("[Preferences] The preferences file " + s.file.filename().string() +
                          " is corrupt or truncated; starting with empty preferences.");
        return;
    }
    for (auto& [key, v] : doc.items()) {
        // Entries of another shape are passed over, as are unknown tags below; write saves only
        // the map, so the next write drops them from the file.
        if (!v.is_object() || !v.contains("t") || !v.contains("v")) continue;
        const auto& t = v["t"];
        const auto& val = v["v"];
        if (t == "s" && val.is_string()) s.values[key] = val.get<std::string>();
        else if (t == "i" && val.is_number_integer()) s.values[key] = readInt(val);
        else if (t == "f" && val.is_number()) s.values[key] = readFloat(val);
    }
}

void write(Store& s) {
    if (s.file.empty()) {
        s.dirty = false;
        return;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, v] : s.values) {
        // The tag keeps an int 3 and a float 3 apart, so each comes back as the kind that was
        // stored.
        if (auto* str = std::get_if<std::string>(&v)) doc[key] = {{"t", "s"}, {"v", *str}};
        else if (auto* i = std::get_if<int>(&v)) doc[key] = {{"t", "i"}, {"v", *i}};
        else doc[key] = {{"t", "f"}, {"v", std::get<float>(v)}};
    }
    std::error_code ec;
    std::filesystem::create_directories(s.file.parent_path(), ec);
    auto tmp = s.file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // By default dump throws on a string that is not valid UTF-8; the replace handler writes a
        // substitute character instead.
        out << doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Closing flushes the buffer, so the test below also sees a late failure such as a full
        // disk.
        out.close();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            failed(s, "Settings cannot be saved: " + tmp.parent_path().string() + " cannot be written.");
            return;
        }
    }
    std::filesystem::rename(tmp, s.file, ec);
    if (ec) {
        // Taken before the remove below, which overwrites ec.
        const std::string why = ec.message();
        std::filesystem::remove(tmp, ec);
        failed(s, "Settings cannot be saved: " + s.file.string() + " cannot be replaced (" + why + ").");
        return;
    }
    s.dirty = false;
    s.failure.clear();
}

void set(const std::string& key, Value v) {
    auto& s = store();
    auto it = s.values.find(key);
    // Variants of different kinds are unequal, so int 1 stored over float 1 replaces it and marks
    // the store dirty, while an identical value causes no write.
    if (it != s.values.end() && it->second == v) return;
    s.values[key] = std::move(v);
    s.dirty = true;
}
}  // namespace

void Preferences::Open(const std::filesystem::path& file) {
    auto& s = store();
    // Must come before the path changes: pending changes belong to the old file, and load clears
    // the map.
    if (s.dirty) write(s);
    s.file = file;
    s.dirty = false;
    s.failure.clear();
    s.told = false;
    load(s);
}

const std::string& Preferences::WriteFailure() { return store().failure; }

void Preferences::SetWriteFailureListener(std::function<void(const std::string&)> listener) {
    failureListener() = std::move(listener);
}

void Preferences::Close() {
    auto& s = store();
    if (s.dirty) write(s);
    s = Store{};
}

const std::filesystem::path& Preferences::File() { return store().file; }

void Preferences::SetString(const std::string& key, const std::string& value) { set(key, value); }
void Preferences::SetInt(const std::string& key, int value) { set(key, value); }
void Preferences::SetFloat(const std::string& key, float value) { set(key, value); }

std::string Preferences::GetString(const std::string& key, const std::string& def) {
    auto& v = store().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    // A value of another kind gives the default; nothing is converted, here or in GetInt and
    // GetFloat.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}
int Preferences::GetInt(const std::string& key, int def) {
    auto& v = store().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}
float Preferences::GetFloat(const std::string& key, float def) {
    auto& v = store().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return def;
}
bool Preferences::HasKey(const std::string& key) { return store().values.count(key) != 0; }
void Preferences::DeleteKey(const std::string& key) {
    if (store().values.erase(key)) store().dirty = true;
}
void Preferences::DeleteAll() {
    auto& s = store();
    if (!s.values.empty()) s.dirty = true;
    s.values.clear();
    // With a file open even an empty store is marked, so that Save also replaces a file that load
    // could not use.
    if (!s.file.empty()) s.dirty = true;
}
void Preferences::Save() {
    auto& s = store();
    if (s.dirty) write(s);
}
bool Preferences::IsDirty() { return store().dirty; }

}  // namespace engine
