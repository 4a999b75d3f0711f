/*
 * Chooses a model, size, offset and colour for an object from its name, after BaseName has taken
 * off the clone endings. Exact names in a table are tried first, then the names that need a size,
 * a colour or a certain parent. The first rule that fits decides, and an object that fits none
 * gets false.
 */
#include "render/SceneArt.h"

#include "engine/GameObject.h"

#include <map>

namespace render {
namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Looks at the ancestors only, at any depth; the object's own name does not count.
bool underNamed(const engine::GameObject& g, const char* prefix) {
    for (const engine::GameObject* p = g.parent(); p; p = p->parent())
        if (startsWith(BaseName(p->name), prefix)) return true;
    return false;
}

}  // namespace

std::string BaseName(const std::string& name) {
    const std::string clone = "(Clone)";
    std::string n = name;
    // A loop, since a copy of a copy carries the ending twice: "Rock(Clone)(Clone)" becomes
    // "Rock".
    while (n.size() >= clone.size() && n.compare(n.size() - clone.size(), clone.size(), clone) == 0)
        n.resize(n.size() - clone.size());
    return n;
}

bool ArtForObject(const engine::GameObject& g, ArtChoice& out) {
    static const std::map<std::string, std::string> plain = {
        {"Floor", "floor_tile"},        {"BrokenFloorTile", "broken_tile"}, {"Rock", "rock_tile"},
        {"Water", "water_tile"},        {"CrystalBox", "magic_box"},        {"CollectEffect", "sparkle"},
        {"FloorSwitch", "floor_switch"}, {"Door", "door"},                  {"Flame", "fire"},
        {"HeadArrow", "head_arrow"},
    };
    const std::string n = BaseName(g.name);
    // Reset first, so a reused out keeps nothing from the object before, even when the result is
    // false.
    out = ArtChoice{};
    if (auto it = plain.find(n); it != plain.end()) {
        out.model = it->second;
        return true;
    }
    if (n == "FallingCube") {
        out.model = "falling_block";
        out.size = {0.55f, 0.55f, 0.55f};
        return true;
    }
    // The direct parent must be CrystalObject, while BadCrystal may be any ancestor.
    if (n == "Crystal" && g.parent() && BaseName(g.parent()->name) == "CrystalObject") {
        // The crystal's own scale is 3; the model is made for scale 1.
        out.model = underNamed(g, "BadCrystal") ? "crystal_bad" : "crystal_good";
        out.size = {1.0f / 3, 1.0f / 3, 1.0f / 3};
        return true;
    }
    if (n == "Body" && g.parent() && startsWith(BaseName(g.parent()->name), "Player")) {
        out.model = "robot";
        return true;
    }
    if (startsWith(n, "EndFlag")) {
        // Collaborative flags wear their player's colour; the single-player flag is red.
        static const engine::Color slots[] = {{1.0f, 0.4f, 0.35f, 1}, {0.45f, 0.65f, 1.0f, 1},
                                              {0.5f, 0.9f, 0.45f, 1}, {1.0f, 0.85f, 0.35f, 1}};
        out.model = "goal_flag";
        // The last character picks the slot: "EndFlag2" takes slots[2], while plain "EndFlag" ends
        // in "g" and keeps the default white.
        char last = n.empty() ? '4' : n.back();
        if (last >= '0' && last <= '3') out.color = slots[last - '0'];
        return true;
    }
    if (startsWith(n, "PlanetBase")) {
        out.model = "planet_base";
        out.size = {2.6f, 2.6f, 2.6f};
        if (n == "PlanetBase2") out.color = {0.85f, 0.7f, 1.0f, 1};
        return true;
    }
    if (n == "Ring" && underNamed(g, "PlanetBase")) {
        out.model = "ring";
        out.size = {9, 3, 9};
        out.offset = {0, -0.6f, 0};
        return true;
    }
    return false;
}

}  // namespace render
