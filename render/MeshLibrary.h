#pragma once

#include "render/GL.h"

#include <array>
#include <vector>

namespace render {

// The shapes models are built from. Each fits a unit box centred on the origin (y up);
// cones and pyramids point up; planes face up; the ring lies flat. BevelBase is a Bevel without
// its top, for a body whose top lies inside another shape.
enum class Mesh { Box, Bevel, Sphere, Hemisphere, Cylinder, Cone, Gem, Ring, Plane, Wedge, BevelBase, Count };

// Vertex data (position xyz, normal xyz) for one shape, as triangles.
std::vector<float> BuildMeshVertices(Mesh kind);

// The shapes on the GPU: one vertex array each, drawn as triangles.
class MeshLibrary {
public:
    MeshLibrary() = default;
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;
    ~MeshLibrary();

    void Create();  // needs a current GL context
    void Draw(Mesh kind) const;
    // Draws count copies of a shape, each with its own attributes read from `instances` (bound
    // as an array buffer) from byte `offset` on: kInstanceFloats floats per copy, at locations 2-5
    // (model matrix columns), 6-8 (normal matrix columns), 9 (colour) and 10 (unlit).
    static constexpr int kInstanceFloats = 16 + 9 + 4 + 1;
    void DrawInstances(Mesh kind, GLuint instances, GLintptr offset, GLsizei count) const;
    int triangles(Mesh kind) const { return counts_[static_cast<int>(kind)] / 3; }

private:
    std::array<GLuint, static_cast<int>(Mesh::Count)> vaos_{};
    std::array<GLuint, static_cast<int>(Mesh::Count)> vbos_{};
    std::array<GLsizei, static_cast<int>(Mesh::Count)> counts_{};
};

}  // namespace render
