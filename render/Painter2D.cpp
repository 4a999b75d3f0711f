/*
 * Records flat 2-D shapes in paint order and draws them together in End. Begin empties the lists,
 * SetClip and the drawing calls fill them with pieces, clips and covers, and End then drops what a
 * later opaque rectangle hides and sends the rest to GL. Neighbouring pieces with the same
 * program, texture and clip share one draw call, since state flushes the gathered vertices only
 * when one of these changes. Create must have succeeded, with a GL context current, before End is
 * called.
 */
#include "render/Painter2D.h"

#include "render/Mat4.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace render {
namespace {
// The four locations must match the attribute setup in Create. aBox is read by the rounded box
// program alone; other vertices carry zeros there.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aBox;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
out vec4 vBox;
void main() {
    vUV = aUV;
    vColor = aColor;
    vBox = aBox;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// One fragment program per way of filling, so that a pixel pays only for its own (a software
// rasteriser runs every branch of a shader for every pixel).
const char* kFragmentHead = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec4 vBox;
uniform sampler2D uTex;
out vec4 fragColor;
)";

// Program k is built from entry k, so the order must agree with the constants programFor returns.
// In the last entry d is the distance to the rounded edge in pixels, negative inside. Coverage is
// 0.5 on the edge itself and fades over one pixel; with a border of 2 it fades out again around d
// = -2.
const char* kFragmentBodies[] = {
    // Flat: a quad of the white texture.
    "void main() { fragColor = vColor; }\n",
    // Texture.
    "void main() { fragColor = texture(uTex, vUV) * vColor; }\n",
    // Alpha: glyphs.
    "void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUV).r); }\n",
    // RoundBox.
    R"(void main() {
    // vUV: pixel offset from the box centre; vBox: half size, corner radius, border width.
    vec2 q = abs(vUV) - vBox.xy + vec2(vBox.z);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vBox.z;
    float a = clamp(0.5 - d, 0.0, 1.0);
    if (vBox.w > 0.0) a *= clamp(0.5 + d + vBox.w, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)",
};
}  // namespace

Painter2D::~Painter2D() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
}

