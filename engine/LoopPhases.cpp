// Module state that Engine::Reset clears between runs. The other loop phases live in
// Physics.cpp (PhysicsStep), Input.cpp (DispatchInput) and RenderBackend.cpp (RenderFrame).
#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/RenderBackend.h"
#include "engine/Resources.h"

namespace engine::detail {
void ResetModules() {
    Physics::Reset();
    Input::Reset();
    Resources::Reset();
    Random::Reset();
    Renderer::Reset();
    Audio::Reset();
    Application::ResetFocus();
}
}  // namespace engine::detail
