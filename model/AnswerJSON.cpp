/*
 * Converts programs of nested blocks to and from JSON. Text first passes ParseJsonObject, which
 * accepts nothing but an object, and then the from_json overloads that the JSON library calls from
 * get. Reading recurses between ReadAnswer and ReadList, with a depth counter that ends it, and
 * puts 0 or an empty list in place of unusable values. Writing recurses between AnswerListToJson
 * and to_json.
 */
#include "model/AnswerJSON.h"

#include "engine/JsonText.h"

#include <cmath>
#include <cstdint>
#include <limits>

using nlohmann::ordered_json;

namespace {

const ordered_json* FindMember(const ordered_json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void ReadAnswer(const ordered_json& j, AnswerJSON& v, int depth);

std::vector<AnswerJSON> ReadList(const ordered_json& object, std::string_view key, int depth) {
    std::vector<AnswerJSON> list;
    const ordered_json* array = FindMember(object, key);
    // The top list is read at depth 0 and the deepest at 31. A child list that would be read at 32
    // comes back empty, while the block that owns it is kept.
    if (!array || !array->is_array() || depth >= kMaxAnswerDepth) return list;
    list.reserve(array->size());
    for (const auto& entry : *array) {
        AnswerJSON block;
        ReadAnswer(entry, block, depth + 1);
        list.push_back(std::move(block));
    }
    return list;
}

void ReadAnswer(const ordered_json& j, AnswerJSON& v, int depth) {
    v.id = ReadJsonInt(j, "id");
    v.order = ReadJsonInt(j, "order");
    v.actionId = ReadJsonInt(j, "actionId");
    v.count = ReadJsonInt(j, "count");
    v.condition = ReadJsonInt(j, "condition");
    v.child = ReadList(j, "child", depth);
}

}  // namespace

int ReadJsonInt(const ordered_json& object, std::string_view key) {
    const ordered_json* value = FindMember(object, key);
    if (!value) return 0;
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // Has to come before the signed test: is_number_integer is true for unsigned values too, and
    // one above the int64 range would turn negative there.
    if (value->is_number_unsigned()) {
        auto u = value->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(hi) ? hi : static_cast<int>(u);
    }
    if (value->is_number_integer()) {
        auto i = value->get<std::int64_t>();
        return i < lo ? lo : i > hi ? hi : static_cast<int>(i);
    }
    if (value->is_number_float()) {
        double d = value->get<double>();
        // NaN fails both range tests below, and casting it to int is undefined.
        if (std::isnan(d)) return 0;
        if (d <= lo) return lo;
        if (d >= hi) return hi;
        return static_cast<int>(d);
    }
    return 0;
}

std::optional<ordered_json> ParseJsonObject(std::string_view text) {
    auto document = engine::ParseJsonText<ordered_json>(text, kMaxJsonDepth, nullptr, engine::JsonDeepPolicy::Drop);
    if (!document.is_object()) return std::nullopt;
    return document;
}

ordered_json AnswerListToJson(const std::vector<AnswerJSON>& list) {
    ordered_json array = ordered_json::array();
    // push_back converts the block through to_json, which calls back here for its children.
    for (const auto& block : list) array.push_back(block);
    return array;
}

std::vector<AnswerJSON> ReadAnswerList(const ordered_json& object, std::string_view key) {
    return ReadList(object, key, 0);
}

void to_json(ordered_json& j, const AnswerJSON& v) {
    j = ordered_json::object();
    j["id"] = v.id;
    j["order"] = v.order;
    j["actionId"] = v.actionId;
    j["count"] = v.count;
    j["condition"] = v.condition;
    j["child"] = AnswerListToJson(v.child);
}

void from_json(const ordered_json& j, AnswerJSON& v) { ReadAnswer(j, v, 0); }

void to_json(ordered_json& j, const EntireAnswerJSON& v) {
    j = ordered_json::object();
    j["answer"] = AnswerListToJson(v.answer);
}

void from_json(const ordered_json& j, EntireAnswerJSON& v) { v.answer = ReadAnswerList(j, "answer"); }

std::string EntireAnswerJSON::ToJsonText() const { return ordered_json(*this).dump(); }

std::optional<EntireAnswerJSON> EntireAnswerJSON::FromJsonText(std::string_view text) {
    auto document = ParseJsonObject(text);
    if (!document) return std::nullopt;
    // An object without an "answer" array still gives a value, with an empty program.
    return document->get<EntireAnswerJSON>();
}
