/*
 * Keeps the process-wide facts about the running program in one lazily built object that the path,
 * debug, quitting and focus accessors read or overwrite. Defaults come from build macros and the
 * environment when that object is first touched, and the setters replace them from then on.
 * Platform strings are instead asked of uname or fixed. SetFocus is the one setter that reaches
 * outside: it tells the live components in World.
 */
#include "engine/Application.h"

#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <cstdlib>
#include <sys/utsname.h>

namespace engine {
namespace {
std::filesystem::path defaultAssets(const char* sub) {
#ifdef VELMORA_SOURCE_DIR
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "assets" / sub;
#else
    return std::filesystem::path("assets") / sub;
#endif
}
// An empty variable counts as unset, so the choice falls through to the next one.
// XDG_DATA_HOME=/data gives /data/velmora; with only HOME=/home/u the result is
// /home/u/.local/share/velmora. The folder is named here, not created.
std::filesystem::path defaultPersistent() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "velmora";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/velmora";
    return std::filesystem::temp_directory_path() / "velmora";
}
struct Facts {
    std::filesystem::path resources = defaultAssets("resources");
#ifdef VELMORA_STREAMING_DIR
    std::filesystem::path streaming = VELMORA_STREAMING_DIR;  // the packaged content the build made
#else
    std::filesystem::path streaming = defaultAssets("streaming");
#endif
    std::filesystem::path persistent = defaultPersistent();
    bool debug =
#ifdef NDEBUG
        false;
#else
        true;
#endif
    bool quitting = false;
    bool focused = true;
};
Facts& facts() {
    // Built on the first call, so code in other static initialisers may use it; later changes to
    // the environment are not seen.
    static Facts f;
    return f;
}
}  // namespace

const std::filesystem::path& Application::resourcesPath() { return facts().resources; }
const std::filesystem::path& Application::streamingAssetsPath() { return facts().streaming; }
const std::filesystem::path& Application::persistentDataPath() { return facts().persistent; }
void Application::SetResourcesPath(const std::filesystem::path& p) { facts().resources = p; }
void Application::SetStreamingAssetsPath(const std::filesystem::path& p) { facts().streaming = p; }
void Application::SetPersistentDataPath(const std::filesystem::path& p) { facts().persistent = p; }

const std::string& Application::version() {
    static const std::string v =
#ifdef VELMORA_VERSION
        VELMORA_VERSION;
#else
        "0.0.0";
#endif
    return v;
}
const std::string& Application::identifier() {
    static const std::string id = "com.velmora.game";
    return id;
}
bool Application::isDebugBuild() { return facts().debug; }
void Application::SetDebugBuild(bool debug) { facts().debug = debug; }
std::string Application::platformName() { return "Linux"; }
std::string Application::deviceModel() {
    utsname u{};
    if (uname(&u) == 0) return u.machine;
    return "unknown";
}
std::string Application::deviceType() { return "Desktop"; }
std::string Application::operatingSystem() {
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return "unknown";
}
bool Application::isQuitting() { return facts().quitting; }
void Application::SetQuitting(bool q) { facts().quitting = q; }

bool Application::isFocused() { return facts().focused; }
void Application::ResetFocus() { facts().focused = true; }

void Application::SetFocus(bool focused) {
    if (facts().focused == focused) return;
    // Stored before anyone is told, so isFocused() already gives the new value inside a callback
    // and a nested SetFocus compares against it.
    facts().focused = focused;
    // Taken first: a callback may add, switch off or destroy components.
    std::vector<Ref<Component>> listeners;
    for (Component* c : World::AllComponents())
        if (c && c->isActiveAndEnabled()) listeners.emplace_back(c);
    for (auto& ref : listeners) {
        if (facts().focused != focused) return;  // changed again by a callback: that call told the rest
        Component* c = ref.get();
        // Checked again because an earlier callback may have destroyed or disabled this one since
        // the list was taken.
        if (c && c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
    }
}

}  // namespace engine
