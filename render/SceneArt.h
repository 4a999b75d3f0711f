#pragma once

#include "engine/Math.h"

#include <string>

namespace engine {
class GameObject;
}

namespace render {

// The look of a 3-D object that carries no RenderHint, found from its name (and its parents'
// names) in the scene graph: how the game scene's tiles, crystals, flags, switches, doors,
// robots and planet bases are drawn without the game code knowing of the renderer.
struct ArtChoice {
    std::string model;
    engine::Vector3 size{1, 1, 1};
    engine::Vector3 offset{0, 0, 0};
    engine::Color color = engine::Color::white();
};

// False when the object's name stands for nothing drawn.
bool ArtForObject(const engine::GameObject& object, ArtChoice& out);

// An object's name without the "(Clone)" that copies of templates carry.
std::string BaseName(const std::string& name);

}  // namespace render
