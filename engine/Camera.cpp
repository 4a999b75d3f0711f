/*
 * Builds the projection from the field of view, screen aspect and clip planes unless a matrix was
 * set, and picks the camera to render with. Perspective reduces to the off-centre form, which
 * fills the matrix.
 */
#include "engine/Camera.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"

#include <cmath>

namespace engine {

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Matrix4x4 Camera::projectionMatrix() const {
    return custom_ ? projection_ : Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

void Camera::SetProjectionMatrix(const Matrix4x4& m) {
    projection_ = m;
    custom_ = true;
}

void Camera::ResetProjectionMatrix() { custom_ = false; }

Matrix4x4 Camera::Perspective(float fovDegrees, float aspect, float n, float f) {
    // Half the height of the view at the near plane: 60 degrees and a near plane of 0.3 give about
    // 0.173.
    float t = n * std::tan(fovDegrees * kDeg2Rad * 0.5f);
    float r = t * aspect;
    return PerspectiveOffCenter(-r, r, -t, t, n, f);
}

Matrix4x4 Camera::PerspectiveOffCenter(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 m;
    m.m[0][0] = 2 * n / (r - l);
    m.m[0][2] = (r + l) / (r - l);
    m.m[1][1] = 2 * n / (t - b);
    m.m[1][2] = (t + b) / (t - b);
    m.m[2][2] = -(f + n) / (f - n);
    m.m[2][3] = -2 * f * n / (f - n);
    m.m[3][2] = -1;
    // The matrix starts as identity, so this 1 must be cleared for w to be exactly -z.
    m.m[3][3] = 0;
    return m;
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : GameObject::FindObjectsOfType<Camera>())
        if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

}  // namespace engine
