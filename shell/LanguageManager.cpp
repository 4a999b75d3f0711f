/*
 * Loads one table of words per language and answers look-ups by key, with the root language as
 * fallback. Awake reads the chosen language and fills languagesSelection, which the GetWord
 * overloads then search through lookUp. SetLang changes the language, stores it and tells the
 * listeners, who can then fetch their words again. Labels can also be filled in bulk with SetWord.
 */
#include "shell/LanguageManager.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/UIGraphics.h"
#include "shell/GameSetting.h"

#include <pugixml.hpp>

namespace {

// Awake dereferences TableResource for each entry without a check, so a language may be listed
// here only if it has a table there. Portuguese has none and is left out.
constexpr LangType kTableOrder[] = {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese,
                                    LangType::Spanish, LangType::Thai};

// One pass that builds the result, so a text with many occurrences costs no more than its length.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search string matches everywhere without moving forward, so the loop below would
    // never end.
    if (from.empty()) return;
    size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    size_t done = 0;
    // With "a~b~" and "~" as the search string, matches at 1 and 3 move done to 2 and then 4. The
    // search resumes after each match in the source text, so inserted text is not scanned again in
    // this pass.
    for (; at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out += to;
        done = at + from.size();
    }
    out.append(text, done, std::string::npos);
    text = std::move(out);
}

// "{1}" takes the first string, then "{2}" the second, and so on; placeholders past the last string stay.
std::string fillPlaceholders(std::string text, const std::vector<std::string>& strings) {
    // Index 0 fills "{1}": "{1} of {2}" with "3" and "5" becomes "3 of {2}", then "3 of 5".
    for (size_t i = 0; i < strings.size(); ++i) replaceAll(text, "{" + std::to_string(i + 1) + "}", strings[i]);
    return text;
}

}  // namespace

void LanguageManager::Awake() {
    // On a first run this call also derives and stores the language.
    curLang = GameSetting::Language();
    for (LangType lang : kTableOrder) {
        // A table that fails to load is only logged, and the loop goes on; look-ups in that
        // language then use the root language's words.
        if (!LoadLanguageFile(*TableResource(lang), lang))
            QVLOG_Important(" Fail to load language = " + LangTypeName(lang), Log::Category::General);
    }
}

std::optional<std::string> LanguageManager::TableResource(LangType lang) {
    switch (lang) {
        case LangType::English: return "Localization/LangString_en";
        case LangType::TraditionalChinese: return "Localization/LangString_tc";
        case LangType::SimplifiedChinese: return "Localization/LangString_sc";
        case LangType::Spanish: return "Localization/LangString_es";
        case LangType::Thai: return "Localization/LangString_th";
        // With no table for Portuguese, lookUp goes on to the root language, which is never
        // Portuguese.
        case LangType::Portuguese: break;
    }
    return std::nullopt;
}

bool LanguageManager::LoadLanguageFile(const std::string& filename, LangType langType) {
    QVLOG_Normal(filename, Log::Category::General);
    auto text = engine::Resources::LoadText(filename, kMaxLanguageTableBytes);
    if (!text) {
        QVLOG_Normal("Fail to load the text Asset. Asset name = " + filename, Log::Category::General);
        return false;
    }
    txtAssetContent = *text;

    pugi::xml_document doc;
    // A parse failure returns before languagesSelection is touched, so it neither creates an empty
    // table nor clears one loaded earlier.
    pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size());
    if (!parsed) {
        QVLOG_Normal("Fail to create XmlReader. Asset name = " + filename, Log::Category::General);
        return false;
    }

    auto& words = languagesSelection[langType];
    words.clear();
    pugi::xml_node root = doc.child("Data");
    // Without a Data element the language keeps an empty table and counts as loaded; each of its
    // look-ups then misses the key and tries the root language.
    if (!root) {
        QVLOG_Normal("The table has no Data element. Asset name = " + filename, Log::Category::General);
        return true;
    }
    // The path finds D elements at any depth below Data, so they may be grouped under other
    // elements.
    for (pugi::xpath_node found : root.select_nodes(".//D")) {
        pugi::xml_node d = found.node();
        pugi::xml_attribute key = d.attribute("Key");
        if (!key) {
            QVLOG_Normal("A D element without Key is skipped. Asset name = " + filename, Log::Category::General);
            continue;
        }
        // emplace does not overwrite, so the first text of a repeated key stays. A missing String
        // attribute reads as empty text, which still counts as a found word and does not lead to
        // the root language.
        if (!words.emplace(key.value(), d.attribute("String").value()).second)
            QVLOG_Normal("Repeated key " + std::string(key.value()) + " keeps its first text. Asset name = " + filename,
                         Log::Category::General);
    }
    return true;
}

// curLang changes before the listeners run, so the words and fonts they fetch are already those of
// the new language.
void LanguageManager::SetLang(LangType value) {
    LangType previous = curLang;
    curLang = value;
    // Stored first: listeners that ask the server again send the new language.
    GameSetting::SetLanguage(value);
    // Choosing the current language again stores it but announces nothing, which spares the
    // screens a refresh.
    if (previous != value) onLangChangeEvent.Invoke();
}

std::optional<std::string> LanguageManager::GetLangCode(LangType langType) {
    switch (langType) {
        case LangType::English: return "en-US";
        case LangType::TraditionalChinese: return "zh-HK";
        case LangType::SimplifiedChinese: return "zh-CN";
        case LangType::Spanish: return "es-MX";
        case LangType::Thai: return "th-TH";
        case LangType::Portuguese: break;
    }
    engine::Debug::LogWarning("Cannot get LangCode of LangType : " + LangTypeName(langType) + ". Return null.");
    return std::nullopt;
}

