// Default phases until the physics, input and render modules provide theirs.
#include "engine/Engine.h"

namespace engine::detail {
void PhysicsStep() {}
void DispatchInput() {}
void RenderFrame() {}
void ResetModules() {}
}  // namespace engine::detail
