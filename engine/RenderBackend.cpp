/*
 * Owns the one installed backend and runs the render phase on it. The pointer starts as a
 * NullBackend and a null argument is replaced by another, so backend() can dereference it
 * unchecked.
 */
#include "engine/RenderBackend.h"

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UIGeometry.h"

namespace engine {
namespace {
std::unique_ptr<RenderBackend>& current() {
    static std::unique_ptr<RenderBackend> b = std::make_unique<NullBackend>();
    return b;
}
}  // namespace

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // The assignment destroys the previous backend, so references obtained from backend() end
    // here.
    current() = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

RenderBackend& Renderer::backend() { return *current(); }

void Renderer::RenderFrame() {
    // Layouts come first, so the backend reads widgets already placed for this frame.
    UI::UpdateLayouts();
    FrameInfo info;
    info.frame = Time::frameCount();
    info.time = Time::time();
    info.deltaTime = Time::deltaTime();
    info.screenWidth = Screen::width();
    info.screenHeight = Screen::height();
    current()->Render(info);
}

void Renderer::Reset() {
    current() = std::make_unique<NullBackend>();
    Screen::Reset();
}

namespace detail {
void RenderFrame() { Renderer::RenderFrame(); }
}  // namespace detail

}  // namespace engine