// A language without a code, such as Portuguese, is reported as "en-US".
std::string LanguageManager::GetCurrentLangCode() const { return GetLangCode(curLang).value_or("en-US"); }

std::optional<std::string> LanguageManager::GetLangCodeForTNCPP(LangType langType) {
    // The leading :: picks the free function; without it the name would mean this member, which
    // would call itself endlessly.
    auto code = ::GetLangCodeForTNCPP(langType);
    if (!code)
        engine::Debug::LogWarning("Cannot get LangCode for TNCPP of LangType : " + LangTypeName(langType) +
                                  ". Return null.");
    return code;
}

std::string LanguageManager::GetFontName(LangType langType) {
    switch (langType) {
        case LangType::TraditionalChinese: return "NotoSansTC-Regular";
        case LangType::SimplifiedChinese: return "NotoSansSC-Regular";
        case LangType::Spanish: return "EncodeSansExpanded-Regular";
        case LangType::Portuguese: return "BPreplayBold";
        case LangType::Thai: return "NotoSans-Regular";
        case LangType::English: break;
    }
    // English ends here, and so does a number outside the enum, which is possible because the
    // stored setting is cast from an int.
    return "BPreplayBold";
}

std::string LanguageManager::GetFont() {
    std::string name = GetFontName(curLang);
    // Labels get this resource; the font name above serves only the trace line.
    std::string font = GetFontResource(curLang);
    QVLOG_Trace("fontName = " + name + " requestFont = " + font, Log::Category::General);
    return font;
}

std::string LanguageManager::AddLineBreakFromString(const std::string& text) {
    std::string out = text;
    replaceAll(out, "~", "\n");
    return out;
}

std::string LanguageManager::GetWord(const std::string& key) { return lookUp(curLang, key, nullptr, false); }
// The caller's own list is passed on. With isParamsDictStrKey its keys are overwritten by their
// words, so the list cannot serve as keys a second time.
std::string LanguageManager::GetWord(const std::string& key, std::vector<std::string>& replacingStrArr,
                                     bool isParamsDictStrKey) {
    return lookUp(curLang, key, &replacingStrArr, isParamsDictStrKey);
}
std::string LanguageManager::GetWord(const std::string& key, const std::vector<std::string>& replacingStrArr,
                                     bool isParamsDictStrKey) {
    // lookUp may overwrite the parameters, so a const list is copied first and the caller's stays
    // as it was.
    std::vector<std::string> copy = replacingStrArr;
    return lookUp(curLang, key, &copy, isParamsDictStrKey);
}
std::string LanguageManager::GetWord(LangType langType, const std::string& key) {
    return lookUp(langType, key, nullptr, false);
}
std::string LanguageManager::GetWord(LangType langType, const std::string& key,
                                     std::vector<std::string>& replacingStrArr, bool isParamsDictStrKey) {
    return lookUp(langType, key, &replacingStrArr, isParamsDictStrKey);
}
std::string LanguageManager::GetWord(LangType langType, const std::string& key,
                                     const std::vector<std::string>& replacingStrArr, bool isParamsDictStrKey) {
    std::vector<std::string> copy = replacingStrArr;
    return lookUp(langType, key, &copy, isParamsDictStrKey);
}

// Tries the table of langType first, and a missing table or key leads to the root language. A null
// params returns the text with its placeholders unfilled.
std::string LanguageManager::lookUp(LangType langType, const std::string& key, std::vector<std::string>* params,
                                    bool isParamsDictStrKey) {
    auto table = languagesSelection.find(langType);
    if (table == languagesSelection.end()) {
        engine::Debug::LogError("The localization xml file does not exist. LangType : " + LangTypeName(langType));
    } else if (auto word = table->second.find(key); word == table->second.end()) {
        engine::Debug::LogError("The localization xml file does not contain required LangKey. LangType : " +
                                LangTypeName(langType) + " ; LangKey : " + key);
    } else {
        std::string text = AddLineBreakFromKey(word->second);
        if (!params) return text;
        // The parameters are themselves keys here. They are translated only in the call that found
        // the word, so falling back to the root language does not translate them twice.
        if (isParamsDictStrKey)
            for (std::string& p : *params) p = GetWord(p);
        return fillPlaceholders(std::move(text), *params);
    }

    LangType root = GameSetting::GetRootLanguage();
    // The second call gets the root language as langType, so it cannot recurse further: a miss
    // there ends in the empty string.
    if (root != langType) return lookUp(root, key, params, isParamsDictStrKey);
    engine::Debug::LogError("Error when getting word. Return empty string.");
    return "";
}

void LanguageManager::SetWord(const LabelToKeyDict& labelToKeyDict, LabelToParamsDict* labelToParamsDict,
                              bool isParamsDictStrKey) {
    for (const auto& [label, key] : labelToKeyDict) {
        if (!label) continue;
        label->font = GetFont();
        // The default iterator is only a filler for a null dictionary. The next test checks the
        // pointer first, so the filler is never compared or read.
        auto params = labelToParamsDict ? labelToParamsDict->find(label) : LabelToParamsDict::iterator{};
        if (labelToParamsDict && params != labelToParamsDict->end())
            label->text = GetWord(key, params->second, isParamsDictStrKey);
        else
            label->text = GetWord(key);
    }
}

// Narrower than the loaded tables: Spanish and Thai have tables but are not listed here.
std::vector<LangType> LanguageManager::GetSupportedLangType() {
    return {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese};
}
