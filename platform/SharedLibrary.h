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

}  // namespace platform
