/*
 * Converts star conditions and their display texts to and from JSON through the to_json and
 * from_json functions that nlohmann::json finds by argument type. Reading a condition goes through
 * ReadTexts for each display text, which hands the member on to the language reader.
 */
#include "model/StarConditionJSON.h"

#include "engine/JsonText.h"

namespace {

using Json = nlohmann::ordered_json;

// When j is no object or lacks the key, the texts keep their default, five empty strings.
LanguageCodeJSON ReadTexts(const Json& j, const char* key) {
    LanguageCodeJSON texts;
    if (j.is_object()) {
        auto it = j.find(key);
        if (it != j.end()) from_json(*it, texts);
    }
    return texts;
}

}  // namespace

void to_json(Json& j, const LanguageCodeJSON& v) {
    j = Json{{"en_US", v.en_US}, {"zh_HK", v.zh_HK}, {"zh_CN", v.zh_CN}};
    // An empty Spanish or Thai text gets no member at all, and from_json reads the absence back as
    // empty.
    if (!v.es_MX.empty()) j["es_MX"] = v.es_MX;
    if (!v.th_TH.empty()) j["th_TH"] = v.th_TH;
}

// Assigns all five fields, so nothing v held before survives a read.
void from_json(const Json& j, LanguageCodeJSON& v) {
    v.en_US = engine::JsonMemberOr(j, "en_US", std::string());
    v.zh_HK = engine::JsonMemberOr(j, "zh_HK", std::string());
    v.zh_CN = engine::JsonMemberOr(j, "zh_CN", std::string());
    v.es_MX = engine::JsonMemberOr(j, "es_MX", std::string());
    v.th_TH = engine::JsonMemberOr(j, "th_TH", std::string());
}

void to_json(Json& j, const StarConditionJSON& v) {
    j = Json{{"star_1", v.star_1},
             {"star_2", v.star_2},
             {"star_3", v.star_3},
             {"star_1_display", v.star_1_display},
             {"star_2_display", v.star_2_display},
             {"star_3_display", v.star_3_display}};
}

void from_json(const Json& j, StarConditionJSON& v) {
    v.star_1 = engine::JsonMemberOr(j, "star_1", std::string());
    v.star_2 = engine::JsonMemberOr(j, "star_2", std::string());
    v.star_3 = engine::JsonMemberOr(j, "star_3", std::string());
    v.star_1_display = ReadTexts(j, "star_1_display");
    v.star_2_display = ReadTexts(j, "star_2_display");
    v.star_3_display = ReadTexts(j, "star_3_display");
}
