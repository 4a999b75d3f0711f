#pragma once

#include <string>
#include <vector>

namespace platform {

// The functions on the current thread's call stack, innermost first, as demangled signatures
// ("void StageMapManager::Start()"). Frames whose function has no name in the program's symbol
// table are left out. `skip` frames above the caller of Functions are dropped, at most `max` kept.
class CallStack {
public:
    static std::vector<std::string> Functions(int skip, int max);
};

}  // namespace platform
