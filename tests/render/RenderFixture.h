#pragma once

#include "engine/Engine.h"
#include "engine/RenderBackend.h"
#include "render/GLBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// Hands the frames of each test to one hidden window that lives as long as the test program
// (the engine drops its backend on every reset; GL drivers keep state that outlives a context).
class SharedWindowBackend : public engine::RenderBackend {
public:
    explicit SharedWindowBackend(render::GLBackend* target) : target_(target) {}
    void Render(const engine::FrameInfo& frame) override { target_->Render(frame); }

private:
    render::GLBackend* target_;
};

// Each test gets an empty world and a 640 x 360 window drawn by SDL's offscreen driver unless
// the environment picks another one.
class RenderTest : public ::testing::Test {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

protected:
    static render::GLBackend* Window(std::string* error) {
        static std::string failure;
        static render::GLBackend* window = [] {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            render::GLBackend::Options o;
            o.width = kWidth;
            o.height = kHeight;
            o.visible = false;
            o.vsync = false;
            o.resizable = false;
            return render::GLBackend::Create(o, &failure).release();
        }();
        *error = failure;
        return window;
    }

    void SetUp() override {
        engine::Engine::Reset();
        std::string error;
        backend_ = Window(&error);
        if (!backend_) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
        backend_->SyncScreenSize();
        engine::Renderer::SetBackend(std::make_unique<SharedWindowBackend>(backend_));
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Runs one frame and reads it back.
    render::Picture Shot() {
        engine::Engine::Frame();
        return backend_->Capture();
    }

    render::GLBackend* backend_ = nullptr;
};

// Pixel helpers; y counts from the top of the picture.
struct Rgb {
    int r, g, b;
};
inline Rgb PixelAt(const render::Picture& p, int x, int y) {
    const unsigned char* c = p.at(x, y);
    return {c[0], c[1], c[2]};
}
inline bool Near(Rgb a, Rgb b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
inline std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }
