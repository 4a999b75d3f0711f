// The shapes' triangles face outwards: seen from outside, their corners run counter-clockwise,
// so the renderer may skip the triangles that face away from the camera.
#include "render/MeshLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct V3 {
    float x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(MeshWinding, EveryTriangleOfAClosedShapeTurnsItsFrontOutwards) {
    using render::Mesh;
    // Convex shapes (the bevel without its top too): out is away from their middle. The ring is
    // not convex: out is where its smooth normals point.
    const struct {
        Mesh mesh;
        bool convex;
    } closed[] = {{Mesh::Box, true},      {Mesh::Bevel, true}, {Mesh::Sphere, true}, {Mesh::Hemisphere, true},
                  {Mesh::Cylinder, true}, {Mesh::Cone, true},  {Mesh::Gem, true},    {Mesh::Wedge, true},
                  {Mesh::Ring, false},    {Mesh::BevelBase, true}};
    for (const auto& shape : closed) {
        const std::vector<float> v = render::BuildMeshVertices(shape.mesh);
        ASSERT_EQ(v.size() % 18, 0u);
        V3 middle{0, 0, 0};
        for (size_t i = 0; i < v.size(); i += 6) middle = {middle.x + v[i], middle.y + v[i + 1], middle.z + v[i + 2]};
        const float n = static_cast<float>(v.size() / 6);
        middle = {middle.x / n, middle.y / n, middle.z / n};
        int inward = 0, tested = 0;
        for (size_t t = 0; t < v.size(); t += 18) {
            V3 p[3], normal{0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const float* q = &v[t + 6 * k];
                p[k] = {q[0], q[1], q[2]};
                normal = {normal.x + q[3], normal.y + q[4], normal.z + q[5]};
            }
            const V3 front = cross(sub(p[1], p[0]), sub(p[2], p[0]));
            if (std::sqrt(dot(front, front)) < 1e-7f) continue;  // no area, nothing drawn
            ++tested;
            const V3 at{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3};
            const V3 out = shape.convex ? sub(at, middle) : normal;
            if (dot(front, out) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << "shape " << static_cast<int>(shape.mesh);
        EXPECT_GT(tested, 0) << "shape " << static_cast<int>(shape.mesh);
    }
}

}  // namespace
