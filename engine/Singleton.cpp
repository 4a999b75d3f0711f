/*
 * Collects reset functions, one for each singleton type that has remembered an instance, and runs
 * them in registration order.
 */
#include "engine/Singleton.h"

#include <vector>

namespace engine::detail {
namespace {
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> r;
    return r;
}
}  // namespace
void RegisterSingletonReset(void (*reset)()) { resets().push_back(reset); }
void ResetSingletons() {
    for (auto r : resets()) r();
}
}  // namespace engine::detail
