/*
 * Walks the current thread's stack with backtrace, looks up each address with dladdr and demangles
 * the symbol it finds.
 */
#include "platform/CallStack.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::vector<std::string> CallStack::Functions(int skip, int max) {
    constexpr int kMaxDepth = 64;
    void* addresses[kMaxDepth];
    // Deeper stacks are cut at 64 frames. Skipping counts raw frames, before nameless ones are
    // left out.
    const int depth = backtrace(addresses, kMaxDepth);
    std::vector<std::string> out;
    // Frame 0 is this function.
    for (int i = 1 + (skip > 0 ? skip : 0); i < depth && static_cast<int>(out.size()) < max; ++i) {
        Dl_info info{};
        if (!dladdr(addresses[i], &info) || !info.dli_sname) continue;
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                         std::free);
        // Plain C names do not demangle, so they are kept as they are.
        out.emplace_back(status == 0 && demangled ? demangled.get() : info.dli_sname);
    }
    return out;
}

}  // namespace platform
