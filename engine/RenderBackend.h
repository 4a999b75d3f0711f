#pragma once

#include <memory>

namespace engine {

// What the frame loop tells the backend once per frame, after LateUpdate and the layout pass.
struct FrameInfo {
    int frame = 0;          // Time::frameCount() of the frame being drawn
    float time = 0;         // Time::time()
    float deltaTime = 0;
    int screenWidth = 0;
    int screenHeight = 0;
};

// Draws the scene graph. The desktop build implements it; it reads objects and widgets and
// never changes game state (it may call Screen::SetSize and queue Input events).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Render(const FrameInfo& frame) = 0;
};

// The headless default: draws nothing and counts the frames it was asked to draw.
class NullBackend : public RenderBackend {
public:
    void Render(const FrameInfo&) override { ++frames_; }
    int frames() const { return frames_; }

private:
    int frames_ = 0;
};

class Renderer {
public:
    // Installs a backend; nullptr installs a fresh NullBackend.
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    static RenderBackend& backend();
    // The render phase of the frame loop: updates interface layouts, then calls the backend.
    static void RenderFrame();
    // A fresh NullBackend and the default screen size.
    static void Reset();
};

}  // namespace engine
