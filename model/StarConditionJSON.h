#pragma once

#include <nlohmann/json.hpp>

#include <string>

// One text per interface language. Spanish and Thai are written out only when they are given,
// so a record of the three original languages keeps its three-member form.
struct LanguageCodeJSON {
    std::string en_US;
    std::string zh_HK;
    std::string zh_CN;
    std::string es_MX;
    std::string th_TH;
};

// The "starCondition" object of a stage definition. Missing keys, and values that are not
// strings (or objects for the display texts), read as empty.
struct StarConditionJSON {
    std::string star_1;  // never evaluated: every win earns the first star
    std::string star_2;
    std::string star_3;
    LanguageCodeJSON star_1_display;
    LanguageCodeJSON star_2_display;
    LanguageCodeJSON star_3_display;
};

void to_json(nlohmann::ordered_json& j, const LanguageCodeJSON& v);
void from_json(const nlohmann::ordered_json& j, LanguageCodeJSON& v);
void to_json(nlohmann::ordered_json& j, const StarConditionJSON& v);
void from_json(const nlohmann::ordered_json& j, StarConditionJSON& v);
