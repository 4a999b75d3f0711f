#pragma once

#include "engine/Math.h"
#include "render/Mat4.h"
#include "render/MeshLibrary.h"

#include <string>
#include <vector>

namespace render {

// One shape of a model, in the model's space.
struct ModelPart {
    Mesh mesh = Mesh::Box;
    Mat4 local;
    engine::Color color;
    bool unlit = false;
};

// What a model is shown doing: the state of its animator and how long it has been in it.
struct ModelPose {
    std::string state;       // e.g. "boy_walk", "Door_open", "Crystal_Ready"; "" when none
    float stateTime = 0;     // seconds in that state, at the animator's speed
    float time = 0;          // the scene clock, for idle motion
    engine::Vector3 worldPosition;  // for variation between copies (tile checkers)
    engine::Color color = engine::Color::white();  // the hint's colour, tints the model
};

// The game's 3-D art, drawn from code. Models are made for tiles of one unit: tiles have
// their top face at the origin, things that stand on the map have their feet there, and
// the front of what has one faces +z.
//
//   floor_tile, broken_tile, rock_tile, water_tile, tree_tile, goal_tile, falling_block,
//   robot (boy; "girl" when its animator plays girl_ states) and robot_girl, crystal_good,
//   crystal_bad, magic_box, floor_switch, door, goal_flag, planet_base, ring, fire,
//   head_arrow, cloud, sparkle
class ModelLibrary {
public:
    // Appends the parts of the model; false when the name is unknown.
    static bool Build(const std::string& model, const ModelPose& pose, std::vector<ModelPart>& out);
    static const std::vector<std::string>& Names();
};

}  // namespace render
