/*
 * Gives each tile attribute its name as a view of a string literal, which stays valid for the
 * whole run, so callers may keep it.
 */
#include "model/TilePositionAttribute.h"

std::string_view TilePositionAttributeName(TilePositionAttribute attribute) {
    switch (attribute) {
        case TilePositionAttribute::Walkable: return "Walkable";
        case TilePositionAttribute::Water: return "Water";
        case TilePositionAttribute::Wall: return "Wall";
        case TilePositionAttribute::Fall: return "Fall";
        case TilePositionAttribute::JumpInPlaceAndDie: return "JumpInPlaceAndDie";
    }
    return "";
}
