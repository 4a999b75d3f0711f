#include "render/Painter2D.h"

#include "render/Mat4.h"

#include <cmath>

namespace render {
namespace {
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aBox;
layout(location = 4) in float aMode;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
out vec4 vBox;
flat out int vMode;
void main() {
    vUV = aUV;
    vColor = aColor;
    vBox = aBox;
    vMode = int(aMode + 0.5);
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec4 vBox;
flat in int vMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    if (vMode == 0) {
        fragColor = texture(uTex, vUV) * vColor;
    } else if (vMode == 1) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUV).r);
    } else {
        // vUV: pixel offset from the box centre; vBox: half size, corner radius, border width.
        vec2 q = abs(vUV) - vBox.xy + vec2(vBox.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vBox.z;
        float a = clamp(0.5 - d, 0.0, 1.0);
        if (vBox.w > 0.0) a *= clamp(0.5 + d + vBox.w, 0.0, 1.0);
        fragColor = vec4(vColor.rgb, vColor.a * a);
    }
}
)";
}  // namespace

Painter2D::~Painter2D() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
}

bool Painter2D::Create() {
    if (!program_.Build(kVertex, kFragment)) return false;
    uProj_ = program_.uniform("uProj");
    uTex_ = program_.uniform("uTex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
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
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, mode)));
    glBindVertexArray(0);
    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void Painter2D::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    drawCalls_ = 0;
    verts_.clear();
    texture_ = white_;
    clip_.reset();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    program_.Use();
    Mat4 proj = Mat4::ortho(0, static_cast<float>(width), 0, static_cast<float>(height));
    glUniformMatrix4fv(uProj_, 1, GL_FALSE, proj.v);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
}

void Painter2D::End() {
    flush();
    glDisable(GL_SCISSOR_TEST);
}

void Painter2D::SetClip(std::optional<engine::Rect> clip) {
    if (clip == clip_) return;
    flush();
    clip_ = clip;
}

void Painter2D::use(GLuint texture) {
    if (texture == texture_) return;
    flush();
    texture_ = texture;
}

void Painter2D::flush() {
    if (verts_.empty()) return;
    if (clip_) {
        glEnable(GL_SCISSOR_TEST);
        int x0 = static_cast<int>(std::floor(clip_->x)), y0 = static_cast<int>(std::floor(clip_->y));
        int x1 = static_cast<int>(std::ceil(clip_->xMax())), y1 = static_cast<int>(std::ceil(clip_->yMax()));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    program_.Use();
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
    ++drawCalls_;
    verts_.clear();
}

void Painter2D::Quad(const engine::Rect& r, engine::Color c, GLuint texture, engine::Vector2 uv0, engine::Vector2 uv1,
                     Fill fill) {
    if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
    use(texture ? texture : white_);
    float m = static_cast<float>(fill);
    Vertex a{r.x, r.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0, m};
    Vertex b{r.xMax(), r.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0, m};
    Vertex d{r.xMax(), r.yMax(), uv1.x, uv1.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0, m};
    Vertex e{r.x, r.yMax(), uv0.x, uv1.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0, m};
    push(a), push(b), push(d), push(a), push(d), push(e);
}

void Painter2D::RoundBox(const engine::Rect& r, engine::Color c, float radius, float border) {
    if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
    use(white_);
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    const float pad = 1.0f;  // room for the anti-aliased edge
    float x0 = r.x - pad, y0 = r.y - pad, x1 = r.xMax() + pad, y1 = r.yMax() + pad;
    auto v = [&](float x, float y) {
        return Vertex{x, y, x - (r.x + hx), y - (r.y + hy), c.r, c.g, c.b, c.a, hx, hy, radius, border, 2};
    };
    Vertex a = v(x0, y0), b = v(x1, y0), d = v(x1, y1), e = v(x0, y1);
    push(a), push(b), push(d), push(a), push(d), push(e);
}

void Painter2D::Triangle(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Color col) {
    use(white_);
    push({a.x, a.y, 0.5f, 0.5f, col.r, col.g, col.b, col.a, 0, 0, 0, 0, 0});
    push({b.x, b.y, 0.5f, 0.5f, col.r, col.g, col.b, col.a, 0, 0, 0, 0, 0});
    push({c.x, c.y, 0.5f, 0.5f, col.r, col.g, col.b, col.a, 0, 0, 0, 0, 0});
}

void Painter2D::Fan(const std::vector<engine::Vector2>& p, engine::Color c) {
    if (p.size() < 3 || c.a <= 0.001f) return;
    for (size_t i = 1; i + 1 < p.size(); ++i) Triangle(p[0], p[i], p[i + 1], c);
}

void Painter2D::TexturedTriangle(const engine::Vector2 p[3], const engine::Vector2 uv[3], engine::Color c,
                                 GLuint texture, Fill fill) {
    use(texture ? texture : white_);
    float m = static_cast<float>(fill);
    for (int i = 0; i < 3; ++i) push({p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, 0, 0, 0, 0, m});
}

void Painter2D::MappedTriangles(const std::vector<engine::Vector2>& points, const engine::Rect& r, engine::Color c,
                                GLuint texture, Fill fill, float radius, float border) {
    if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
    use(fill == Fill::RoundBox ? white_ : (texture ? texture : white_));
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    float m = static_cast<float>(fill);
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        for (size_t k = i; k < i + 3; ++k) {
            engine::Vector2 p = points[k];
            Vertex v{p.x, p.y, 0, 0, c.r, c.g, c.b, c.a, 0, 0, 0, 0, m};
            if (fill == Fill::RoundBox) {
                v.u = p.x - (r.x + hx);
                v.v = p.y - (r.y + hy);
                v.hx = hx, v.hy = hy, v.radius = radius, v.border = border;
            } else {
                v.u = (p.x - r.x) / r.width;
                v.v = 1.0f - (p.y - r.y) / r.height;
            }
            push(v);
        }
}

}  // namespace render