// Stops at the first program that fails to build, before any buffer or texture has been made.
bool Painter2D::Create() {
    for (int k = 0; k < kPrograms; ++k) {
        const std::string fragment = std::string(kFragmentHead) + kFragmentBodies[k];
        if (!programs_[k].Build(kVertex, fragment.c_str())) return false;
        uProj_[k] = programs_[k].uniform("uProj");
        uTex_[k] = programs_[k].uniform("uTex");
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // The buffer has to be bound before the attribute pointers are set, because each pointer
    // remembers the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, hx)));
    glBindVertexArray(0);
    // One white pixel stands in where a piece has no texture, as multiplying by white changes
    // nothing.
    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void Painter2D::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    pieces_.clear();
    tris_.clear();
    clips_.clear();
    covers_.clear();
    clip_ = -1;
}

void Painter2D::SetClip(std::optional<engine::Rect> clip) {
    // Clips are kept in a list and pieces refer to them by index, with -1 for none. Setting the
    // current clip again reuses its index, so the batch is not broken; going back to an earlier
    // one adds a new entry.
    if (!clip) {
        clip_ = -1;
        return;
    }
    if (clip_ >= 0 && clips_[static_cast<size_t>(clip_)] == *clip) return;
    clips_.push_back(*clip);
    clip_ = static_cast<int>(clips_.size()) - 1;
}

// May replace the caller's texture: a missing one, or that of a rounded box, becomes the white
// pixel. A textured fill that ends up white is then drawn by the cheaper flat program.
int Painter2D::programFor(GLuint& texture, Fill fill) const {
    if (!texture || fill == Fill::RoundBox) texture = white_;
    if (fill == Fill::RoundBox) return kRoundBox;
    if (fill == Fill::Alpha) return kAlpha;
    return texture == white_ ? kFlat : kTexture;
}

Painter2D::Piece& Painter2D::add(GLuint texture, Fill fill) {
    Piece& p = pieces_.emplace_back();
    // Has to run before the texture is stored, since it can change it.
    p.program = programFor(texture, fill);
    p.texture = texture;
    p.clip = clip_;
    return p;
}

// whole is the rectangle over which lo and hi give the corner values, part the piece of it to
// draw. Keeping both lets emit cut a shape up without shifting its texture or its rounded edge.
void Painter2D::addRect(GLuint texture, Fill fill, const Box& whole, const Vertex& lo, const Vertex& hi,
                        const Box& part) {
    if (part.empty()) return;
    Piece& p = add(texture, fill);
    p.rect = true;
    p.whole = whole;
    p.area = part;
    p.lo = lo;
    p.hi = hi;
}

// Only large opaque rectangles are worth the test of every piece before them.
constexpr float kSmallestCover = 32 * 32;

// Call it straight after adding the piece that paints the area, as the cover is tied to the last
// piece. The area is first cut to the clip, because nothing is painted outside it.
void Painter2D::addCover(Box solid) {
    if (clip_ >= 0) {
        const engine::Rect& c = clips_[static_cast<size_t>(clip_)];
        solid = {std::max(solid.x0, c.x), std::max(solid.y0, c.y), std::min(solid.x1, c.xMax()),
                 std::min(solid.y1, c.yMax())};
    }
    // A quarter pixel in from every side: a pixel on the edge is drawn as before.
    solid = {solid.x0 + 0.25f, solid.y0 + 0.25f, solid.x1 - 0.25f, solid.y1 - 0.25f};
    // The size is measured after shrinking: an unclipped 32 by 32 square is left with 31.5 * 31.5
    // = 992 pixels, below 1024, and is not kept.
    if (solid.empty() || (solid.x1 - solid.x0) * (solid.y1 - solid.y0) < kSmallestCover) return;
    covers_.push_back({solid, pieces_.size() - 1});
}

std::vector<ScreenBox> Painter2D::Covered() const {
    std::vector<ScreenBox> out;
    out.reserve(covers_.size());
    for (const Cover& c : covers_) out.push_back(c.box);
    return out;
}

void Painter2D::Quad(const engine::Rect& r, engine::Color c, GLuint texture, engine::Vector2 uv0, engine::Vector2 uv1,
                     Fill fill) {
    if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
    const Box whole{r.x, r.y, r.xMax(), r.yMax()};
    const Vertex lo{r.x, r.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0};
    const Vertex hi{r.xMax(), r.yMax(), uv1.x, uv1.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0};
    addRect(texture, fill, whole, lo, hi, whole);
    // back() is the rectangle just added. A textured one is not taken as a cover even with an
    // opaque colour, since its picture may have see-through pixels.
    if (c.a >= 1.0f && pieces_.back().program == kFlat) addCover(whole);
}

void Painter2D::RoundBox(const engine::Rect& r, engine::Color c, float radius, float border) {
    if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // A radius above half the shorter side would make the corners overlap: a 100 by 20 box asked
    // for 30 gets 10.
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    const float pad = 1.0f;  // room for the anti-aliased edge
    const Box whole{r.x - pad, r.y - pad, r.xMax() + pad, r.yMax() + pad};
    // The texture coordinates carry the offset from the box's centre in pixels, which the program
    // measures its distance from. The padded corners therefore lie beyond the half size.
    auto v = [&](float x, float y) {
        return Vertex{x, y, x - (r.x + hx), y - (r.y + hy), c.r, c.g, c.b, c.a, hx, hy, radius, border};
    };
    const Vertex lo = v(whole.x0, whole.y0), hi = v(whole.x1, whole.y1);
    // Deeper inside than this a filled box is its colour, an outline nothing (see the program:
    // the distance to the edge is at most -inset there).
    const float inset = border > 0 ? std::max(radius, border + 1.0f) : std::max(radius, 1.0f);
    // For a 100 by 60 outline with radius 8 and border 2 the inset is 8, leaving an empty middle
    // of 84 by 44 that need not be filled.
    const Box inner{r.x + inset, r.y + inset, r.xMax() - inset, r.yMax() - inset};
    if (border <= 0 || inner.empty() || !leaveOut_) {
        addRect(white_, Fill::RoundBox, whole, lo, hi, whole);
        if (border <= 0 && c.a >= 1.0f && !inner.empty()) addCover(inner);
        return;
    }
    // An outline: the frame around its empty middle.
    addRect(white_, Fill::RoundBox, whole, lo, hi, {whole.x0, whole.y0, whole.x1, inner.y0});
    // The top and bottom strips take the full width and the side strips fit between them. No pixel
    // is in two strips, so a see-through outline is not blended twice.
    addRect(white_, Fill::RoundBox, whole, lo, hi, {whole.x0, inner.y1, whole.x1, whole.y1});
    addRect(white_, Fill::RoundBox, whole, lo, hi, {whole.x0, inner.y0, inner.x0, inner.y1});
    addRect(white_, Fill::RoundBox, whole, lo, hi, {inner.x1, inner.y0, whole.x1, inner.y1});
}

void Painter2D::Triangle(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Color col) {
    // With the white texture this resolves to the flat program, so triangles can share a batch
    // with plain rectangles.
    Piece& p = add(white_, Fill::Texture);
    p.first = tris_.size();
    p.count = 3;
    for (engine::Vector2 q : {a, b, c}) tris_.push_back({q.x, q.y, 0.5f, 0.5f, col.r, col.g, col.b, col.a, 0, 0, 0, 0});
    p.area = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
}

void Painter2D::Fan(const std::vector<engine::Vector2>& p, engine::Color c) {
    if (p.size() < 3 || c.a <= 0.001f) return;
    // n points give n - 2 triangles around the first: five give (0,1,2), (0,2,3) and (0,3,4). This
    // fills the outline correctly when it is convex.
    for (size_t i = 1; i + 1 < p.size(); ++i) Triangle(p[0], p[i], p[i + 1], c);
}

void Painter2D::TexturedTriangle(const engine::Vector2 p[3], const engine::Vector2 uv[3], engine::Color c,
                                 GLuint texture, Fill fill) {
    Piece& piece = add(texture, fill);
    piece.first = tris_.size();
    piece.count = 3;
    for (int i = 0; i < 3; ++i) tris_.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, 0, 0, 0, 0});
    // The bounding box is what End compares with the covers, so it must enclose every corner.
    piece.area = {std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                  std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y})};
}

