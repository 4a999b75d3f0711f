// The painter leaves out what later opaque boxes hide and the middle of outlines, and the
// picture stays the same.
#include "RenderFixture.h"

#include "render/Painter2D.h"

#include <algorithm>
#include <functional>

namespace {

using engine::Color;
using engine::Rect;

struct Drawn {
    render::Picture picture;
    double filled = 0;
    std::vector<render::ScreenBox> covered;
};

Drawn Paint(render::GLBackend& window, render::Painter2D& painter, bool leaveOut,
            const std::function<void(render::Painter2D&)>& draw) {
    glViewport(0, 0, window.width(), window.height());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    painter.SetLeaveOutHidden(leaveOut);
    painter.Begin(window.width(), window.height());
    draw(painter);
    Drawn d;
    d.covered = painter.Covered();
    painter.End();
    d.filled = painter.filledArea();
    d.picture = window.Capture();
    return d;
}

int MostApart(const render::Picture& a, const render::Picture& b, int* differing) {
    int most = 0;
    *differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.rgba[i + c] - b.rgba[i + c]));
        if (d) ++*differing;
        most = std::max(most, d);
    }
    return most;
}

}  // namespace

TEST_F(RenderTest, PainterLeavesOutWhatLaterOpaqueBoxesHideAndThePictureStaysTheSame) {
    render::Painter2D painter;
    ASSERT_TRUE(painter.Create());
    const GLuint white = painter.whiteTexture();
    // A panel in a panel (each filled, then outlined), things under them, and things over them
    // that must still show: a translucent box, a triangle, a picture quad. A box clipped to a
    // strip hides only inside the strip; a translucent box hides nothing.
    auto scene = [&](render::Painter2D& p) {
        p.RoundBox({20, 20, 300, 200}, Color(0.9f, 0.3f, 0.2f, 1), 12);
        p.Quad({40, 40, 120, 60}, Color(0.2f, 0.8f, 0.2f, 1), white);
        p.Triangle({60, 150}, {200, 150}, {120, 210}, Color(0.2f, 0.2f, 0.9f, 1));
        p.RoundBox({380, 40, 200, 200}, Color(0.3f, 0.9f, 0.9f, 1), 30);
        p.RoundBox({10, 10, 600, 330}, Color(1, 1, 1, 1), 24);                // hides all of the above but its rim
        p.RoundBox({10, 10, 600, 330}, Color(0.2f, 0.3f, 0.5f, 1), 24, 4);    // its outline
        p.RoundBox({30, 30, 560, 290}, Color(0.95f, 0.95f, 0.8f, 1), 18);
        p.RoundBox({30, 30, 560, 290}, Color(0.5f, 0.4f, 0.2f, 1), 18, 3);
        p.RoundBox({100, 100, 200, 100}, Color(0.1f, 0.6f, 0.3f, 0.5f), 10);  // translucent: hides nothing
        p.Quad({120, 120, 40, 40}, Color(1, 0, 0, 1), white);
        p.RoundBox({330, 60, 220, 220}, Color(0.8f, 0.5f, 0.9f, 1), 0);
        p.SetClip(Rect{330, 60, 220, 60});
        p.RoundBox({300, 40, 280, 260}, Color(0.1f, 0.1f, 0.1f, 1), 6);       // hides only the strip
        p.SetClip(std::nullopt);
        p.Triangle({400, 200}, {500, 200}, {450, 260}, Color(0.9f, 0.9f, 0.1f, 1));
        p.Quad({420, 150, 60, 30}, Color(0.2f, 0.4f, 1, 0.7f), white);
    };
    const Drawn whole = Paint(*backend_, painter, false, scene);
    const Drawn leftOut = Paint(*backend_, painter, true, scene);
    int differing = 0;
    const int most = MostApart(whole.picture, leftOut.picture, &differing);
    // Cut boxes may round an edge's shade the other way.
    EXPECT_LE(most, 1);
    EXPECT_LE(differing, whole.picture.width * whole.picture.height / 500);
    // The outer panel and everything under it are mostly not filled.
    EXPECT_LT(leftOut.filled, whole.filled * 0.6) << leftOut.filled << " of " << whole.filled;
    // Covers: opaque boxes' insides within their rounded corners, the clipped box's strip; never
    // the translucent box.
    auto covers = [&](float x0, float y0, float x1, float y1) {
        return std::any_of(leftOut.covered.begin(), leftOut.covered.end(), [&](const render::ScreenBox& c) {
            return c.x0 == x0 && c.y0 == y0 && c.x1 == x1 && c.y1 == y1;
        });
    };
    EXPECT_TRUE(covers(34.25f, 34.25f, 585.75f, 315.75f)) << "the outer panel, 24 px in";
    EXPECT_TRUE(covers(48.25f, 48.25f, 571.75f, 301.75f)) << "the inner panel, 18 px in";
    EXPECT_FALSE(covers(110.25f, 110.25f, 289.75f, 189.75f)) << "the translucent box";
    const bool strip = std::any_of(leftOut.covered.begin(), leftOut.covered.end(),
                                   [](const render::ScreenBox& c) { return c.y0 >= 59 && c.y1 <= 121 && c.x0 >= 329; });
    EXPECT_TRUE(strip) << "the clipped box covers its strip only";
}

TEST_F(RenderTest, AnOutlineFillsOnlyItsFrame) {
    render::Painter2D painter;
    ASSERT_TRUE(painter.Create());
    auto outline = [](render::Painter2D& p) { p.RoundBox({50, 50, 400, 250}, Color(0.9f, 0.9f, 0.2f, 1), 20, 5); };
    const Drawn whole = Paint(*backend_, painter, false, outline);
    const Drawn frame = Paint(*backend_, painter, true, outline);
    int differing = 0;
    EXPECT_LE(MostApart(whole.picture, frame.picture, &differing), 1);
    EXPECT_LE(differing, 4);
    EXPECT_LT(frame.filled, whole.filled * 0.3);
    EXPECT_TRUE(frame.covered.empty()) << "an outline covers nothing";
    // The middle keeps what was under it; the frame is drawn.
    EXPECT_TRUE(Near(PixelAt(frame.picture, 250, kHeight - 175), {26, 51, 77}, 2)) << PixelAt(frame.picture, 250, kHeight - 175);
    EXPECT_TRUE(Near(PixelAt(frame.picture, 250, kHeight - 52), {230, 230, 51}, 12)) << PixelAt(frame.picture, 250, kHeight - 52);
}
