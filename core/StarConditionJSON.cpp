/*
 * Converts star conditions and their display texts to and from JSON under the same keys both ways.
 * Reading is lenient: a missing key or a value of the wrong type becomes an empty string instead
 * of throwing.
 */
#include "core/StarConditionJSON.h"

namespace {

using Json = nlohmann::ordered_json;

std::string ReadString(const Json& j, const char* key) {
    // The value can be of any JSON type, since ReadTexts passes on whatever its key holds.
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

LanguageCodeJSON ReadTexts(const Json& j, const char* key) {
    LanguageCodeJSON texts;
    if (j.is_object()) {
        auto it = j.find(key);
        if (it != j.end()) from_json(*it, texts);
    }
    return texts;
}

}  // namespace

// An ordered_json keeps its keys in the order of insertion, so the order here is the order in the
// written text.
void to_json(Json& j, const LanguageCodeJSON& v) {
    j = Json{{"en_US", v.en_US}, {"zh_HK", v.zh_HK}, {"zh_CN", v.zh_CN}};
}

void from_json(const Json& j, LanguageCodeJSON& v) {
    v.en_US = ReadString(j, "en_US");
    v.zh_HK = ReadString(j, "zh_HK");
    v.zh_CN = ReadString(j, "zh_CN");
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
    v.star_1 = ReadString(j, "star_1");
    v.star_2 = ReadString(j, "star_2");
    v.star_3 = ReadString(j, "star_3");
    v.star_1_display = ReadTexts(j, "star_1_display");
    v.star_2_display = ReadTexts(j, "star_2_display");
    v.star_3_display = ReadTexts(j, "star_3_display");
}
