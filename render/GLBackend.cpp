/*
 * Opens an SDL window with an OpenGL context, draws engine frames into it and reads them back as
 * pictures. Create makes the window, the context and then the two renderers, and the destructor
 * releases the renderers before the context and window. Render fills the back buffer, Capture
 * reads that buffer and Present swaps it to the screen, so a picture has to be taken between the
 * two. SyncScreenSize stores the drawable size that both drawing and capture use.
 */
#include "render/GLBackend.h"

#include "engine/Screen.h"
#include "render/GL.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <fstream>
#include <string>

namespace render {

bool Picture::SavePng(const std::string& path) const {
    if (empty()) return false;
    // Encoded in memory, then written and closed with every error checked: a full disk (or
    // /dev/full) fails the write, not a later reader.
    std::string png;
    auto append = [](void* into, void* data, int size) {
        static_cast<std::string*>(into)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing flushes what the stream still buffers, so a write error that shows up only then is
    // caught by the fail() below.
    out.close();
    return !out.fail();
}

std::unique_ptr<GLBackend> GLBackend::Create(const Options& o, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<GLBackend> {
        if (error) *error = why + ": " + SDL_GetError();
        return nullptr;
    };
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    // These attributes are read when the window and context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, o.msaa > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, o.msaa);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // From here on a failed step just returns: destroying b releases whatever was made so far,
    // since the destructor tests the window and context handles.
    std::unique_ptr<GLBackend> b(new GLBackend());
    b->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!b->window_) return fail("window");
    b->context_ = SDL_GL_CreateContext(b->window_);
    if (!b->context_) return fail("OpenGL 3.3 context");
    SDL_GL_MakeCurrent(b->window_, b->context_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    b->world_ = std::make_unique<WorldRenderer>();
    b->ui_ = std::make_unique<UIRenderer>();
    if (!b->world_->Create() || !b->ui_->Create()) {
        if (error) *error = "shaders did not build";
        return nullptr;
    }
    if (o.msaa > 0) glEnable(GL_MULTISAMPLE);
    b->SyncScreenSize();
    return b;
}

GLBackend::~GLBackend() {
    // GL objects go first, while their context is current.
    if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    world_.reset();
    ui_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

void GLBackend::SyncScreenSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    engine::Screen::SetSize(width_, height_);
}

void GLBackend::Render(const engine::FrameInfo& frame) {
    if (!drawing_) return;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    glViewport(0, 0, width_, height_);
    // The scissor test also limits glClear, so it is switched off for the clear to reach the whole
    // buffer.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.2f, 0.3f, 0.45f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ui_->Prepare(width_, height_);
    // Covered() is read after Prepare, and Finish runs after the scene so that the canvases land
    // on top of it.
    world_->Draw(width_, height_, frame.time, ui_->Covered());
    ui_->Finish();
    drawCalls_ = world_->drawCalls() + ui_->drawCalls();
    ++frames_;
}

void GLBackend::Present() { SDL_GL_SwapWindow(window_); }

Picture GLBackend::Capture() const {
    Picture p;
    p.width = width_;
    p.height = height_;
    p.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    // OpenGL hands back the bottom row first, so the copy flips it: with a height of 720, row 0 of
    // the picture comes from row 719.
    std::vector<unsigned char> rows(p.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(&rows[static_cast<size_t>(height_ - 1 - y) * stride], stride, &p.rgba[static_cast<size_t>(y) * stride]);
    // Every fourth byte is alpha; it is set to opaque so that what blending left in the back
    // buffer doesn't make the saved picture see-through.
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

void GLBackend::Resize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width, height);
}

void GLBackend::Show() {
    if (window_) SDL_ShowWindow(window_);
}

}  // namespace render
