#pragma once

#include "config/LangType.h"

#include <nlohmann/json.hpp>

#include <string>

// A content text that carries its own translations (from data files).
struct LocalizationJSONClass {
    std::string zh_HK;
    std::string zh_CN;
    std::string en_US;
    std::string es_MX;
    std::string th_TH;

    // The text of a language (English for Portuguese and any other value).
    const std::string& GetValue(LangType langType) const;
    // The text of the current interface language.
    const std::string& GetCurrentLangValue() const;
};

void to_json(nlohmann::ordered_json& j, const LocalizationJSONClass& v);
// A missing or non-text member reads as "".
void from_json(const nlohmann::ordered_json& j, LocalizationJSONClass& v);
void from_json(const nlohmann::json& j, LocalizationJSONClass& v);
