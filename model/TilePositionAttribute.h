#pragma once

#include <string_view>

// What a step onto a column of the map would meet.
enum class TilePositionAttribute : int {
    Walkable = 0,
    Water = 1,
    Wall = 2,
    Fall = 3,
    JumpInPlaceAndDie = 4,
};

// "Walkable", "Water", ... ; "" for a value outside the enumeration.
std::string_view TilePositionAttributeName(TilePositionAttribute attribute);
