// The server's code opened from its module, beside the executable, the first time it is needed.
// The module leaves the engine, platform and model code to the executable, which carries all of
// it and exports it.
#include "app/embedded/ServerLink.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

// When start is set, both entry points are usable; otherwise why holds the reason, so callers test
// start alone.
struct Module {
    VelmoraServerStartFn start = nullptr;
    VelmoraServerSecretFn secret = nullptr;
    std::string why;
};

// The static local runs the lambda once, even with several threads calling, and keeps its outcome
// for the life of the process. A failed opening is therefore not tried again: later calls get the
// same reason.
const Module& Open() {
    static const Module* module = [] {
        auto* m = new Module;
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) {
            m->why = "this program's own path is unknown: " + ec.message();
            return m;
        }
        const std::filesystem::path file = self.parent_path() / VELMORA_SERVER_MODULE;
        // RTLD_NOW resolves the module's function references here, so a symbol the executable does
        // not export shows up as a load failure with a reason, not in the middle of a later call.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            m->why = "the game server's module " + file.filename().string() + " cannot be loaded: " + (e ? e : "");
            return m;
        }
        m->start = reinterpret_cast<VelmoraServerStartFn>(dlsym(handle, "velmora_server_start"));
        m->secret = reinterpret_cast<VelmoraServerSecretFn>(dlsym(handle, "velmora_server_secret"));
        if (!m->start || !m->secret) {
            // Clearing start when only secret is lacking keeps start the single test of success.
            m->start = nullptr;
            m->why = "the game server's module " + file.filename().string() + " lacks its entry points";
        }
        return m;
    }();
    return *module;
}

}  // namespace

std::unique_ptr<EmbeddedLink> EmbeddedLink::StartOrFind(const Start& start, std::string* error) {
    const Module& m = Open();
    if (!m.start) {
        if (error) *error = m.why;
        return nullptr;
    }
    // The module hands over a released pointer, and this unique_ptr becomes its owner. Its virtual
    // methods and destructor are code of the module, which is why the handle is never closed.
    return std::unique_ptr<EmbeddedLink>(m.start(&start, error));
}

std::string EmbeddedLink::NewSecret(std::string* error) {
    const Module& m = Open();
    if (!m.start) {
        if (error) *error = m.why;
        return {};
    }
    std::string out;
    m.secret(&out);
    return out;
}
