/*
 * Measures the near plane in Start, then in each LateUpdate builds an off-centre projection of
 * that same size, shifted by the offsets. LateUpdate does nothing until Start has found and
 * measured a camera.
 */
#include "core/CameraProjectionMatrix.h"

#include "engine/GameObject.h"

engine::Camera* CameraProjectionMatrix::Camera() {
    if (!targetCamera) targetCamera = GetComponent<engine::Camera>();
    return targetCamera.get();
}

void CameraProjectionMatrix::Start() {
    engine::Camera* camera = Camera();
    if (!camera) return;
    engine::Matrix4x4 m = camera->projectionMatrix();
    // For near 0.3 and m(0, 0) 1.5 the width is 0.4.
    width_ = 2 * camera->nearClipPlane / m(0, 0);
    height_ = 2 * camera->nearClipPlane / m(1, 1);
    measured_ = true;
}

void CameraProjectionMatrix::LateUpdate() {
    engine::Camera* camera = Camera();
    if (!camera || !measured_) return;
    // Width 0.4 and xOffset -0.045 give left -0.155, right 0.245.
    float left = -width_ / 2 - xOffset;
    float right = left + width_;
    float bottom = -height_ / 2 - yOffset;
    float top = bottom + height_;
    camera->SetProjectionMatrix(engine::Camera::PerspectiveOffCenter(left, right, bottom, top, camera->nearClipPlane,
                                                                     camera->farClipPlane));
}

void CameraProjectionMatrix::RemapReferences(const engine::CloneMap& map) { map.Remap(targetCamera); }
