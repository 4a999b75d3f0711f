/*
 * Checks the words shipped with the game, not the code that serves them. The first tests read the
 * XML files with pugixml directly, so repeated keys stay visible, and compare each table with the
 * English one for missing, extra, repeated, empty or untranslated entries. The last test works
 * from the other side: it gathers the keys that the screens ask for and looks for each in the
 * tables the manager has loaded. A new key therefore needs an entry in all five tables, and a new
 * screen needs its keys added to the list here.
 */
#include "ShellFixture.h"

#include "shell/GameLanguageManager.h"
#include "shell/GeneralErrorLanguageManager.h"
#include "shell/SettingsPanelLanguageManager.h"

#include <pugixml.hpp>

#include <map>
#include <set>

namespace {

struct ShippedTable {
    std::vector<std::string> keys;  // document order, repeats included
    std::map<std::string, std::string> words;
    bool parsed = false;
};

// The caller must look at parsed before trusting the rest, since a file that cannot be read gives
// no error other than that flag.
ShippedTable ReadShipped(const std::string& code) {
    ShippedTable t;
    pugi::xml_document doc;
    auto file = shelltest::ShippedResources() / "Localization" / ("LangString_" + code + ".xml");
    t.parsed = static_cast<bool>(doc.load_file(file.c_str()));
    // The ".//D" path finds D elements at any depth below Data, so grouped words count as well.
    for (pugi::xpath_node n : doc.child("Data").select_nodes(".//D")) {
        std::string key = n.node().attribute("Key").value();
        t.keys.push_back(key);
        // A repeated key keeps its last text here, whereas the manager keeps the first. The
        // uniqueness check below makes the difference harmless for shipped tables.
        t.words[key] = n.node().attribute("String").value();
    }
    return t;
}

std::string Join(const std::set<std::string>& s) {
    std::string out;
    for (const auto& k : s) out += (out.empty() ? "" : ", ") + k;
    return out;
}

}  // namespace

// Every key of the English table is in each other table, and no table has keys English lacks:
// a missing translation shows up here.
TEST(ShippedTables, EveryTableHasTheEnglishKeySetOnceEach) {
    ShippedTable en = ReadShipped("en");
    ASSERT_TRUE(en.parsed);
    ASSERT_FALSE(en.keys.empty());
    std::set<std::string> enKeys(en.keys.begin(), en.keys.end());
    // English is compared with itself too. Its missing and extra sets are then empty by nature,
    // but the checks for repeated keys and empty texts still apply to it.
    for (const char* code : {"en", "tc", "sc", "es", "th"}) {
        ShippedTable t = ReadShipped(code);
        ASSERT_TRUE(t.parsed) << code;
        std::set<std::string> keys(t.keys.begin(), t.keys.end());
        // The set drops repeats and the list keeps them: three elements with one key used twice
        // give 2 against 3.
        EXPECT_EQ(keys.size(), t.keys.size()) << code << ": a key is repeated";
        std::set<std::string> missing, extra;
        for (const auto& k : enKeys)
            if (!keys.count(k)) missing.insert(k);
        for (const auto& k : keys)
            if (!enKeys.count(k)) extra.insert(k);
        EXPECT_TRUE(missing.empty()) << code << " lacks: " << Join(missing);
        EXPECT_TRUE(extra.empty()) << code << " has keys English lacks: " << Join(extra);
        for (const auto& [key, text] : t.words) EXPECT_FALSE(text.empty()) << code << " " << key << " is empty";
    }
}

TEST(ShippedTables, ChineseAndThaiAreTranslatedNotCopied) {
    ShippedTable en = ReadShipped("en");
    // Spanish is not held to this rule, so a Spanish word spelled exactly as in English passes.
    for (const char* code : {"tc", "sc", "th"}) {
        ShippedTable t = ReadShipped(code);
        for (const auto& [key, text] : t.words) EXPECT_NE(text, en.words[key]) << code << " " << key;
    }
}

// The keys the game scene, the blocks, the result panel, the popups and loading screen of the
// game scene, and the shell's own label localizers ask for.
TEST_F(ShellTest, EveryKeyTheScreensUseIsInEveryTable) {
    std::set<std::string> used;
    // The key list depends on the flag, so both forms are asked for and the set merges what they
    // share.
    for (bool single : {true, false})
        for (const auto& k : GameLanguageManager::Keys(single)) used.insert(k);
    for (const auto& k : SettingsPanelLanguageManager::Keys()) used.insert(k);
    // This list may contain empty strings, which are not keys and would fail the lookup below.
    for (const auto& k : GeneralErrorLanguageManager::Keys())
        if (!k.empty()) used.insert(k);
    for (const char* k : {// the If block's word (header and palette)
                          "IF",
                          // result panel
                          "RESULT", "MISSION_COMPLETED", "CRYSTAL", "STEPS", "COMMENT_ON_DIFFICULTY", "EASY", "NORMAL",
                          "HARD", "MISSION",
                          // popups of the game scene
                          "SERVER_CONNECTION_FAILED", "TRY_AGAIN", "OTHER_DEVICE_LOGGED_IN_TITLE",
                          "OTHER_DEVICE_LOGGED_IN", "CONFIRM",
                          // loading screen
                          "LOADING", "TEXTBOOK_EDITION", "TOKEN_INVALID", "PLEASE_LOGIN_AGAIN",
                          // terms panel
                          "TNC_TITLE", "TNC_ACCEPT_DESC", "TNC_ACCEPT_BTN_TEXT", "TNC_NOT_AVAILABLE",
                          // no-permission panel and the configuration scene
                          "NO_WRITE_EXTERNAL_PERMISSION_TITLE", "PLEASE_ENABLE_WRITE_SETTINGS", "APP_NAME_ZUDA",
                          "APP_NAME_LC", "QUIT", "CLEAR_SAVED_DATA", "SCENE_NOT_BUILT_YET"})
        used.insert(k);

    LanguageManager* lm = Manager();
    for (LangType lang : {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese,
                          LangType::Spanish, LangType::Thai}) {
        // The map is searched directly because GetWord would fall back to the root language and
        // hide the gap this test looks for.
        const auto& words = lm->languagesSelection.at(lang);
        for (const auto& key : used) EXPECT_TRUE(words.count(key)) << LangTypeName(lang) << " lacks " << key;
    }
}
