/*
 * Answers permission checks from a process-wide table of refusals; a permission nobody refused is
 * granted. Refusals come from Refuse calls and from an optional setting file, kept in separate
 * maps so that rereading the file leaves the former alone. Each check goes through RefusalOf,
 * which takes the lock, rereads the file and looks in both maps. Request records the permission,
 * asks the same way and runs the matching callback before it returns.
 */
#include "platform/Permissions.h"

#include "engine/CappedFile.h"
#include "engine/Debug.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

// One instance serves the whole process. The mutex is not recursive, so code holding it must not
// call a function that locks again.
struct State {
    std::mutex lock;
    std::map<AndroidPermission, Permissions::Refusal> refused;     // from the command line or code
    std::map<AndroidPermission, Permissions::Refusal> fromFile;    // from the file, read at each check
    std::optional<std::filesystem::path> file;
    int openSettings = 0;
    std::vector<AndroidPermission> requested;
};

State& state() {
    // Built at first use, which the language makes thread-safe for a local static.
    static State s;
    return s;
}

// A setting file is a few lines; one larger than this is not read.
constexpr std::size_t kMaxSettingFileBytes = 64 * 1024;

// On failure the caller's text is left as it was.
bool ReadFile(const std::filesystem::path& path, std::string& text) {
    engine::CappedFileText read = engine::ReadCappedFile(path, kMaxSettingFileBytes);
    if (!read) return false;
    text = std::move(read.text);
    return true;
}

// Reads the file again; a file that has become unreadable keeps the refusals last read.
void RefreshFromFile(State& s) {
    if (!s.file) return;
    std::string text, error;
    std::vector<std::pair<AndroidPermission, Permissions::Refusal>> refusals;
    if (!ReadFile(*s.file, text)) {
        engine::Debug::LogWarning("[Permissions] the setting file " + s.file->string() +
                                  " cannot be read; keeping the refusals read before");
        return;
    }
    // Parses into a local list first, so a file with one bad line changes nothing in the shared
    // state.
    if (!Permissions::ParseSetting(text, refusals, error)) {
        engine::Debug::LogWarning("[Permissions] the setting file " + s.file->string() + ": " + error +
                                  "; keeping the refusals read before");
        return;
    }
    // The map is replaced as a whole, so deleting a line from the file grants that permission
    // again at the next check.
    s.fromFile.clear();
    // When a permission is listed twice, the later line wins.
    for (auto [p, how] : refusals) s.fromFile[p] = how;
}

// Reads the file while holding the lock, so checks from several threads wait for one another. A
// refusal made in code wins over the file's: with Refuse in the first map and NeverAskAgain in the
// second, the result is Refuse.
std::optional<Permissions::Refusal> RefusalOf(AndroidPermission p) {
    State& s = state();
    std::lock_guard guard(s.lock);
    RefreshFromFile(s);
    if (auto it = s.refused.find(p); it != s.refused.end()) return it->second;
    if (auto it = s.fromFile.find(p); it != s.fromFile.end()) return it->second;
    return std::nullopt;
}

// Text of nothing but blanks gives an empty string; without that check the npos position would
// make substr throw.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

}  // namespace

// The position in this list is the numeric value of the enum, since the two conversions below cast
// between them. The order must therefore stay in step with AndroidPermission.
const std::vector<std::string>& AndroidPermissionNames() {
    static const std::vector<std::string> names{
        "ACCESS_COARSE_LOCATION", "ACCESS_FINE_LOCATION", "ADD_VOICEMAIL",   "BODY_SENSORS",  "CALL_PHONE",
        "CAMERA",                 "GET_ACCOUNTS",         "PROCESS_OUTGOING_CALLS", "READ_CALENDAR", "READ_CALL_LOG",
        "READ_CONTACTS",          "READ_EXTERNAL_STORAGE", "READ_PHONE_STATE", "READ_SMS",     "RECEIVE_MMS",
        "RECEIVE_SMS",            "RECEIVE_WAP_PUSH",     "RECORD_AUDIO",    "SEND_SMS",      "USE_SIP",
        "WRITE_CALENDAR",         "WRITE_CALL_LOG",       "WRITE_CONTACTS",  "WRITE_EXTERNAL_STORAGE"};
    return names;
}

std::string AndroidPermissionName(AndroidPermission permission) {
    const auto& names = AndroidPermissionNames();
    size_t i = static_cast<size_t>(permission);
    // A value beyond the list still gets a printable name: the names fill 0 to 23, so 24 gives
    // "permission 24".
    return i < names.size() ? names[i] : "permission " + std::to_string(static_cast<int>(permission));
}

