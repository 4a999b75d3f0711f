/*
 * Generates unit-sized shapes in code, uploads each to its own vertex array, and draws them singly
 * or instanced. Create runs BuildMeshVertices for each mesh kind, which fills a Builder with plain
 * triangles; there are no index buffers, so shared corners are repeated. A vertex is six floats,
 * position then normal, and the attribute setup and vertex counts depend on that. The shapes fit a
 * cube from -0.5 to 0.5, with triangles counter-clockwise seen from outside, as back-face culling
 * needs. The enum value indexes the arrays of names and counts, and Create must come before
 * drawing.
 */
#include "render/MeshLibrary.h"

#include "engine/Math.h"

#include <cmath>

namespace render {
namespace {
using engine::Vector3;

// Collects triangles as a flat float list, three vertices per triangle; tri gives one normal to
// the whole face, smoothTri takes one per corner.
struct Builder {
    std::vector<float> v;
    void vertex(Vector3 p, Vector3 n) { v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }
    // A flat triangle; the normal points to the side from which a, b, c run counter-clockwise.
    void tri(Vector3 a, Vector3 b, Vector3 c) {
        Vector3 n = Vector3::Cross(b - a, c - a);
        float m = n.magnitude();
        if (m > 0) n = n / m;
        vertex(a, n);
        vertex(b, n);
        vertex(c, n);
    }
    // The corners go round the outline counter-clockwise; the cut runs from a to c, and each half
    // works out its own normal, so the four should lie in one plane.
    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    void smoothTri(Vector3 a, Vector3 na, Vector3 b, Vector3 nb, Vector3 c, Vector3 nc) {
        vertex(a, na);
        vertex(b, nb);
        vertex(c, nc);
    }
};

Vector3 normalize(Vector3 a) {
    float m = a.magnitude();
    return m > 0 ? a / m : a;
}

void box(Builder& b, Vector3 lo, Vector3 hi) {
    Vector3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                    {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    b.quad(p[0], p[3], p[2], p[1]);  // -z
    b.quad(p[4], p[5], p[6], p[7]);  // +z
    b.quad(p[0], p[4], p[7], p[3]);  // -x
    b.quad(p[1], p[2], p[6], p[5]);  // +x
    b.quad(p[0], p[1], p[5], p[4]);  // -y
    b.quad(p[3], p[7], p[6], p[2]);  // +y
}

// A cube with its edges cut off: friendlier than a sharp box. Without its top: no top face,
// nor the edges and corners around it.
void bevel(Builder& b, bool top = true) {
    // Each face is a square reaching 0.42 from its centre, leaving 0.08 on each side for the
    // slanted strips and corners.
    const float h = 0.5f, e = 0.42f;  // e: where the cut starts on each face
    // Faces.
    for (int axis = 0; axis < 3; ++axis)
        for (int s = -1; s <= 1; s += 2) {
            // u and w lie on the next two axes in cyclic order: for axis 1 (y), u is z and w is x.
            auto P = [&](float u, float w) {
                Vector3 p;
                float* c = &p.x;
                c[axis] = s * h;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = w;
                return p;
            };
            if (!top && axis == 1 && s > 0) continue;
            Vector3 a = P(-e, -e), bb = P(e, -e), c = P(e, e), d = P(-e, e);
            // With cyclic axes a, bb, c, d runs counter-clockwise seen from the positive side; the
            // opposite face needs the reverse to point outwards.
            if (s > 0) b.quad(a, bb, c, d);
            else b.quad(a, d, c, bb);
        }
    // Edge strips and corner triangles: build from the convex hull idea by listing the 24
    // face corners and connecting them.
    auto corner = [&](int axis, int s, float u, float w) {
        Vector3 p;
        float* c = &p.x;
        c[axis] = s * h;
        c[(axis + 1) % 3] = u;
        c[(axis + 2) % 3] = w;
        return p;
    };
    // Edges parallel to each axis.
    for (int axis = 0; axis < 3; ++axis) {
        int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        for (int s1 = -1; s1 <= 1; s1 += 2)
            for (int s2 = -1; s2 <= 1; s2 += 2) {
                // Face a1 (sign s1) and face a2 (sign s2) meet along this edge.
                if (!top && ((a1 == 1 && s1 > 0) || (a2 == 1 && s2 > 0))) continue;
                auto onA1 = [&](float t) {  // point on face a1 near the edge
                    Vector3 p;
                    float* c = &p.x;
                    c[a1] = s1 * h;
                    c[a2] = s2 * e;
                    c[axis] = t;
                    return p;
                };
                auto onA2 = [&](float t) {
                    Vector3 p;
                    float* c = &p.x;
                    c[a2] = s2 * h;
                    c[a1] = s1 * e;
                    c[axis] = t;
                    return p;
                };
                // A strip between the two faces: for axis 2 with both signs positive, p0 is (0.5,
                // 0.42, -0.42) and p2 is (0.42, 0.5, 0.42).
                Vector3 p0 = onA1(-e), p1 = onA1(e), p2 = onA2(e), p3 = onA2(-e);
                Vector3 mid = (p0 + p1 + p2 + p3) * 0.25f;
                Vector3 out{0, 0, 0};
                (&out.x)[a1] = static_cast<float>(s1);
                (&out.x)[a2] = static_cast<float>(s2);
                Vector3 n = Vector3::Cross(p1 - p0, p2 - p0);
                // The order that faces outwards changes with the signs, so the normal is tested
                // against the outward direction; the positive case above gives a negative dot
                // product and takes the reversed order.
                if (Vector3::Dot(n, out) >= 0) b.quad(p0, p1, p2, p3);
                else b.quad(p0, p3, p2, p1);
                (void)mid;
            }
    }
    // Corners.
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                if (!top && sy > 0) continue;
                Vector3 px = corner(0, sx, sy * e, sz * e);
                Vector3 py = corner(1, sy, sz * e, sx * e);
                Vector3 pz = corner(2, sz, sx * e, sy * e);
                Vector3 out{static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz)};
                Vector3 n = Vector3::Cross(py - px, pz - px);
                // Flipping one sign mirrors the triangle and turns its winding round, hence the
                // same outward test as for the strips.
                if (Vector3::Dot(n, out) >= 0) b.tri(px, py, pz);
                else b.tri(px, pz, py);
            }
}

void sphere(Builder& b, int rings, int segments, bool half) {
    const float r = 0.5f;
    int ringEnd = half ? rings / 2 : rings;
    auto at = [&](int i, int j) {
        float th = engine::kPi * static_cast<float>(i) / rings;  // from the top
        float ph = 2 * engine::kPi * static_cast<float>(j) / segments;
        return Vector3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    };
    float yShift = half ? -0.5f : 0.0f;  // a hemisphere sits on y = -0.5 and reaches +0.5
    float yScale = half ? 2.0f : 1.0f;
    // For the half shape the pole maps to 1 * 0.5 * 2 - 0.5 = 0.5 and the equator to -0.5, so it
    // has the full height of 1.
    auto pos = [&](Vector3 n) { return Vector3{n.x * r, n.y * r * yScale + yShift, n.z * r}; };
    for (int i = 0; i < ringEnd; ++i)
        for (int j = 0; j < segments; ++j) {
            Vector3 a = at(i, j), c = at(i + 1, j), d = at(i + 1, j + 1), bb = at(i, j + 1);
            // At the top pole a and bb are the same point, so this triangle has no area there and
            // the second one alone fills the gap.
            b.smoothTri(pos(a), a, pos(bb), bb, pos(d), d);
            b.smoothTri(pos(a), a, pos(d), d, pos(c), c);
        }
    if (half) {
        Vector3 down{0, -1, 0};
        Vector3 centre{0, -0.5f, 0};
        for (int j = 0; j < segments; ++j) b.tri(centre, pos(at(ringEnd, j)), pos(at(ringEnd, j + 1)));
    }
}

void cylinder(Builder& b, int segments, float topRadius) {
    const float r = 0.5f;
    for (int j = 0; j < segments; ++j) {
        float a0 = 2 * engine::kPi * j / segments, a1 = 2 * engine::kPi * (j + 1) / segments;
        Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        Vector3 b0 = d0 * r + Vector3{0, -0.5f, 0}, b1 = d1 * r + Vector3{0, -0.5f, 0};
        Vector3 t0 = d0 * topRadius + Vector3{0, 0.5f, 0}, t1 = d1 * topRadius + Vector3{0, 0.5f, 0};
        // The height is 1, so the difference of the radii is the upward tilt itself: 0 for the
        // cylinder, 0.5 for the cone.
        float slope = r - topRadius;  // normal tilts up for cones
        Vector3 n0 = normalize(Vector3{d0.x, slope, d0.z}), n1 = normalize(Vector3{d1.x, slope, d1.z});
        b.smoothTri(b0, n0, t1, n1, b1, n1);
        if (topRadius > 0) b.smoothTri(b0, n0, t0, n0, t1, n1);
        else b.smoothTri(b0, n0, t0, normalize(n0 + n1), t1, n1);
        // The bottom fan runs with the angle and the lid against it, so that one faces down and
        // the other up; a cone has no lid.
        b.tri(Vector3{0, -0.5f, 0}, b0, b1);
        if (topRadius > 0) b.tri(Vector3{0, 0.5f, 0}, t1, t0);
    }
}

// Two six-sided pyramids share a belt at y = 0.1, so the upper part is 0.4 high and the lower 0.6;
// tri keeps the facets flat.
void gem(Builder& b) {
    const int n = 6;
    Vector3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
    for (int j = 0; j < n; ++j) {
        float a0 = 2 * engine::kPi * j / n, a1 = 2 * engine::kPi * (j + 1) / n;
        Vector3 p0{0.5f * std::cos(a0), 0.1f, 0.5f * std::sin(a0)}, p1{0.5f * std::cos(a1), 0.1f, 0.5f * std::sin(a1)};
        b.tri(top, p1, p0);
        b.tri(bottom, p0, p1);
    }
}

void ring(Builder& b, int segments, int sides) {
    // R is the radius of the tube's centre line and r that of the tube, so the outer edge reaches
    // 0.4 + 0.1 = 0.5.
    const float R = 0.4f, r = 0.1f;
    auto at = [&](int i, int j, Vector3& n) {
        float u = 2 * engine::kPi * i / segments, v = 2 * engine::kPi * j / sides;
        Vector3 c{std::cos(u) * R, 0, std::sin(u) * R};
        n = Vector3{std::cos(u) * std::cos(v), std::sin(v), std::sin(u) * std::cos(v)};
        return c + n * r;
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            Vector3 na, nb, nc, nd;
            Vector3 a = at(i, j, na), bb = at(i + 1, j, nb), c = at(i + 1, j + 1, nc), d = at(i, j + 1, nd);
            b.smoothTri(a, na, c, nc, bb, nb);
            b.smoothTri(a, na, d, nd, c, nc);
        }
}

void wedge(Builder& b) {
    // A ramp: full height at -z, zero at +z.
    Vector3 p0{-0.5f, -0.5f, -0.5f}, p1{0.5f, -0.5f, -0.5f}, p2{0.5f, -0.5f, 0.5f}, p3{-0.5f, -0.5f, 0.5f};
    Vector3 t0{-0.5f, 0.5f, -0.5f}, t1{0.5f, 0.5f, -0.5f};
    b.quad(p0, p1, p2, p3);
    b.quad(p0, t0, t1, p1);
    // The slope runs from the top edge at -z down to the floor edge at +z, with its normal halfway
    // between +y and +z.
    b.quad(t0, p3, p2, t1);
    b.tri(p0, p3, t0);
    b.tri(p1, t1, p2);
}

}  // namespace

