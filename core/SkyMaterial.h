#pragma once

#include "engine/Math.h"

// A sky of the game scene: the colour it lights the scene with, and its gradient.
struct SkyMaterial {
    engine::Color color = engine::Color::white();  // the sky's colour
    engine::Color top = engine::Color::white();
    engine::Color horizon = engine::Color::white();
};
