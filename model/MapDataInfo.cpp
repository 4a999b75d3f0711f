/*
 * Turns the JSON text of a stage into the typed lists of MapDataInfo. Load reads a size-capped
 * file and passes its text to Parse, which parses it and hands the document to the constructor.
 * The constructor first runs the checks that can refuse a stage, then fills the lists through
 * small readers that replace missing or mistyped values with 0 or an empty array. Its last step
 * also writes the total block limit to the shared GameDataCtx::commandsAvailable, so parsing a
 * stage changes state outside the object.
 */
#include "model/MapDataInfo.h"

#include "engine/CappedFile.h"
#include "engine/JsonText.h"
#include "model/CommandTypes.h"
#include "model/GameDataCtx.h"
#include "model/StageDefinitionError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kTotalCommands = 13;  // the limitation kind that holds the total block limit

// Values of "typeId" in the entries of "additonal"; they are a separate numbering from the tile
// kinds and the command ids.
enum AdditionalKind { kGoodCrystal = 1, kSwitchAndDoor = 2, kFire = 3, kMagicBox = 4, kBadCrystal = 5 };

// Returns a pointer into node, valid only while node lives unchanged, or nullptr. The object test
// lets the readers below take array entries of any type: a bare number in "stageMap" has no
// members, so its coordinates read as 0.
const Json* Member(const Json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

int ReadInt(const Json& node, const char* key) {
    const Json* v = Member(node, key);
    if (!v || !v->is_number()) return 0;
    // is_number_integer is also true for unsigned values, hence the second test. The parser stores
    // whole numbers without a minus sign as unsigned, so 5 takes the next branch and -1 takes this
    // one.
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        auto i = v->get<std::int64_t>();
        if (i > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        if (i < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        return static_cast<int>(i);
    }
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(u);
    }
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. The limits are tested before
    // the cast because converting a double outside the range of int is undefined; 1e12 therefore
    // becomes 2147483647.
    double d = std::trunc(v->get<double>());
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

float ReadFloat(const Json& node, const char* key) {
    const Json* v = Member(node, key);
    if (!v || !v->is_number()) return 0;
    double d = v->get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    // Clamped while still a double, since a value such as 1e300 does not fit a float.
    return static_cast<float>(std::clamp(d, -kMax, kMax));
}

const Json& ReadArray(const Json& node, const char* key) {
    // Static, so that the reference returned for a missing or mistyped array stays valid after the
    // call. Otherwise the reference points into node, and callers must keep the document alive
    // while they use it.
    static const Json kEmpty = Json::array();
    const Json* v = Member(node, key);
    return (v && v->is_array()) ? *v : kEmpty;
}

// A tile coordinate (or direction code) kept as a float: within +-2^24 every whole number has an
// exact float, so the robot's tile read back from its position is the same int (beyond, a
// coordinate of 2147483647 read back as 2147483648, which no int holds).
constexpr int kMaxCoordinate = 1 << 24;

int ReadCoordinate(const Json& node, const char* key) {
    return std::clamp(ReadInt(node, key), -kMaxCoordinate, kMaxCoordinate);
}

// Unlike ReadCoordinate this keeps fractions, so an object may stand at 2.5; only the range is
// held to the same bounds.
engine::Vector3 ReadPosition(const Json& entry, const char* kx, const char* ky, const char* kz) {
    constexpr auto kMax = static_cast<float>(kMaxCoordinate);
    return {std::clamp(ReadFloat(entry, kx), -kMax, kMax), std::clamp(ReadFloat(entry, ky), -kMax, kMax),
            std::clamp(ReadFloat(entry, kz), -kMax, kMax)};
}

// How deeply arrays and objects nest in node (a scalar is 0), counted without recursion. Stops
// counting once limit is passed.
int NestingDepth(const Json& node, int limit) {
    // One container that is still being walked, with the child to visit next and its own depth,
    // where the root counts as 1.
    struct Open {
        const Json* container;
        Json::const_iterator next;
        int depth;
    };
    if (!node.is_structured()) return 0;
    std::vector<Open> stack{{&node, node.cbegin(), 1}};
    int deepest = 1;
    // With a limit of 64 the walk ends as soon as a depth of 65 is seen, so the result is exact up
    // to the limit and beyond it only says "too deep".
    while (!stack.empty() && deepest <= limit) {
        Open& top = stack.back();
        if (top.next == top.container->cend()) {
            stack.pop_back();
            continue;
        }
        // The iterator moves on before push_back, which may reallocate the stack and leave top
        // dangling. The child reference stays good because it refers to the document, not to the
        // stack.
        const Json& child = *top.next++;
        if (!child.is_structured()) continue;
        int depth = top.depth + 1;
        deepest = std::max(deepest, depth);
        stack.push_back({&child, child.cbegin(), depth});
    }
    return deepest;
}


// Meant for values that are not objects: the number types share the default branch, and an object
// would land there too.
std::string DescribeType(const Json& node) {
    switch (node.type()) {
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::null: return "null";
        case Json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

}  // namespace

namespace {
// Builds the error without throwing it, so that Parse and the constructor report excessive depth
// in the same words.
StageDefinitionError TooDeep(std::string_view source) {
    return StageDefinitionError(std::string(source), "arrays and objects nest deeper than " +
                                                         std::to_string(MapDataInfo::kMaxStageDepth) + " levels");
}
void RefuseBeyond(std::string_view source, std::size_t count, std::size_t limit, const char* what,
                  const char* key) {
    // The limit itself is allowed: 4096 tiles pass, 4097 are refused.
    if (count <= limit) return;
    throw StageDefinitionError(std::string(source), "\"" + std::string(key) + "\" holds " + std::to_string(count) +
                                                        " " + what + "; a stage holds at most " +
                                                        std::to_string(limit));
}

// Tiles on one place: the trigger volumes of copies all touch each other, pair by pair.
void RefuseCrowdedPlaces(std::string_view source, const Json& stageMap) {
    std::map<std::tuple<int, int, int>, std::size_t> onPlace;
    for (const Json& tile : stageMap) {
        // Places are compared after clamping, as they will stand in stageFloor. Tiles at x
        // 20000000 and x 30000000 both become 16777216 and count as one place if y and z agree.
        auto place = std::make_tuple(ReadCoordinate(tile, "posX"), ReadCoordinate(tile, "posY"),
                                     ReadCoordinate(tile, "posZ"));
        if (++onPlace[place] > MapDataInfo::kMaxTilesOnOnePlace) {
            throw StageDefinitionError(
                std::string(source), "\"stageMap\" has more than " + std::to_string(MapDataInfo::kMaxTilesOnOnePlace) +
                                         " tiles at " + std::to_string(std::get<0>(place)) + "," +
                                         std::to_string(std::get<1>(place)) + "," + std::to_string(std::get<2>(place)) +
                                         "; a stage holds at most " + std::to_string(MapDataInfo::kMaxTilesOnOnePlace) +
                                         " on one place");
        }
    }
}

// Counts the preset blocks (objects in "presetCommand" and in the "commands" of its entries) and
// checks how loops and ifs nest: a function's blocks start again in their own panel.
void CheckPresetBlocks(std::string_view source, const Json& entries, int depth, std::size_t& count) {
    for (const Json& entry : entries) {
        if (!entry.is_object()) continue;
        // The count is shared by reference through the whole recursion, so nested blocks and
        // function blocks draw on the same 256. It is tested before descending, which stops the
        // walk at block 257.
        if (++count > MapDataInfo::kMaxPresetBlocks) {
            throw StageDefinitionError(std::string(source), "\"presetCommand\" holds more than " +
                                                                std::to_string(MapDataInfo::kMaxPresetBlocks) +
                                                                " blocks; a stage holds at most " +
                                                                std::to_string(MapDataInfo::kMaxPresetBlocks));
        }
        const int type = ReadInt(entry, "type");
        const Json& commands = ReadArray(entry, "commands");
        const bool loopOrIf = type == static_cast<int>(CommandActions::Loop) || type == static_cast<int>(CommandActions::If);
        const bool function =
            type == static_cast<int>(CommandActions::FunctionOne) || type == static_cast<int>(CommandActions::FunctionTwo);
        // The depth is the number of loops and ifs around this entry within its panel. A loop at
        // depth 0 may hold an if at depth 1, but a loop inside that if has depth 2 and is refused
        // as "3 levels deep".
        if (loopOrIf && depth >= MapDataInfo::kMaxPresetNesting) {
            throw StageDefinitionError(std::string(source),
                                       "\"presetCommand\" nests a loop or if " + std::to_string(depth + 1) +
                                           " levels deep; a loop or if stands inside at most " +
                                           std::to_string(MapDataInfo::kMaxPresetNesting - 1) + " loop or if");
        }
        // Only these kinds are descended into; "commands" on another block is neither counted nor
        // checked. A function restarts at depth 0, so a call inside two loops may itself hold a
        // loop with an if.
        if (loopOrIf) CheckPresetBlocks(source, commands, depth + 1, count);
        else if (function) CheckPresetBlocks(source, commands, 0, count);
    }
}

}  // namespace

MapDataInfo::MapDataInfo(const Json& mapNode, std::string_view source) {
    if (!mapNode.is_object()) {
        throw StageDefinitionError(std::string(source), "the top level is " + DescribeType(mapNode) + ", not an object");
    }
    // Copying or writing out a value nests as deeply as the value does; a stage never comes near this.
    if (NestingDepth(mapNode, kMaxStageDepth) > kMaxStageDepth) throw TooDeep(source);

    const Json& players = ReadArray(mapNode, "players");
    const Json& stageMap = ReadArray(mapNode, "stageMap");
    const Json& additional = ReadArray(mapNode, "additonal");
    const Json& limitation = ReadArray(mapNode, "limitation");
    // These refusals run before the lists are filled and before GameDataCtx is written, so a stage
    // refused here leaves the previous total limit in place.
    RefuseBeyond(source, stageMap.size(), kMaxTiles, "tiles", "stageMap");
    RefuseBeyond(source, players.size(), kMaxRobots, "robots", "players");
    RefuseBeyond(source, additional.size(), kMaxObjects, "objects", "additonal");
    RefuseBeyond(source, limitation.size(), kMaxLimitations, "limitation entries", "limitation");
    RefuseCrowdedPlaces(source, stageMap);
    std::size_t presetBlocks = 0;
    CheckPresetBlocks(source, ReadArray(mapNode, "presetCommand"), 0, presetBlocks);
    if (const Json* condition = Member(mapNode, "starCondition"); condition && condition->is_object()) {
        starConditionJson = condition->dump();
    }
    // A deep copy, because mapNode may be gone after construction. The entries are kept as
    // written, so whoever reads them meets the same missing or mistyped members as here.
    presetCommands = ReadArray(mapNode, "presetCommand");
    // Only a number equal to 1 switches this on; the JSON value true is no number and leaves it
    // false.
    if (const Json* ar = Member(mapNode, "isArModeOn"); ar && ar->is_number()) isArModeOn = ar->get<double>() == 1.0;
    goodCrystalCount = ReadInt(mapNode, "totalNoOfCrystal");

    // Room for the map tiles plus the one goal tile that each robot adds below.
    stageFloor.reserve(stageMap.size() + players.size());
    for (const Json& tile : stageMap) {
        stageFloor.emplace_back(ReadCoordinate(tile, "posX"), ReadCoordinate(tile, "posY"), ReadCoordinate(tile, "posZ"),
                                ReadInt(tile, "typeId"));
    }

    // Each robot adds one entry to playerPositionList and one to playerEndPointsList, so the same
    // index means the same robot in both.
    for (const Json& player : players) {
        playerPositionList.emplace_back(static_cast<float>(ReadCoordinate(player, "startPosX")),
                                        static_cast<float>(ReadCoordinate(player, "startPosY")),
                                        static_cast<float>(ReadCoordinate(player, "startPosZ")),
                                        static_cast<float>(ReadCoordinate(player, "startRotation")));
        int ex = ReadCoordinate(player, "endPosX"), ey = ReadCoordinate(player, "endPosY"),
            ez = ReadCoordinate(player, "endPosZ");
        playerEndPointsList.emplace_back(static_cast<float>(ex), static_cast<float>(ey), static_cast<float>(ez));
        stageFloor.emplace_back(ex, ey, ez, 1);  // the goal always stands on a walkable floor tile
    }

    for (const Json& item : additional) {
        engine::Vector3 first = ReadPosition(item, "pos1X", "pos1Y", "pos1Z");
        switch (ReadInt(item, "typeId")) {
            case kGoodCrystal: collectablePositionList.push_back(first); break;
            // The switch and its door are pushed together, which keeps the two lists the same
            // length and pairs them by index. An entry without "pos2" members still adds a door,
            // at 0,0,0.
            case kSwitchAndDoor:
                floorSwitchList.push_back(first);
                doorSwitchList.push_back(ReadPosition(item, "pos2X", "pos2Y", "pos2Z"));
                break;
            case kFire: firePositionList.push_back(first); break;
            case kMagicBox: magicBoxPositionList.push_back(first); break;
            case kBadCrystal: badCrystalPositionList.push_back(first); break;
            // Other kinds are skipped without an error.
            default: break;
        }
    }

    for (const Json& limit : limitation) {
        int typeId = ReadInt(limit, "typeId");
        int count = ReadInt(limit, "limitCount");
        // The total goes to its own field and not into the palette list. If several entries carry
        // it, the last one wins; without one the field stays 0 while GameDataCtx keeps the value
        // of the stage before.
        if (typeId == kTotalCommands) {
            entireCommandsSizeList = count;
            GameDataCtx::commandsAvailable = count;
        } else {
            commandsAvailableList.push_back({typeId, count});
        }
    }
}

MapDataInfo MapDataInfo::Parse(std::string_view text, std::string_view source) {
    engine::JsonTextFault fault;
    Json document = engine::ParseJsonText<Json>(text, kMaxStageDepth, &fault);
    // Tested before the general failure so that excessive nesting gets its own message rather than
    // the "not a JSON document" one.
    if (fault.kind == engine::JsonTextFault::Kind::TooDeep) throw TooDeep(source);
    if (document.is_discarded()) {
        // A syntax fault ("syntax error while parsing value ...", with its line and column), or a
        // number too large for any number type (no position).
        throw StageDefinitionError(std::string(source), "not a JSON document: " + fault.message, fault.line,
                                   fault.column);
    }
    // The document is local, which works because the constructor copies what it keeps and holds no
    // reference into it.
    return MapDataInfo(document, source);
}

MapDataInfo MapDataInfo::Load(const std::filesystem::path& file) {
    // The cap is 4 x 1048576 = 4194304 bytes. A file that cannot be read and one that is too long
    // both end as a StageDefinitionError naming the path.
    engine::CappedFileText text = engine::ReadCappedFile(file, kMaxDefinitionBytes);
    if (!text) {
        throw StageDefinitionError(file.generic_string(),
                                   engine::DescribeCappedFileError(text.error, kMaxDefinitionBytes));
    }
    return Parse(text.text, file.generic_string());
}

// The code is stored as the fourth float of a playerPositionList entry; the clamp in
// ReadCoordinate makes its way back to an int exact.
float MapDataInfo::YawOfDirection(int directionCode) {
    switch (directionCode) {
        case 2: return 180;
        case 3: return 270;
        case 4: return 90;
        default: return 0;
    }
}