// Mesh::Count is no shape and gives an empty list; a box gives 12 triangles, so 36 vertices and
// 216 floats.
std::vector<float> BuildMeshVertices(Mesh kind) {
    Builder b;
    switch (kind) {
        case Mesh::Box: box(b, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}); break;
        case Mesh::Bevel: bevel(b); break;
        case Mesh::BevelBase: bevel(b, false); break;
        case Mesh::Sphere: sphere(b, 12, 18, false); break;
        case Mesh::Hemisphere: sphere(b, 12, 18, true); break;
        case Mesh::Cylinder: cylinder(b, 18, 0.5f); break;
        case Mesh::Cone: cylinder(b, 18, 0.0f); break;
        case Mesh::Gem: gem(b); break;
        case Mesh::Ring: ring(b, 28, 8); break;
        // One-sided, facing up: the underside vanishes when back faces are culled.
        case Mesh::Plane: b.quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}); break;
        case Mesh::Wedge: wedge(b); break;
        case Mesh::Count: break;
    }
    return std::move(b.v);
}

MeshLibrary::~MeshLibrary() {
    for (GLuint v : vaos_)
        if (v) glDeleteVertexArrays(1, &v);
    for (GLuint v : vbos_)
        if (v) glDeleteBuffers(1, &v);
}