void Painter2D::MappedTriangles(const std::vector<engine::Vector2>& points, const engine::Rect& r, engine::Color c,
                                GLuint texture, Fill fill, float radius, float border) {
    if (c.a <= 0.001f || r.width <= 0 || r.height <= 0 || points.size() < 3) return;
    Piece& piece = add(texture, fill);
    piece.first = tris_.size();
    piece.area = {points[0].x, points[0].y, points[0].x, points[0].y};
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    // Takes the points three at a time and ignores one or two left over. All the triangles form a
    // single piece and are hidden together or not at all.
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        for (size_t k = i; k < i + 3; ++k) {
            engine::Vector2 p = points[k];
            Vertex v{p.x, p.y, 0, 0, c.r, c.g, c.b, c.a, 0, 0, 0, 0};
            if (fill == Fill::RoundBox) {
                v.u = p.x - (r.x + hx);
                v.v = p.y - (r.y + hy);
                v.hx = hx, v.hy = hy, v.radius = radius, v.border = border;
            } else {
                v.u = (p.x - r.x) / r.width;
                // The picture's v runs against y: a point at r.y gets 1 and one at r.yMax() gets
                // 0.
                v.v = 1.0f - (p.y - r.y) / r.height;
            }
            tris_.push_back(v);
            piece.area = {std::min(piece.area.x0, p.x), std::min(piece.area.y0, p.y), std::max(piece.area.x1, p.x),
                          std::max(piece.area.y1, p.y)};
        }
    piece.count = tris_.size() - piece.first;
}

namespace {
// An attribute that runs linearly from a at x0 to b at x1, at x (exactly a and b at the ends).
float along(float a, float b, float x0, float x1, float x) {
    // Returning the ends exactly avoids rounding differences there, and the second test prevents a
    // division by zero. In between, a = 0, b = 1, x0 = 10, x1 = 50 and x = 20 give 0.25.
    if (x == x0 || x1 == x0) return a;
    if (x == x1) return b;
    return a + (b - a) * ((x - x0) / (x1 - x0));
}
}  // namespace

