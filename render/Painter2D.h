#pragma once

#include "engine/Math.h"
#include "engine/UIGeometry.h"
#include "render/GL.h"
#include "render/ShaderProgram.h"

#include <optional>
#include <vector>

namespace render {

// Batched 2-D drawing in screen pixels (origin bottom left): textured quads, glyphs from an
// alpha atlas, and anti-aliased rounded boxes computed per pixel. Batches break on texture
// and clip changes only.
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

    GLuint whiteTexture() const { return white_; }
    int drawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
        float hx, hy, radius, border, mode;
    };
    void use(GLuint texture);
    void flush();
    void push(const Vertex& v) { verts_.push_back(v); }

    ShaderProgram program_;
    GLuint vao_ = 0, vbo_ = 0, white_ = 0;
    GLint uProj_ = -1, uTex_ = -1;
    GLuint texture_ = 0;
    std::optional<engine::Rect> clip_;
    std::vector<Vertex> verts_;
    int width_ = 1, height_ = 1;
    int drawCalls_ = 0;
};

}  // namespace render
