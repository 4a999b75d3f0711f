#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A 4 x 4 matrix, m[row][column], acting on column vectors.
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float operator()(int row, int col) const { return m[row][col]; }
    float& operator()(int row, int col) { return m[row][col]; }
    bool operator==(const Matrix4x4&) const = default;
    static Matrix4x4 identity() { return {}; }
};

// The perspective camera the renderer looks through: the enabled camera of the highest depth
// (the earliest one on a tie). It looks along its object's forward axis (+z) with +y up. The
// projection is the usual one for its field of view, the screen's aspect and its clip planes
// (clip space as in OpenGL, the view looking down -z), unless a projection matrix was set.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int depth = 0;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    float aspect() const;  // the screen's width / height
    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& m);
    void ResetProjectionMatrix();
    bool hasCustomProjection() const { return custom_; }

    static Matrix4x4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
    static Matrix4x4 PerspectiveOffCenter(float left, float right, float bottom, float top, float nearPlane,
                                          float farPlane);
    // The camera the renderer uses; nullptr when the scene has none.
    static Camera* main();

private:
    Matrix4x4 projection_;
    bool custom_ = false;
};

}  // namespace engine
