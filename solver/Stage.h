#pragma once

#include "model/MapDataInfo.h"
#include "solver/Program.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

namespace solver {

// What the game scene holds room for; the stage definition may ask for more.
struct SceneCapacity {
    int switchPairs = 4;        // switch-and-door templates: further switches are not built
    int singlePlayerFlags = 1;  // goal flags after the four collaborative ones: further goals get none
};

// A stage definition compiled for fast play: the floor with its first-tile lookups, the objects
// and their trigger volumes, the limits of the panels and the star conditions.
class Stage {
public:
    enum class ObjectKind : uint8_t { GoodCrystal, BadCrystal, MagicBox, Switch, BrokenFloor, Goal };

    struct Tile {
        int x = 0, y = 0, z = 0;
        int kind = 0;
        bool walkable = false;  // at the start of a run (doors closed)
    };
    struct Object {
        ObjectKind kind = ObjectKind::GoodCrystal;
        float x = 0, y = 0, z = 0;  // where its volume stands, in stage coordinates
        int crystal = -1;           // crystals and boxes: index among the crystals
        int box = -1;               // magic boxes: index in the definition's box list
        std::vector<int> tiles;     // switches: the door's tiles; broken floors: their own tiles
    };

    Stage() = default;
    // totalLimit: the definition's own total limit of the main panel, when it names one (a fresh
    // game keeps 20 otherwise).
    explicit Stage(const MapDataInfo& map, std::optional<int> totalLimit, SceneCapacity capacity = {});
    // Reads a definition (StageDefinitionError when it is no stage definition).
    static Stage FromText(std::string_view text, std::string_view source, SceneCapacity capacity = {});

    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::vector<Object>& objects() const { return objects_; }
    int crystalCount() const { return crystalCount_; }
    int magicBoxCount() const { return magicBoxCount_; }
    // How many magic boxes hold a good crystal (0 when the stage has none).
    int goodBoxCount() const { return goodBoxCount_; }
    // What the game shows as crystals on the map: good crystals lying there and good ones in boxes.
    int crystalsInMap() const { return crystalsInMap_; }

    int startX = 0, startY = 0, startZ = 0, startYaw = 0;
    bool hasRobot = false;

    // The first tile of the column (x, y), or -1.
    int ColumnTile(int x, int y) const;
    // The first tile at exactly (x, y, z), or -1.
    int TileAt(int x, int y, int z) const;
    // The volumes a robot standing at (x, y, z) is inside (object indices).
    const std::vector<int>& VolumesAt(int x, int y, int z) const;

    // Limits of the panels: -1 is unlimited.
    int mainLimit = 20, functionOneLimit = 20, functionTwoLimit = 20;
    std::vector<CommandsAvailable> palette;  // the blocks offered, with their counts
    PresetLayout preset;
    std::string star2, star3;

private:
    static int64_t Key(int x, int y, int z = 0) {
        return (static_cast<int64_t>(x & 0x1FFFFF) << 42) | (static_cast<int64_t>(y & 0x1FFFFF) << 21) | (z & 0x1FFFFF);
    }
    std::vector<int> Overlapping(int x, int y, int z) const;

    std::vector<Tile> tiles_;
    std::vector<Object> objects_;
    std::unordered_map<int64_t, int> columns_, exact_;
    mutable std::unordered_map<int64_t, std::vector<int>> volumes_;
    int crystalCount_ = 0, magicBoxCount_ = 0, goodBoxCount_ = 0, crystalsInMap_ = 0;
};

}  // namespace solver
