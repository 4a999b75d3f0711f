#pragma once

// Where the map camera draws a world point, as the renderer uses it.

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

#include <optional>

namespace scene_test {

// Pixels from the bottom left of a screen of that size; none behind the camera.
inline std::optional<engine::Vector2> DrawnAt(engine::Vector3 point, int width, int height) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    const engine::Transform& t = camera->gameObject()->transform;
    const engine::Vector3 p = t.position();
    const engine::Vector3 local = t.rotation().Inverse() * engine::Vector3{point.x - p.x, point.y - p.y, point.z - p.z};
    const float v[4] = {local.x, local.y, -local.z, 1};
    const engine::Matrix4x4 m = camera->projectionMatrix();
    float clip[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) clip[r] += m(r, c) * v[c];
    if (clip[3] <= 0) return std::nullopt;
    return engine::Vector2{(clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(width),
                           (clip[1] / clip[3] + 1) * 0.5f * static_cast<float>(height)};
}

}  // namespace scene_test
