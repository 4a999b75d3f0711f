/*
 * Covers a text that carries its own translations in JSON, one member per language. Reading is
 * lenient, picking a member falls back to English for a language without one, and writing has a
 * fixed member order.
 */
#include "ShellFixture.h"

#include "shell/LocalizationJSONClass.h"

TEST_F(ShellTest, LocalizedContentTextPicksTheLanguagesMember) {
    auto j = nlohmann::ordered_json::parse(
        R"({"en_US":"Moon","zh_HK":"月亮","zh_CN":"月亮","es_MX":"Luna","th_TH":"ดวงจันทร์","extra":1})");
    auto text = j.get<LocalizationJSONClass>();
    struct Case {
        LangType lang;
        const char* value;
    } cases[] = {{LangType::English, "Moon"},  {LangType::TraditionalChinese, "月亮"},
                 {LangType::SimplifiedChinese, "月亮"}, {LangType::Spanish, "Luna"},
                 {LangType::Portuguese, "Moon"}, {LangType::Thai, "ดวงจันทร์"},
                 {static_cast<LangType>(7), "Moon"}};
    for (const Case& c : cases) EXPECT_EQ(text.GetValue(c.lang), c.value) << static_cast<int>(c.lang);

    // No manager has been asked for yet in this test, and the answer is English. After the switch
    // below the same object gives the Spanish member, so the language is read at each call.
    EXPECT_EQ(text.GetCurrentLangValue(), "Moon");
    Manager()->SetLang(LangType::Spanish);
    EXPECT_EQ(text.GetCurrentLangValue(), "Luna");
}

TEST_F(ShellTest, LocalizedContentTextJsonForms) {
    auto partial = nlohmann::json::parse(R"({"zh_CN":"你好","en_US":5})").get<LocalizationJSONClass>();
    EXPECT_EQ(partial.zh_CN, "你好");
    EXPECT_EQ(partial.en_US, "");  // not a text
    EXPECT_EQ(partial.th_TH, "");  // missing
    // Even a value that is not an object is accepted and leaves the members empty.
    EXPECT_EQ(nlohmann::json::parse("[]").get<LocalizationJSONClass>().en_US, "");

    LocalizationJSONClass v{"a", "b", "c", "d", "e"};
    // The brace order is the member order, so "a" is zh_HK and "c" is en_US. The ordered JSON type
    // keeps insertion order, which makes the exact string comparable; the plain type would sort
    // the keys.
    EXPECT_EQ(nlohmann::ordered_json(v).dump(), R"({"zh_HK":"a","zh_CN":"b","en_US":"c","es_MX":"d","th_TH":"e"})");
}
