#include "model/MapDataInfo.h"

#include "model/GameDataCtx.h"
#include "model/StageDefinitionError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kTotalCommands = 13;  // the limitation kind that holds the total block limit

enum AdditionalKind { kGoodCrystal = 1, kSwitchAndDoor = 2, kFire = 3, kMagicBox = 4, kBadCrystal = 5 };

const Json* Member(const Json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

int ReadInt(const Json& node, const char* key) {
    const Json* v = Member(node, key);
    if (!v || !v->is_number()) return 0;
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
    return static_cast<float>(std::clamp(d, -kMax, kMax));
}

const Json& ReadArray(const Json& node, const char* key) {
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

engine::Vector3 ReadPosition(const Json& entry, const char* kx, const char* ky, const char* kz) {
    constexpr auto kMax = static_cast<float>(kMaxCoordinate);
    return {std::clamp(ReadFloat(entry, kx), -kMax, kMax), std::clamp(ReadFloat(entry, ky), -kMax, kMax),
            std::clamp(ReadFloat(entry, kz), -kMax, kMax)};
}

// How deeply arrays and objects nest in node (a scalar is 0), counted without recursion. Stops
// counting once limit is passed.
int NestingDepth(const Json& node, int limit) {
    struct Open {
        const Json* container;
        Json::const_iterator next;
        int depth;
    };
    if (!node.is_structured()) return 0;
    std::vector<Open> stack{{&node, node.cbegin(), 1}};
    int deepest = 1;
    while (!stack.empty() && deepest <= limit) {
        Open& top = stack.back();
        if (top.next == top.container->cend()) {
            stack.pop_back();
            continue;
        }
        const Json& child = *top.next++;
        if (!child.is_structured()) continue;
        int depth = top.depth + 1;
        deepest = std::max(deepest, depth);
        stack.push_back({&child, child.cbegin(), depth});
    }
    return deepest;
}

// Reads the digits at the front of text into value (at most a few billion) and drops them.
bool ReadNumber(std::string_view& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}
// The parser's message quotes what it read last, which can be most of a long text.
std::string Shortened(std::string_view message) {
    constexpr size_t kMax = 200;
    if (message.size() <= kMax) return std::string(message);
    return std::string(message.substr(0, kMax)) + "...";
}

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
StageDefinitionError TooDeep(std::string_view source) {
    return StageDefinitionError(std::string(source), "arrays and objects nest deeper than " +
                                                         std::to_string(MapDataInfo::kMaxStageDepth) + " levels");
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
    if (const Json* condition = Member(mapNode, "starCondition"); condition && condition->is_object()) {
        starConditionJson = condition->dump();
    }
    presetCommands = ReadArray(mapNode, "presetCommand");
    if (const Json* ar = Member(mapNode, "isArModeOn"); ar && ar->is_number()) isArModeOn = ar->get<double>() == 1.0;
    goodCrystalCount = ReadInt(mapNode, "totalNoOfCrystal");

    stageFloor.reserve(stageMap.size() + players.size());
    for (const Json& tile : stageMap) {
        stageFloor.emplace_back(ReadCoordinate(tile, "posX"), ReadCoordinate(tile, "posY"), ReadCoordinate(tile, "posZ"),
                                ReadInt(tile, "typeId"));
    }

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
            case kSwitchAndDoor:
                floorSwitchList.push_back(first);
                doorSwitchList.push_back(ReadPosition(item, "pos2X", "pos2Y", "pos2Z"));
                break;
            case kFire: firePositionList.push_back(first); break;
            case kMagicBox: magicBoxPositionList.push_back(first); break;
            case kBadCrystal: badCrystalPositionList.push_back(first); break;
            default: break;
        }
    }

    for (const Json& limit : limitation) {
        int typeId = ReadInt(limit, "typeId");
        int count = ReadInt(limit, "limitCount");
        if (typeId == kTotalCommands) {
            entireCommandsSizeList = count;
            GameDataCtx::commandsAvailable = count;
        } else {
            commandsAvailableList.push_back({typeId, count});
        }
    }
}

MapDataInfo MapDataInfo::Parse(std::string_view text, std::string_view source) {
    Json document;
    try {
        // Refused while parsing: the parser itself copies members as deeply as they nest.
        Json::parser_callback_t refuseDeep = [&](int depth, Json::parse_event_t event, Json&) {
            bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
            if (opens && depth >= kMaxStageDepth) throw TooDeep(source);
            return true;
        };
        document = Json::parse(text.begin(), text.end(), refuseDeep);
    } catch (const Json::exception& e) {
        // A syntax fault, or a number too large for any number type (out_of_range, no position):
        // "[json.exception.parse_error.101] parse error at line 2, column 5: syntax error ..."
        std::string_view what = e.what();
        if (auto bracket = what.find("] "); bracket != std::string_view::npos) what.remove_prefix(bracket + 2);
        int line = 0, column = 0;
        if (auto at = what.find("at line "); at != std::string_view::npos) {
            std::string_view rest = what.substr(at + 8);
            bool lineRead = ReadNumber(rest, line) && rest.substr(0, 9) == ", column ";
            if (lineRead) rest.remove_prefix(9);
            if (lineRead && ReadNumber(rest, column) && rest.substr(0, 2) == ": ") what = rest.substr(2);
            else line = column = 0;
        }
        throw StageDefinitionError(std::string(source), "not a JSON document: " + Shortened(what), line, column);
    }
    return MapDataInfo(document, source);
}

MapDataInfo MapDataInfo::Load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw StageDefinitionError(file.generic_string(), "no such file");
    if (!std::filesystem::is_regular_file(file, ec)) throw StageDefinitionError(file.generic_string(), "not a regular file");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) throw StageDefinitionError(file.generic_string(), "cannot read the file");
    return Parse(text.str(), file.generic_string());
}

float MapDataInfo::YawOfDirection(int directionCode) {
    switch (directionCode) {
        case 2: return 180;
        case 3: return 270;
        case 4: return 90;
        default: return 0;
    }
}
