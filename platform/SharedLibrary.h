#pragma once

#include <string>

namespace platform {

// A system library opened while the process runs (dlopen) rather than at its start, so a process
// that never needs it loads neither it nor the libraries it brings. Kept open for the process.
class SharedLibrary {
public:
    // Opens the library by its soname; when it cannot be opened, ok() is false and why() says so.
    explicit SharedLibrary(const char* soname);
    bool ok() const { return handle_ != nullptr; }
    const std::string& why() const { return why_; }

    // Fills `fn` with the library's function of that name; false (and why() set) when it has none.
    template <class Fn>
    bool Bind(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(Find(name));
        return fn != nullptr;
    }

private:
    void* Find(const char* name);
    void* handle_ = nullptr;
    std::string why_;
};

// The functions of a library bound once for the process, on the first call (under the lock of a
// function-local static), and never unbound. `bind(lib, api, why)` binds them (and may set the
// library up), false when one is missing or the set-up failed. Null when the library cannot be
// used, with the reason in `why`.
template <class Api, class BindAll>
const Api* LoadOnce(const char* soname, BindAll bind, std::string* why) {
    struct Loaded {
        Api api;
        std::string why;
        bool ok = false;
    };
    static const Loaded* loaded = [&] {
        auto* l = new Loaded;
        static SharedLibrary lib(soname);
        l->ok = lib.ok() && bind(lib, l->api, l->why);
        if (!l->ok && l->why.empty()) l->why = lib.why();
        return l;
    }();
    if (!loaded->ok) {
        if (why) *why = loaded->why;
        return nullptr;
    }
    return &loaded->api;
}

}  // namespace platform
