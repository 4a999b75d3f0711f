#pragma once

#include "engine/Math.h"
#include "engine/UIGeometry.h"
#include "render/GL.h"
#include "render/ScreenBox.h"
#include "render/ShaderProgram.h"

#include <optional>
#include <vector>

namespace render {

// Batched 2-D drawing in screen pixels (origin bottom left): textured quads, glyphs from an
// alpha atlas, and anti-aliased rounded boxes computed per pixel. What is asked for between
// Begin() and End() is listed and drawn at End(), in the order asked, in batches that break on
// texture, way of filling and clip only. A software rasteriser pays for every pixel filled, so
// the list leaves out what cannot show: the parts of plain boxes and quads that a later opaque
// box or quad hides, and the empty middle of an outlined box. The picture is the same.
class Painter2D {
public:
    enum class Fill { Texture = 0, Alpha = 1, RoundBox = 2 };

    Painter2D() = default;
    Painter2D(const Painter2D&) = delete;
    Painter2D& operator=(const Painter2D&) = delete;
    ~Painter2D();

    bool Create();
    void Begin(int width, int height);
    void End();

    // Clip rectangle in pixels; empty means none.
    void SetClip(std::optional<engine::Rect> clip);

    void Quad(const engine::Rect& r, engine::Color c, GLuint texture, engine::Vector2 uv0 = {0, 0},
              engine::Vector2 uv1 = {1, 1}, Fill fill = Fill::Texture);
    // A filled (border 0) or outlined rounded box; radius in pixels.
    void RoundBox(const engine::Rect& r, engine::Color c, float radius, float border = 0);
    // A convex or fan-shaped polygon in one colour (triangle fan from the first point).
    void Fan(const std::vector<engine::Vector2>& points, engine::Color c);
    void Triangle(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Color col);
    // A triangle that samples a texture (used for radial fills of images).
    void TexturedTriangle(const engine::Vector2 p[3], const engine::Vector2 uv[3], engine::Color c, GLuint texture,
                          Fill fill = Fill::Texture);

    // Triangles (three points each) that sample what lies under them in rectangle r: a texture
    // stretched over r, or the rounded box of r (radius, border in pixels).
    void MappedTriangles(const std::vector<engine::Vector2>& points, const engine::Rect& r, engine::Color c,
                         GLuint texture, Fill fill, float radius = 0, float border = 0);

    // Rectangles of the screen that what is listed since Begin() paints opaque (the larger
    // ones only): nothing drawn there before End() can show.
    std::vector<ScreenBox> Covered() const;
    // Leaving out what cannot show (on by default; off draws every piece whole, as asked).
    void SetLeaveOutHidden(bool on) { leaveOut_ = on; }

    GLuint whiteTexture() const { return white_; }
    int drawCalls() const { return drawCalls_; }
    // The area of the triangles the last End() drew, in pixels (clips not counted).
    double filledArea() const { return filled_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
        float hx, hy, radius, border;
    };
    using Box = ScreenBox;
    // The programs: a plain colour (the white texture), a texture, glyphs, rounded boxes.
    enum { kFlat, kTexture, kAlpha, kRoundBox, kPrograms };
    // One thing asked for: a rectangle (part `area` of a rectangle `whole` whose vertex
    // attributes run linearly from `lo` at its lower left to `hi` at its upper right), or
    // triangles (`count` vertices of tris_ from `first`, within `area`).
    struct Piece {
        int program = kFlat;
        GLuint texture = 0;
        int clip = -1;  // in clips_
        bool rect = false;
        Box area, whole;
        Vertex lo{}, hi{};
        size_t first = 0, count = 0;
    };
    struct Cover {
        Box box;
        size_t piece;  // what paints it
    };
    int programFor(GLuint& texture, Fill fill) const;
    Piece& add(GLuint texture, Fill fill);
    void addRect(GLuint texture, Fill fill, const Box& whole, const Vertex& lo, const Vertex& hi, const Box& part);
    void addCover(Box solid);
    void emit(const Piece& p, const Box& part);
    void emitTriangles(const Piece& p);
    void state(const Piece& p);
    void flush();

    ShaderProgram programs_[kPrograms];
    GLuint vao_ = 0, vbo_ = 0, white_ = 0;
    GLint uProj_[kPrograms] = {-1, -1, -1, -1}, uTex_[kPrograms] = {-1, -1, -1, -1};
    std::vector<Piece> pieces_;
    std::vector<Vertex> tris_;
    std::vector<engine::Rect> clips_;
    std::vector<Cover> covers_;
    int clip_ = -1;
    // The batch being filled at End().
    std::vector<Vertex> verts_;
    int batchProgram_ = kFlat, batchClip_ = -1;
    GLuint batchTexture_ = 0;
    int width_ = 1, height_ = 1;
    int drawCalls_ = 0;
    double filled_ = 0;
    bool leaveOut_ = true;
};

}  // namespace render
