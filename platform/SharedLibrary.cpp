/*
 * Opens a library with dlopen and looks up its functions, keeping the first failure as text for
 * the caller and leaving the handle open for good.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(const char* soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        why_ = std::string(soname) + " cannot be loaded: " + (e ? e : "unknown error");
    }
}

void* SharedLibrary::Find(const char* name) {
    if (!handle_) return nullptr;
    void* fn = dlsym(handle_, name);
    if (!fn && why_.empty()) why_ = std::string("the library has no function ") + name;
    return fn;
}

}  // namespace platform
