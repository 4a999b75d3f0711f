#pragma once

#include "engine/Component.h"
#include "shell/LangChangeEvent.h"
#include "config/LangType.h"
#include "telemetry/LogableClass.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Label;
}

// The interface texts of every language, looked up by key. Process-wide: reach it through
// engine::Singleton<LanguageManager>::Instance(). The tables are loaded once, when it is created.
class LanguageManager : public engine::Component, public Quorvane::LogableClass {
public:
    using LangType = ::LangType;
    using LabelToKeyDict = std::vector<std::pair<engine::Label*, std::string>>;
    using LabelToParamsDict = std::map<engine::Label*, std::vector<std::string>>;
    // A language table larger than this is not loaded (ours are a few KiB).
    static constexpr std::size_t kMaxLanguageTableBytes = 1u << 20;

    // Loaded tables: language -> (key -> text).
    std::map<LangType, std::map<std::string, std::string>> languagesSelection;
    LangType curLang = LangType::English;
    // The whole text of the table loaded last (the glyphs a font must be able to draw).
    std::string txtAssetContent;

    // Told after the language has changed.
    static inline LangChangeEvent onLangChangeEvent;
    static LangChangeEvent::ListenerId AddLangChangeListener(LangChangeEvent::Listener listener) {
        return onLangChangeEvent.Add(std::move(listener));
    }
    static bool RemoveLangChangeListener(LangChangeEvent::ListenerId id) { return onLangChangeEvent.Remove(id); }

    // The current language from the settings, then the tables in the order en, tc, sc, es, th.
    void Awake() override;

    // The resource of a language's table ("Localization/LangString_en"); none for Portuguese.
    static std::optional<std::string> TableResource(LangType lang);
    // Loads the table resource `filename` (path under the resources, extension optional) as the
    // words of langType. False, with a log line, when it is missing or is no readable XML.
    bool LoadLanguageFile(const std::string& filename, LangType langType);

    LangType Lang() const { return curLang; }
    // Changes the language; the listeners are told only when it differs. The value is stored either way.
    void SetLang(LangType value);

    static std::optional<std::string> GetLangCode(LangType langType);
    std::string GetCurrentLangCode() const;  // "en-US" for a language without a code
    static std::optional<std::string> GetLangCodeForTNCPP(LangType langType);

    // The font resource of a language ("Font/" + its font name).
    static std::string GetFontName(LangType langType);
    static std::string GetFontResource(LangType langType) { return "Font/" + GetFontName(langType); }
    // The current language's font, as the resource name labels take.
    std::string GetFont();

    // The word of key in the current language. With parameters, "{1}", "{2}", ... take the first,
    // second, ... parameter; with isParamsDictStrKey the parameters are keys themselves and are
    // replaced, in the caller's array, by their words first. "~" becomes a line break.
    // A key missing from the language comes from the root language, else "".
    std::string GetWord(const std::string& key);
    std::string GetWord(const std::string& key, std::vector<std::string>& replacingStrArr,
                        bool isParamsDictStrKey = false);
    std::string GetWord(const std::string& key, const std::vector<std::string>& replacingStrArr,
                        bool isParamsDictStrKey = false);
    std::string GetWord(LangType langType, const std::string& key);
    std::string GetWord(LangType langType, const std::string& key, std::vector<std::string>& replacingStrArr,
                        bool isParamsDictStrKey = false);
    std::string GetWord(LangType langType, const std::string& key,
                        const std::vector<std::string>& replacingStrArr, bool isParamsDictStrKey = false);

    static std::string AddLineBreakFromKey(const std::string& text) { return AddLineBreakFromString(text); }
    static std::string AddLineBreakFromString(const std::string& text);

    // Every label of labelToKeyDict gets the current font and the word of its key, with its
    // parameters from labelToParamsDict when that map holds the label.
    void SetWord(const LabelToKeyDict& labelToKeyDict, LabelToParamsDict* labelToParamsDict = nullptr,
                 bool isParamsDictStrKey = false);

    // The languages the settings panel offers, in order.
    static std::vector<LangType> GetSupportedLangType();

private:
    std::string lookUp(LangType langType, const std::string& key, std::vector<std::string>* params,
                       bool isParamsDictStrKey);
};
