/*
 * Turns a parsed stage definition into flat tile and object lists with hash lookups, so that
 * questions asked during play need no search through the definition. The constructor lays down the
 * floor first, because doors and broken floors are then stored as indices into the tile list.
 * Objects follow in a fixed order that sets their indices, and the limits, palette and star
 * conditions come last. After that the tile and object lists stay unchanged, which lets VolumesAt
 * compute the overlaps of a position once and keep them.
 */
#include "solver/Stage.h"

#include "model/StarConditionJSON.h"

#include <cmath>

namespace solver {

namespace {

// Where a switch stands relative to its position in the definition: the scene places each
// switch-and-door pair at this offset (scene x, scene depth = stage x, stage y).
constexpr float kSwitchOffsetX = 0.047f;
constexpr float kSwitchOffsetY = -0.021f;

// The robot's volume is a 0.5 cube lifted 0.05 above its tile; what stands on a tile has a
// 0.8 x 0.6 x 0.8 volume from the tile's top up. They meet when both ranges overlap.
bool Overlaps(float ox, float oy, float oz, int x, int y, int z) {
    // Sideways the limit is the sum of the half widths, 0.25 + 0.4 = 0.65, so an object one tile
    // away never touches the robot. In height the robot spans z + 0.05 to z + 0.55 and the object
    // oz to oz + 0.6, which gives oz between z - 0.55 and z + 0.55.
    return std::fabs(ox - static_cast<float>(x)) < 0.65f && std::fabs(oy - static_cast<float>(y)) < 0.65f &&
           oz > static_cast<float>(z) - 0.55f && oz < static_cast<float>(z) + 0.55f;
}

int YawOfCode(int code) {
    switch (code) {
        case 2: return 180;
        case 3: return 270;
        case 4: return 90;
        default: return 0;
    }
}

}  // namespace

Stage::Stage(const MapDataInfo& map, std::optional<int> totalLimit, SceneCapacity capacity) {
    const auto& floor = map.stageFloor;
    tiles_.reserve(floor.size());
    for (const MapTileInfo& t : floor) {
        // The casts drop fractions towards zero.
        Tile tile{static_cast<int>(t.position.x), static_cast<int>(t.position.y), static_cast<int>(t.position.z),
                  t.tileTypeId, t.isTileWalkable};
        const int index = static_cast<int>(tiles_.size());
        // try_emplace keeps the first entry of a key, so the order of the definition decides: with
        // (2, 3, 0) listed before (2, 3, 1), the column (2, 3) answers with the tile at height 0.
        // Later duplicates stay in tiles_ all the same.
        columns_.try_emplace(Key(tile.x, tile.y), index);
        exact_.try_emplace(Key(tile.x, tile.y, tile.z), index);
        tiles_.push_back(tile);
    }
    // Returns every tile at the position, duplicates included, where exact_ would give just the
    // first. The comparison is exact, so a position with a fraction matches no tile.
    auto tilesAt = [&](engine::Vector3 p) {
        std::vector<int> found;
        for (size_t i = 0; i < tiles_.size(); ++i)
            if (static_cast<float>(tiles_[i].x) == p.x && static_cast<float>(tiles_[i].y) == p.y &&
                static_cast<float>(tiles_[i].z) == p.z)
                found.push_back(static_cast<int>(i));
        return found;
    };

    if (!map.playerPositionList.empty()) {
        hasRobot = true;
        // Only the first player position is used; its w holds the facing code.
        const engine::Vector4 p = map.playerPositionList.front();
        startX = static_cast<int>(p.x);
        startY = static_cast<int>(p.y);
        startZ = static_cast<int>(p.z);
        startYaw = YawOfCode(static_cast<int>(p.w));
    }

    // Good crystals, then bad ones, then the boxes, as the scene builds them.
    for (engine::Vector3 p : map.collectablePositionList)
        objects_.push_back({ObjectKind::GoodCrystal, p.x, p.y, p.z, crystalCount_++, -1, {}});
    for (engine::Vector3 p : map.badCrystalPositionList)
        objects_.push_back({ObjectKind::BadCrystal, p.x, p.y, p.z, crystalCount_++, -1, {}});
    // Boxes carry on the crystal numbering and also count from 0 on their own: after 2 good and 1
    // bad crystals, the first box is crystal 3 and box 0.
    for (engine::Vector3 p : map.magicBoxPositionList)
        objects_.push_back({ObjectKind::MagicBox, p.x, p.y, p.z, crystalCount_++, magicBoxCount_++, {}});
    goodBoxCount_ = map.GetTotalNumOfGoodCrystal();
    crystalsInMap_ = static_cast<int>(map.collectablePositionList.size()) + goodBoxCount_;

    const int flags = std::min<int>(capacity.singlePlayerFlags, static_cast<int>(map.playerEndPointsList.size()));
    for (int n = 0; n < flags; ++n) {
        engine::Vector3 p = map.playerEndPointsList[n];
        objects_.push_back({ObjectKind::Goal, p.x, p.y, p.z, -1, -1, {}});
    }

    // A negative capacity is raised to 0 before the cast, since as a size_t it would become a huge
    // number and lift the limit.
    const size_t pairs = std::min<size_t>(static_cast<size_t>(std::max(capacity.switchPairs, 0)), map.floorSwitchList.size());
    for (size_t i = 0; i < pairs; ++i) {
        engine::Vector3 s = map.floorSwitchList[i];
        engine::Vector3 door = i < map.doorSwitchList.size() ? map.doorSwitchList[i] : engine::Vector3{0, 0, 0};
        // The offset moves the switch's volume only; the door's tiles are looked up at the
        // unshifted position.
        Object sw{ObjectKind::Switch, s.x + kSwitchOffsetX, s.y + kSwitchOffsetY, s.z, -1, -1, tilesAt(door)};
        // Every door starts closed.
        for (int t : sw.tiles) tiles_[t].walkable = false;
        objects_.push_back(std::move(sw));
    }

    // Broken tiles are drawn where the floor has them, except under the single player's goal.
    const bool hasGoal = !map.playerEndPointsList.empty();
    const engine::Vector3 goal = hasGoal ? map.playerEndPointsList.front() : engine::Vector3{};
    for (const MapTileInfo& t : floor) {
        if (t.tileTypeId != 2) continue;
        if (hasGoal && t.position == goal) continue;
        objects_.push_back({ObjectKind::BrokenFloor, t.position.x, t.position.y, t.position.z, -1, -1, tilesAt(t.position)});
    }

    if (totalLimit) mainLimit = *totalLimit;
    palette = map.commandsAvailableList;
    preset = LayOutPreset(map.presetCommands);
    // A limit of -2 from the layout leaves the default in place, while -1 passes through as
    // unlimited.
    if (preset.functionOneLimit != -2) functionOneLimit = preset.functionOneLimit;
    if (preset.functionTwoLimit != -2) functionTwoLimit = preset.functionTwoLimit;
    if (auto document = ParseJsonObject(map.starConditionJson)) {
        StarConditionJSON conditions = document->get<StarConditionJSON>();
        star2 = conditions.star_2;
        star3 = conditions.star_3;
    }
}

Stage Stage::FromText(std::string_view text, std::string_view source, SceneCapacity capacity) {
    MapDataInfo map = MapDataInfo::Parse(text, source);
    std::optional<int> total;
    if (auto document = ParseJsonObject(text)) {
        auto it = document->find("limitation");
        // When several entries carry the total's type, the last one wins.
        if (it != document->end() && it->is_array())
            for (const auto& entry : *it)
                if (ReadJsonInt(entry, "typeId") == static_cast<int>(CommandActions::TotalCommands))
                    total = ReadJsonInt(entry, "limitCount");
    }
    return Stage(map, total, capacity);
}

int Stage::ColumnTile(int x, int y) const {
    auto it = columns_.find(Key(x, y));
    return it == columns_.end() ? -1 : it->second;
}

int Stage::TileAt(int x, int y, int z) const {
    auto it = exact_.find(Key(x, y, z));
    return it == exact_.end() ? -1 : it->second;
}

std::vector<int> Stage::Overlapping(int x, int y, int z) const {
    std::vector<int> found;
    for (size_t i = 0; i < objects_.size(); ++i)
        if (Overlaps(objects_[i].x, objects_[i].y, objects_[i].z, x, y, z)) found.push_back(static_cast<int>(i));
    return found;
}

// Positions with no overlap are cached too. A returned reference stays valid while later calls add
// entries, because unordered_map does not move its elements when it grows. The cache is written
// from a const method, so threads sharing one Stage need a lock.
const std::vector<int>& Stage::VolumesAt(int x, int y, int z) const {
    const int64_t key = Key(x, y, z);
    auto it = volumes_.find(key);
    if (it != volumes_.end()) return it->second;
    return volumes_.emplace(key, Overlapping(x, y, z)).first->second;
}

}  // namespace solver