void MeshLibrary::Create() {
    for (int k = 0; k < static_cast<int>(Mesh::Count); ++k) {
        std::vector<float> data = BuildMeshVertices(static_cast<Mesh>(k));
        glGenVertexArrays(1, &vaos_[k]);
        glGenBuffers(1, &vbos_[k]);
        glBindVertexArray(vaos_[k]);
        // The pointer calls below record the buffer bound at that moment, so the binding has to
        // come first.
        glBindBuffer(GL_ARRAY_BUFFER, vbos_[k]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        counts_[k] = static_cast<GLsizei>(data.size() / 6);
    }
    glBindVertexArray(0);
}

void MeshLibrary::Draw(Mesh kind) const {
    int k = static_cast<int>(kind);
    glBindVertexArray(vaos_[k]);
    glDrawArrays(GL_TRIANGLES, 0, counts_[k]);
}

// offset is in bytes and says where the first instance starts, so several batches can share one
// buffer. It draws count copies of the mesh, each taking kInstanceFloats floats.
void MeshLibrary::DrawInstances(Mesh kind, GLuint instances, GLintptr offset, GLsizei count) const {
    int k = static_cast<int>(kind);
    glBindVertexArray(vaos_[k]);
    // Locations 0 and 1 keep the mesh's own buffer; this binding affects just the pointers set
    // below.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    // (location, floats, first float): four columns of the model matrix, three of the normal
    // matrix, the colour, the unlit flag.
    const int layout[][3] = {{2, 4, 0},  {3, 4, 4},  {4, 4, 8},  {5, 4, 12}, {6, 3, 16},
                             {7, 3, 19}, {8, 3, 22}, {9, 4, 25}, {10, 1, 29}};
    for (const auto& a : layout) {
        glEnableVertexAttribArray(static_cast<GLuint>(a[0]));
        glVertexAttribPointer(static_cast<GLuint>(a[0]), a[1], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset + static_cast<GLintptr>(a[2] * sizeof(float))));
        // Divisor 1 steps the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(static_cast<GLuint>(a[0]), 1);
    }
    glDrawArraysInstanced(GL_TRIANGLES, 0, counts_[k], count);
    // These settings live in the vertex array, so they are undone; otherwise a later Draw() would
    // still have the instance attributes switched on.
    for (const auto& a : layout) {
        glVertexAttribDivisor(static_cast<GLuint>(a[0]), 0);
        glDisableVertexAttribArray(static_cast<GLuint>(a[0]));
    }
}

}  // namespace render
