#pragma once

#include <optional>
#include <string>

// Interface languages.
enum class LangType { English = 0, TraditionalChinese = 1, SimplifiedChinese = 2, Spanish = 3, Portuguese = 4, Thai = 5 };

// The member name of a language ("English", "TraditionalChinese", ...); the number for any other value.
inline std::string LangTypeName(LangType lang) {
    switch (lang) {
        case LangType::English: return "English";
        case LangType::TraditionalChinese: return "TraditionalChinese";
        case LangType::SimplifiedChinese: return "SimplifiedChinese";
        case LangType::Spanish: return "Spanish";
        case LangType::Portuguese: return "Portuguese";
        case LangType::Thai: return "Thai";
    }
    return std::to_string(static_cast<int>(lang));
}

// The code that names a language's terms-and-privacy file (code + ".txt"); none for a language without one.
inline std::optional<std::string> GetLangCodeForTNCPP(LangType lang) {
    switch (lang) {
        case LangType::English: return "en_US";
        case LangType::TraditionalChinese: return "zh_HK";
        case LangType::SimplifiedChinese: return "zh_CN";
        case LangType::Spanish: return "es_MX";
        case LangType::Thai: return "th_TH";
        case LangType::Portuguese: break;
    }
    return std::nullopt;
}
