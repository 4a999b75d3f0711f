/*
 * Builds and combines the transforms used for drawing, and derives rigid inverses and normal
 * matrices from them. Vectors are columns, so in a product the right-hand matrix acts first, and
 * translation sits in the fourth column. The builders start from the identity and fill in the
 * elements that may differ, while at() hides the column-major storage from them. Engine matrices
 * come in through fromEngine, which reads them by row and column.
 */
#pragma once

#include "engine/Camera.h"
#include "engine/Math.h"

#include <cmath>

namespace render {

// Column-major 4 x 4 matrix for OpenGL: element (row r, column c) is v[c * 4 + r].
struct Mat4 {
    float v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int r, int c) { return v[c * 4 + r]; }
    float at(int r, int c) const { return v[c * 4 + r]; }

    static Mat4 identity() { return {}; }
    static Mat4 translation(engine::Vector3 t) {
        Mat4 m;
        m.at(0, 3) = t.x;
        m.at(1, 3) = t.y;
        m.at(2, 3) = t.z;
        return m;
    }
    static Mat4 scale(engine::Vector3 s) {
        Mat4 m;
        m.at(0, 0) = s.x;
        m.at(1, 1) = s.y;
        m.at(2, 2) = s.z;
        return m;
    }
    // Needs a unit quaternion: a quarter turn about z (z and w about 0.7071) sends the x axis to
    // y, as element (1, 0) becomes 2 * (0 + 0.5) = 1.
    static Mat4 rotation(engine::Quaternion q) {
        Mat4 m;
        float x = q.x, y = q.y, z = q.z, w = q.w;
        m.at(0, 0) = 1 - 2 * (y * y + z * z);
        m.at(0, 1) = 2 * (x * y - w * z);
        m.at(0, 2) = 2 * (x * z + w * y);
        m.at(1, 0) = 2 * (x * y + w * z);
        m.at(1, 1) = 1 - 2 * (x * x + z * z);
        m.at(1, 2) = 2 * (y * z - w * x);
        m.at(2, 0) = 2 * (x * z - w * y);
        m.at(2, 1) = 2 * (y * z + w * x);
        m.at(2, 2) = 1 - 2 * (x * x + y * y);
        return m;
    }
    static Mat4 trs(engine::Vector3 t, engine::Quaternion q, engine::Vector3 s) {
        return translation(t) * rotation(q) * scale(s);
    }
    static Mat4 fromEngine(const engine::Matrix4x4& e) {
        Mat4 m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.at(r, c) = e.m[r][c];
        return m;
    }
    // Maps l..r and b..t to -1..1: with l = 0 and r = 800, x = 200 gives 200 * 2 / 800 - 1 = -0.5.
    // Neither pair may be equal.
    static Mat4 ortho(float l, float r, float b, float t) {
        Mat4 m;
        m.at(0, 0) = 2 / (r - l);
        m.at(1, 1) = 2 / (t - b);
        m.at(2, 2) = -1;
        m.at(0, 3) = -(r + l) / (r - l);
        m.at(1, 3) = -(t + b) / (t - b);
        return m;
    }

    Mat4 operator*(const Mat4& o) const {
        Mat4 out;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(r, k) * o.at(k, c);
                out.at(r, c) = s;
            }
        return out;
    }
    // Leaves out the fourth row and the divide by w, so it fits affine transforms, not a
    // perspective projection.
    engine::Vector3 point(engine::Vector3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // Inverse of a rigid transform (rotation and translation only).
    Mat4 rigidInverse() const {
        Mat4 out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out.at(r, c) = at(c, r);
        // The rotation's inverse is its transpose, already in out; the new translation is the old
        // one turned by it and negated.
        for (int r = 0; r < 3; ++r) out.at(r, 3) = -(out.at(r, 0) * at(0, 3) + out.at(r, 1) * at(1, 3) + out.at(r, 2) * at(2, 3));
        return out;
    }
    // The upper 3 x 3 block's determinant: negative for a mirroring transform.
    float determinant3() const {
        return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
               at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
               at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    }
    // The upper 3 x 3 block's inverse transpose, for normals (column-major, 9 floats).
    void normalMatrix(float out[9]) const {
        float a = at(0, 0), b = at(0, 1), c = at(0, 2);
        float d = at(1, 0), e = at(1, 1), f = at(1, 2);
        float g = at(2, 0), h = at(2, 1), i = at(2, 2);
        float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
        float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
        float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
        float det = a * A + b * B + c * C;
        // A determinant near zero gives a zero matrix instead of infinities. For a scale of (2, 1,
        // 1) the cofactors are 1, 2, 2 and det is 2, so the diagonal is 0.5, 1, 1.
        float k = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
        // inverse = adj / det with adj = cofactor^T; its transpose is the cofactor matrix / det.
        float cof[3][3] = {{A, B, C}, {D, E, F}, {G, H, I}};
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) out[col * 3 + row] = cof[row][col] * k;
    }
};

}  // namespace render
