#include "ShellFixture.h"

#include "model/CommandTypes.h"
#include "progression/ResultPanel.h"
#include "scenes/EditingCanvasBuilder.h"
#include "shell/GameLanguageManager.h"
#include "shell/GeneralErrorLanguageManager.h"
#include "shell/SettingsPanelLanguageManager.h"
#include "shell/WordKeys.h"

#include <pugixml.hpp>

#include <map>
#include <set>

namespace {

struct ShippedTable {
    std::vector<std::string> keys;  // document order, repeats included
    std::map<std::string, std::string> words;
    bool parsed = false;
};

ShippedTable ReadShipped(const std::string& code) {
    ShippedTable t;
    pugi::xml_document doc;
    auto file = shelltest::ShippedResources() / "Localization" / ("LangString_" + code + ".xml");
    t.parsed = static_cast<bool>(doc.load_file(file.c_str()));
    for (pugi::xpath_node n : doc.child("Data").select_nodes(".//D")) {
        std::string key = n.node().attribute("Key").value();
        t.keys.push_back(key);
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
    for (const char* code : {"en", "tc", "sc", "es", "th"}) {
        ShippedTable t = ReadShipped(code);
        ASSERT_TRUE(t.parsed) << code;
        std::set<std::string> keys(t.keys.begin(), t.keys.end());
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
    for (const char* code : {"tc", "sc", "th"}) {
        ShippedTable t = ReadShipped(code);
        for (const auto& [key, text] : t.words) EXPECT_NE(text, en.words[key]) << code << " " << key;
    }
}

// Every key the code asks for, read from the code's own key constants (the word list, the
// localizers' label orders, the blocks' and If conditions' own keys), is in every table.
TEST_F(ShellTest, EveryKeyTheCodeAsksForIsInEveryTable) {
    std::set<std::string> used(WordKeys::All.begin(), WordKeys::All.end());
    for (bool single : {true, false})
        for (const auto& k : GameLanguageManager::Keys(single)) used.insert(k);
    for (const auto& k : SettingsPanelLanguageManager::Keys()) used.insert(k);
    for (const auto& k : GeneralErrorLanguageManager::Keys())
        if (!k.empty()) used.insert(k);
    for (const auto& k : ResultPanel::LabelKeys) used.insert(k);
    used.insert(EditingCanvasBuilder::kIfWordKey);
    for (int command = 0; command <= static_cast<int>(CommandActions::FunctionTwo); ++command)
        if (auto key = CommandLabelKey(static_cast<CommandActions>(command)); !key.empty()) used.emplace(key);
    for (IfTypeEnum c : {IfTypeEnum::GoodCrystal, IfTypeEnum::CanGoLeft, IfTypeEnum::CanGoRight, IfTypeEnum::CantGoForward})
        used.emplace(IfConditionLabelKey(c));
    // The words of a popup still to come (another device signed in): the tables carry them already.
    for (const char* k : {"OTHER_DEVICE_LOGGED_IN_TITLE", "OTHER_DEVICE_LOGGED_IN"})
        used.insert(k);
    // The tutorial texts shown today are among them.
    for (const char* k : {"TUTORIAL_LEVELONE_STAGETWO_TWO", "TUTORIAL_LEVELONE_STAGETWO_THREE", "TUTORIAL_1_01_04_2",
                          "TUTORIAL_1_01_04_3"})
        EXPECT_TRUE(used.count(k)) << k << " is not among the code's keys";

    LanguageManager* lm = Manager();
    for (LangType lang : {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese,
                          LangType::Spanish, LangType::Thai}) {
        const auto& words = lm->languagesSelection.at(lang);
        for (const auto& key : used) EXPECT_TRUE(words.count(key)) << LangTypeName(lang) << " lacks " << key;
    }
}
