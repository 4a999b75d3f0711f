/*
 * Reads a briefing leniently from JSON, so that no missing or mistyped member raises an exception.
 */
#include "progression/StageInfo.h"

namespace {

std::string TextOf(const nlohmann::ordered_json& object, const char* key) {
    if (!object.is_object()) return "";
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

StageInfo StageInfo::FromJson(const nlohmann::ordered_json& info) {
    StageInfo stage;
    stage.objective = TextOf(info, "objective");
    if (!info.is_object() || !info.contains("imagesAndText") || !info["imagesAndText"].is_array()) return stage;
    // An entry that is not an object still adds an element, with both texts empty, so positions
    // match the source array.
    for (const auto& entry : info["imagesAndText"]) stage.imagesAndText.push_back({TextOf(entry, "image"), TextOf(entry, "text")});
    return stage;
}
