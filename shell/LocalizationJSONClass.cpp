/*
 * Picks one of five stored translations by language and converts the set to and from JSON under
 * the same five keys. GetCurrentLangValue asks the language manager for the language and passes it
 * to GetValue, whose result refers to a member and so lives only as long as this object.
 */
#include "shell/LocalizationJSONClass.h"

#include "engine/Singleton.h"
#include "shell/LanguageManager.h"

const std::string& LocalizationJSONClass::GetValue(LangType langType) const {
    switch (langType) {
        case LangType::TraditionalChinese: return zh_HK;
        case LangType::SimplifiedChinese: return zh_CN;
        case LangType::Spanish: return es_MX;
        case LangType::Thai: return th_TH;
        case LangType::English:
        case LangType::Portuguese: break;
    }
    return en_US;
}

const std::string& LocalizationJSONClass::GetCurrentLangValue() const {
    LanguageManager* lm = engine::Singleton<LanguageManager>::Instance();
    return GetValue(lm ? lm->Lang() : LangType::English);
}

void to_json(nlohmann::ordered_json& j, const LocalizationJSONClass& v) {
    j = nlohmann::ordered_json{
        {"zh_HK", v.zh_HK}, {"zh_CN", v.zh_CN}, {"en_US", v.en_US}, {"es_MX", v.es_MX}, {"th_TH", v.th_TH}};
}

namespace {
// A template because json and ordered_json are different types. Every field is assigned, so no old
// text survives a read: {"en_US": 5} leaves all five empty instead of throwing.
template <class Json>
void read(const Json& j, LocalizationJSONClass& v) {
    auto text = [&](const char* key) {
        if (!j.is_object()) return std::string();
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->template get<std::string>() : std::string();
    };
    v.zh_HK = text("zh_HK");
    v.zh_CN = text("zh_CN");
    v.en_US = text("en_US");
    v.es_MX = text("es_MX");
    v.th_TH = text("th_TH");
}
}  // namespace

void from_json(const nlohmann::ordered_json& j, LocalizationJSONClass& v) { read(j, v); }
void from_json(const nlohmann::json& j, LocalizationJSONClass& v) { read(j, v); }