void Painter2D::End() {
    drawCalls_ = 0;
    filled_ = 0;
    verts_.clear();
    batchProgram_ = -1;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 gives
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    Mat4 proj = Mat4::ortho(0, static_cast<float>(width_), 0, static_cast<float>(height_));
    for (int k = 0; k < kPrograms; ++k) {
        programs_[k].Use();
        glUniformMatrix4fv(uProj_[k], 1, GL_FALSE, proj.v);
        glUniform1i(uTex_[k], 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);

    std::vector<Box> parts;
    size_t firstCover = 0;  // the covers painted after the piece at hand
    // Covers were recorded in the order of their pieces, so firstCover just moves forward.
    // Skipping those up to and including i keeps a piece from being hidden by its own cover or by
    // one painted beneath it.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        while (firstCover < covers_.size() && covers_[firstCover].piece <= i) ++firstCover;
        const bool tested = leaveOut_ && firstCover < covers_.size();
        if (!p.rect || p.program == kTexture || p.program == kAlpha) {
            // Triangles and pictures are drawn whole, unless a cover hides them whole.
            bool hidden = false;
            // One cover must contain the whole area; two that hide it between them do not count.
            for (size_t k = firstCover; tested && k < covers_.size() && !hidden; ++k) hidden = covers_[k].box.contains(p.area);
            if (hidden) continue;
            if (p.rect) emit(p, p.area);
            else emitTriangles(p);
            continue;
        }
        // Starts with the full area and lets each later cover cut into it, stopping once nothing
        // is left. What remains may be several rectangles, each drawn on its own.
        parts.assign(1, p.area);
        for (size_t k = firstCover; tested && k < covers_.size() && !parts.empty(); ++k) CutOut(parts, covers_[k].box);
        for (const Box& part : parts) emit(p, part);
    }
    // The last batch has no change of state after it to send it off.
    flush();
    glDisable(GL_SCISSOR_TEST);
}

void Painter2D::state(const Piece& p) {
    if (p.program == batchProgram_ && p.texture == batchTexture_ && p.clip == batchClip_) return;
    // Must come before the batch fields change, as flush draws the old vertices with them.
    flush();
    batchProgram_ = p.program;
    batchTexture_ = p.texture;
    batchClip_ = p.clip;
}

void Painter2D::emit(const Piece& p, const Box& part) {
    state(p);
    auto at = [&](float x, float y) {
        // Colour and box values are taken from lo, being the same at all corners; position and
        // texture coordinates are then set for the cut rectangle.
        Vertex v = p.lo;
        v.x = x;
        v.y = y;
        v.u = along(p.lo.u, p.hi.u, p.whole.x0, p.whole.x1, x);
        v.v = along(p.lo.v, p.hi.v, p.whole.y0, p.whole.y1, y);
        return v;
    };
    const Vertex a = at(part.x0, part.y0), b = at(part.x1, part.y0), d = at(part.x1, part.y1), e = at(part.x0, part.y1);
    verts_.insert(verts_.end(), {a, b, d, a, d, e});
    filled_ += static_cast<double>(part.x1 - part.x0) * static_cast<double>(part.y1 - part.y0);
}

void Painter2D::emitTriangles(const Piece& p) {
    state(p);
    for (size_t i = p.first; i + 2 < p.first + p.count; i += 3) {
        const Vertex &a = tris_[i], &b = tris_[i + 1], &c = tris_[i + 2];
        verts_.insert(verts_.end(), {a, b, c});
        // Half the cross product of two sides is the area: legs of 10 and 20 pixels count 100.
        // Clipping is not taken into account.
        filled_ += std::fabs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y))) * 0.5;
    }
}

void Painter2D::flush() {
    // Also covers the first call from state, when there is no program yet and batchProgram_ is
    // still -1.
    if (verts_.empty()) return;
    if (batchClip_ >= 0) {
        const engine::Rect& clip = clips_[static_cast<size_t>(batchClip_)];
        glEnable(GL_SCISSOR_TEST);
        // Rounds outwards to whole pixels, so a clip from 10.3 to 20.2 becomes 10 to 21. The width
        // and height are held at 0 or more because GL rejects negative ones.
        int x0 = static_cast<int>(std::floor(clip.x)), y0 = static_cast<int>(std::floor(clip.y));
        int x1 = static_cast<int>(std::ceil(clip.xMax())), y1 = static_cast<int>(std::ceil(clip.yMax()));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    programs_[batchProgram_].Use();
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    // Gives the buffer new storage for each batch, so the driver need not wait for earlier draws
    // still reading the old data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
    ++drawCalls_;
    verts_.clear();
}

}  // namespace render