// The match is exact and case-sensitive: "camera" finds nothing.
std::optional<AndroidPermission> AndroidPermissionFromName(const std::string& name) {
    const auto& names = AndroidPermissionNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<AndroidPermission>(i);
    return std::nullopt;
}

// Takes one permission per line and ignores text after '#': "CAMERA refuse # note" adds CAMERA
// with Refuse. It stops at the first bad line, with the earlier ones already in refusals, so
// callers must use the list only on true.
bool Permissions::ParseSetting(const std::string& text, std::vector<std::pair<AndroidPermission, Refusal>>& refusals,
                               std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    refusals.clear();
    while (std::getline(lines, line)) {
        // Counts blank and comment lines too, so the number in an error matches the line in an
        // editor.
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string name, how, extra;
        words >> name >> how;
        // A third word makes the line invalid: clearing how sends it to the error branch below.
        if (words >> extra) how.clear();
        auto permission = AndroidPermissionFromName(name);
        if (!permission) {
            error = "line " + std::to_string(number) + ": \"" + name + "\" is no permission name";
            return false;
        }
        if (how == "refuse") refusals.emplace_back(*permission, Refusal::Refuse);
        else if (how == "never-ask-again") refusals.emplace_back(*permission, Refusal::NeverAskAgain);
        else {
            error = "line " + std::to_string(number) + ": give \"" + name + " refuse\" or \"" + name +
                    " never-ask-again\"";
            return false;
        }
    }
    return true;
}

bool Permissions::IsGranted(AndroidPermission permission) { return !RefusalOf(permission).has_value(); }

// Rereads the setting file like IsGranted, so two calls in a row can differ if the file was edited
// in between.
Permissions::Answer Permissions::AnswerFor(AndroidPermission permission) {
    auto refusal = RefusalOf(permission);
    if (!refusal) return Answer::Allowed;
    return *refusal == Refusal::NeverAskAgain ? Answer::RefusedNeverAskAgain : Answer::Refused;
}

// The callback runs on the calling thread before this returns, and an empty one is skipped.
void Permissions::Request(AndroidPermission permission, const std::function<void()>& onAllowed,
                          const std::function<void()>& onRefused, const std::function<void()>& onRefusedNeverAskAgain) {
    {
        // This inner block releases the lock before AnswerFor takes it again, which would
        // otherwise deadlock. The callbacks run unlocked too, so they may call back into
        // Permissions.
        State& s = state();
        std::lock_guard guard(s.lock);
        s.requested.push_back(permission);
    }
    switch (AnswerFor(permission)) {
        case Answer::Allowed:
            if (onAllowed) onAllowed();
            break;
        case Answer::Refused:
            if (onRefused) onRefused();
            break;
        case Answer::RefusedNeverAskAgain:
            if (onRefusedNeverAskAgain) onRefusedNeverAskAgain();
            break;
    }
}

// Opens nothing and so returns false; it counts the call for openSettingsRequests and logs where
// the refusals come from.
bool Permissions::OpenAppSettings() {
    State& s = state();
    std::lock_guard guard(s.lock);
    ++s.openSettings;
    engine::Debug::Log(s.file ? "[Permissions] this desktop has no settings page for the app; the permissions are "
                                "set in " + s.file->string() + ", read again when the game checks them"
                              : std::string("[Permissions] this desktop has no settings page for the app; the "
                                            "permissions were refused on the command line"));
    return false;
}

int Permissions::openSettingsRequests() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.openSettings;
}

void Permissions::Refuse(AndroidPermission permission, Refusal how) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.refused[permission] = how;
}

// Lifts only a refusal made through Refuse. One listed in the setting file stays in force.
void Permissions::Grant(AndroidPermission permission) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.refused.erase(permission);
}

// Reads and parses before touching the shared state, so a failure leaves the earlier file and its
// refusals in use.
bool Permissions::UseSettingFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    std::vector<std::pair<AndroidPermission, Refusal>> refusals;
    if (!ReadFile(file, text)) {
        error = file.string() + " cannot be read";
        return false;
    }
    if (!ParseSetting(text, refusals, error)) {
        error = file.string() + ", " + error;
        return false;
    }
    State& s = state();
    std::lock_guard guard(s.lock);
    s.file = file;
    s.fromFile.clear();
    for (auto [p, how] : refusals) s.fromFile[p] = how;
    return true;
}

const std::optional<std::filesystem::path>& Permissions::settingFile() { return state().file; }

// Forgets the setting file as well as its refusals; otherwise the next check would read them back
// in.
void Permissions::Reset() {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.refused.clear();
    s.fromFile.clear();
    s.file.reset();
    s.openSettings = 0;
    s.requested.clear();
}

// Returns a copy made under the lock, in order of request and with repeats kept.
std::vector<AndroidPermission> Permissions::requested() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.requested;
}

}  // namespace platform
