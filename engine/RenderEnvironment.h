#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// The look of the 3-D scene: the sky behind everything, the sun, ambient light and fog. The
// renderer uses the first active, enabled one in the scene (defaults without one).
class RenderEnvironment : public Component {
public:
    Color skyTop{0.36f, 0.62f, 0.93f, 1};
    Color skyHorizon{0.78f, 0.90f, 1.0f, 1};
    Color ambientLight{0.55f, 0.58f, 0.65f, 1};
    float ambientIntensity = 1.0f;
    Vector3 sunDirection{-0.4f, -1.0f, 0.55f};  // the way the light travels
    Color sunColor{1.0f, 0.97f, 0.9f, 1};
    bool fog = false;
    Color fogColor{0.78f, 0.90f, 1.0f, 1};
    float fogStart = 15.0f;  // distances from the camera
    float fogEnd = 60.0f;
};

}  // namespace engine
