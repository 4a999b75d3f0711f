#pragma once

#include "engine/RenderBackend.h"
#include "render/UIRenderer.h"
#include "render/WorldRenderer.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace render {

// Pixels read back from the screen: RGBA, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    bool empty() const { return rgba.empty(); }
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    bool SavePng(const std::string& path) const;
};

// The desktop render backend: an SDL window with an OpenGL 3.3 context. Render() draws the 3-D
// scene, then every screen-space canvas; Present() shows the frame. The window's drawable
// size is the engine's screen size.
class GLBackend : public engine::RenderBackend {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        bool visible = true;
        bool resizable = true;
        bool vsync = true;
        int msaa = 0;  // samples per pixel, 0 for none
        std::string title = "Velmora";
    };

    // Initialises SDL video when needed. Empty (with the reason) when no window or GL context can be made.
    static std::unique_ptr<GLBackend> Create(const Options& options, std::string* error = nullptr);
    ~GLBackend() override;

    void Render(const engine::FrameInfo& frame) override;
    void Present();
    // The frame drawn last, read back before Present().
    Picture Capture() const;
    // Follows the window's drawable size (call after resizes).
    void SyncScreenSize();
    // A new size for the window, and showing it (a hidden window stays hidden until then).
    void Resize(int width, int height);
    void Show();

    void SetHighlight(const std::string& name, engine::Color colour) { world_->SetHighlight(name, colour); }
    // The shown labels under minPixels or cut (see UIRenderer::WordsNotFitting).
    std::string WordsNotFitting(float minPixels) { return ui_->WordsNotFitting(minPixels); }
    void SetCullBackFaces(bool on) { world_->SetCullBackFaces(on); }
    // Frames are drawn only while drawing is on (screenshot runs draw just the frames they keep).
    void SetDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    SDL_Window* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int frames() const { return frames_; }
    int lastDrawCalls() const { return drawCalls_; }

private:
    GLBackend() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<UIRenderer> ui_;
    int width_ = 0, height_ = 0;
    int frames_ = 0, drawCalls_ = 0;
    bool drawing_ = true;
};

// Hands the engine's frames to a window that outlives the engine's backend slot (the engine
// replaces its backend on every reset; the window stays).
class GLBackendRef : public engine::RenderBackend {
public:
    explicit GLBackendRef(GLBackend* target) : target_(target) {}
    void Render(const engine::FrameInfo& frame) override { target_->Render(frame); }

private:
    GLBackend* target_;
};

}  // namespace render
