/*
 * Runs the language manager against the shipped word tables and against small tables written to a
 * temporary resources folder. Most tests follow one path: write tables, point the application at
 * them, set the edition or the stored language if needed, create the manager, then ask it for
 * words, fonts or codes. The order matters because the manager reads its tables and its stored
 * language when it is created. Beyond return values, the tests read the game log and the engine
 * console, where load failures and fallbacks are reported. The last groups cover the static change
 * event and the filling of labels.
 */
#include "ShellFixture.h"

#include "engine/GameObject.h"
#include "engine/UIGraphics.h"

#include <atomic>
#include <thread>

using shelltest::ConsoleHas;
using shelltest::LogsContaining;
using shelltest::Table;
using shelltest::TempResources;
using Mode = GameConfigEnum::GameMode;

namespace {

// A resources folder whose tables hold the given words (a language left out has no table).
struct Tables {
    TempResources res;
    // The path comes from TableResource, so the file lands where the manager will look for it:
    // Simplified Chinese goes to Localization/LangString_sc.xml. The result is dereferenced
    // unchecked, so lang must be a language that has a table name, which rules out Portuguese.
    void Put(LangType lang, const std::vector<std::pair<std::string, std::string>>& words) const {
        res.Write(*LanguageManager::TableResource(lang) + ".xml", Table(words));
    }
    // Call this before Manager(), because the tables are read while the manager is being created
    // and a later change of folder would not reload them.
    void Use() const { engine::Application::SetResourcesPath(res.path()); }
};

}  // namespace

// ---- loading ----

TEST_F(ShellTest, CreatedManagerLoadsTheFiveShippedTablesAndLogsEachFile) {
    LanguageManager* lm = Manager();
    ASSERT_NE(lm, nullptr);
    for (LangType lang : {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese,
                          LangType::Spanish, LangType::Thai}) {
        ASSERT_TRUE(lm->languagesSelection.count(lang)) << LangTypeName(lang);
        EXPECT_FALSE(lm->languagesSelection.at(lang).empty()) << LangTypeName(lang);
        // The log line ends in the table's resource name, so a count of exactly one shows that
        // each file was read once and not twice.
        auto file = LogsContaining("LanguageManager.LoadLanguageFile : " + *LanguageManager::TableResource(lang));
        ASSERT_EQ(file.size(), 1u) << LangTypeName(lang);
        EXPECT_EQ(file[0].level, Log::Level::Normal);
        EXPECT_EQ(file[0].category, Log::Category::General);
    }
    // A language without a table gets no entry at all, not an empty one, so callers test with
    // count() before they use at().
    EXPECT_FALSE(lm->languagesSelection.count(LangType::Portuguese));
    EXPECT_TRUE(LogsContaining("Fail to load").empty());
    // The text of the last table read (Thai) is kept for the font's glyphs.
    EXPECT_NE(lm->txtAssetContent.find("ภารกิจ"), std::string::npos);
}

TEST_F(ShellTest, ShippedWordsInEachLanguage) {
    LanguageManager* lm = Manager();
    struct Case {
        LangType lang;
        const char* key;
        const char* word;
    } cases[] = {
        {LangType::English, "TURN_LEFT", "Turn left"},     {LangType::TraditionalChinese, "TURN_LEFT", "左轉"},
        {LangType::SimplifiedChinese, "TURN_LEFT", "左转"}, {LangType::Spanish, "NORTH", "Norte"},
        {LangType::Thai, "JUMP", "กระโดด"},                {LangType::TraditionalChinese, "EAST", "東"},
        {LangType::SimplifiedChinese, "EAST", "东"},
    };
    // The language is passed in here, so the answer does not depend on the current language, which
    // nothing in this test sets.
    for (const Case& c : cases) EXPECT_EQ(lm->GetWord(c.lang, c.key), c.word) << LangTypeName(c.lang) << " " << c.key;
    // A shipped text with "~" comes back on two lines.
    EXPECT_EQ(lm->GetWord(LangType::English, "GOOD_JOB_ESCAPE_PLANET"), "Great job!\nYou escaped the planet!");
}

TEST_F(ShellTest, ReadsEveryDElementBelowDataInDocumentOrder) {
    TempResources res;
    // The file sits at the top of the folder and holds none of the five language tables, so the
    // Spanish entry checked below can come only from the explicit load of "T".
    res.Write("T.xml",
              "<Data><D Key=\"A\" String=\"one\"/><Group><D Key=\"B\" String=\"two\"/></Group>"
              "<D Key=\"C\"/><D String=\"no key\"/><D Key=\"A\" String=\"again\"/>"
              "<D Key=\"Q\" String=\"&quot;hi&quot; &amp; bye\"/></Data>");
    engine::Application::SetResourcesPath(res.path());
    LanguageManager* lm = Manager();
    ASSERT_TRUE(lm->LoadLanguageFile("T", LangType::Spanish));
    const auto& words = lm->languagesSelection.at(LangType::Spanish);
    // Six D elements leave four entries: the one without a Key is dropped, and the second "A" adds
    // nothing. "B" counts although it is nested inside Group.
    EXPECT_EQ(words.size(), 4u);
    EXPECT_EQ(words.at("A"), "one");  // a repeated key keeps its first text
    EXPECT_EQ(words.at("B"), "two");
    EXPECT_EQ(words.at("C"), "");  // no String: an empty text
    EXPECT_EQ(words.at("Q"), "\"hi\" & bye");
    // rfind with position 0 can match only at the very start, so this is a prefix test. It shows
    // that txtAssetContent now holds the raw text of the file loaded last.
    EXPECT_EQ(lm->txtAssetContent.rfind("<Data>", 0), 0u);
}

TEST_F(ShellTest, MissingOrBrokenTablesAreReportedAndTheOthersStillLoad) {
    Tables t;
    t.Put(LangType::English, {{"HELLO", "Hello"}});
    t.Put(LangType::TraditionalChinese, {{"HELLO", "你好"}});
    // Each of the three failing languages fails in its own way: this one cannot be parsed, Spanish
    // is empty and Thai is absent. English and Traditional Chinese are sound and must load
    // regardless.
    t.res.Write("Localization/LangString_sc.xml", "<Data><D Key=\"HELLO\" String=\"broken");  // not closed
    t.res.Write("Localization/LangString_es.xml", "");                                       // empty file
    // Thai: no file at all.
    t.Use();

    LanguageManager* lm = Manager();
    // A failed table does not stop creation, so the manager exists and holds whatever could be
    // read.
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(lm->languagesSelection.count(LangType::English));
    EXPECT_TRUE(lm->languagesSelection.count(LangType::TraditionalChinese));
    EXPECT_FALSE(lm->languagesSelection.count(LangType::SimplifiedChinese));
    EXPECT_FALSE(lm->languagesSelection.count(LangType::Spanish));
    EXPECT_FALSE(lm->languagesSelection.count(LangType::Thai));

    // An absent file and an unreadable one are told apart in the log. Only the absent one gives
    // this message; the empty and the unclosed file both get as far as the XML reader and fail
    // there.
    auto missing = LogsContaining("Fail to load the text Asset. Asset name = Localization/LangString_th");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].level, Log::Level::Normal);
    EXPECT_EQ(missing[0].category, Log::Category::General);
    EXPECT_EQ(LogsContaining("Fail to create XmlReader. Asset name = Localization/LangString_sc").size(), 1u);
    EXPECT_EQ(LogsContaining("Fail to create XmlReader. Asset name = Localization/LangString_es").size(), 1u);

    for (const char* lang : {"SimplifiedChinese", "Spanish", "Thai"}) {
        // On top of the message about the file, each failed language gets one summary line at a
        // higher level. The leading space belongs to the logged text, which is why the full
        // message below has two spaces after the colon.
        auto failed = LogsContaining(std::string(" Fail to load language = ") + lang);
        ASSERT_EQ(failed.size(), 1u) << lang;
        EXPECT_EQ(failed[0].message, std::string("LanguageManager.Awake :  Fail to load language = ") + lang);
        EXPECT_EQ(failed[0].level, Log::Level::Important);
        EXPECT_EQ(failed[0].category, Log::Category::General);
    }
    EXPECT_TRUE(LogsContaining(" Fail to load language = English").empty());

    // A language without words answers from the root language (English outside ZUDA).
    EXPECT_EQ(lm->GetWord(LangType::Thai, "HELLO"), "Hello");
    EXPECT_TRUE(ConsoleHas(engine::LogType::Error, "The localization xml file does not exist. LangType : Thai"));
    // Called directly, the loader reports a missing file through its return value and does not
    // throw.
    EXPECT_FALSE(lm->LoadLanguageFile("Localization/Nothing", LangType::Thai));
}

TEST_F(ShellTest, TablesAreFoundOnlyInsideTheResources) {
    TempResources outside;
    // This is a well-formed table that really exists, so the refusal below is due to where it lies
    // and not to its content.
    outside.Write("secret.xml", Table({{"A", "a"}}));
    LanguageManager* lm = Manager();
    // The resource name is given without ".xml", as for the manager's own tables. An absolute path
    // is refused here, and below it a relative one that climbs out with "..".
    EXPECT_FALSE(lm->LoadLanguageFile((outside.path() / "secret").string(), LangType::Thai));
    EXPECT_FALSE(lm->LoadLanguageFile("../resources/Localization/LangString_en", LangType::Thai));
}

// ---- words ----

TEST_F(ShellTest, LineBreaksAndParameters) {
    Tables t;
    t.Put(LangType::English, {{"TWO_LINES", "Good~job"},
                              {"ONE", "You got {1} crystals"},
                              {"TWO", "{1} of {2}"},
                              {"REPEAT", "{1} and {1}"},
                              {"NAMES", "{1}, {2}!"},
                              {"HI", "Hello"},
                              {"FRIEND", "friend"}});
    t.Use();
    LanguageManager* lm = Manager();

    // The tilde is stored as written in the table and turned into a line break when the word is
    // fetched.
    EXPECT_EQ(lm->GetWord("TWO_LINES"), "Good\njob");
    // Each tilde becomes its own line break, so two in a row give an empty line. A text without a
    // tilde comes back unchanged.
    EXPECT_EQ(LanguageManager::AddLineBreakFromString("a~b~~c"), "a\nb\n\nc");
    EXPECT_EQ(LanguageManager::AddLineBreakFromKey("no break"), "no break");

    // Placeholders count from 1 while the array counts from 0, so {1} takes the first element.
    EXPECT_EQ(lm->GetWord("ONE", {"3"}), "You got 3 crystals");
    EXPECT_EQ(lm->GetWord("TWO", {"3"}), "3 of {2}");  // no second parameter: the placeholder stays
    EXPECT_EQ(lm->GetWord("TWO", {"3", "5"}), "3 of 5");
    // A parameter fills all the places that name it, and one that no placeholder names is ignored,
    // as the next check shows.
    EXPECT_EQ(lm->GetWord("REPEAT", {"x"}), "x and x");
    EXPECT_EQ(lm->GetWord("ONE", {"3", "unused"}), "You got 3 crystals");

    // Parameters as keys: looked up first, and the caller's array holds the words afterwards.
    std::vector<std::string> params{"HI", "FRIEND"};
    // The array must be a named variable here because the call writes to it. "HI" becomes "Hello"
    // and "FRIEND" becomes "friend", and these then fill "{1}, {2}!".
    EXPECT_EQ(lm->GetWord("NAMES", params, true), "Hello, friend!");
    EXPECT_EQ(params, (std::vector<std::string>{"Hello", "friend"}));
    std::vector<std::string> plain{"HI"};
    // With false the parameter is used as it stands, although "HI" is also a key of this table,
    // and the caller's array is left alone.
    EXPECT_EQ(lm->GetWord("ONE", plain, false), "You got HI crystals");
    EXPECT_EQ(plain, std::vector<std::string>{"HI"});
}

// A table word with a great many line breaks and placeholders (each one used to move the whole
// rest of the text, so a long word took minutes); a parameter holding a placeholder is not
// filled again.
TEST_F(ShellTest, WordsWithManyBreaksAndPlaceholdersAreFilledInOnePass) {
    // The stored word is 400,000 characters long, four for each repeat of "{1}~". Any work that
    // grows with the square of the length would show as a very slow test.
    const int n = 100000;
    std::string many;
    for (int i = 0; i < n; ++i) many += "{1}~";
    Tables t;
    t.Put(LangType::English, {{"MANY", many}});
    t.Use();
    LanguageManager* lm = Manager();
    std::string expected;
    for (int i = 0; i < n; ++i) expected += "<{1}>\n";
    // The parameter itself contains "{1}". If filled text were scanned again, the first place
    // would grow to "<<{1}>>" and onwards, so the exact match shows that each placeholder is
    // replaced once and then passed over.
    EXPECT_EQ(lm->GetWord("MANY", {"<{1}>"}), expected);
    EXPECT_EQ(LanguageManager::AddLineBreakFromString(std::string(n, '~')), std::string(n, '\n'));
}

TEST_F(ShellTest, MissingKeyFallsBackToTheEditionsRootLanguage) {
    Tables t;
    t.Put(LangType::English, {{"ONLY_EN", "English word"}, {"BOTH", "both en"}});
    t.Put(LangType::TraditionalChinese, {{"ONLY_TC", "繁體字"}, {"BOTH", "兩個"}});
    t.Put(LangType::SimplifiedChinese, {{"BOTH", "两个"}});
    t.Use();

    Edition(Mode::ZUDA);  // root: Traditional Chinese
    LanguageManager* lm = Manager();
    // The English table lacks this key, so the root language of the edition answers, and the error
    // names both the language asked for and the key.
    EXPECT_EQ(lm->GetWord(LangType::English, "ONLY_TC"), "繁體字");
    EXPECT_TRUE(ConsoleHas(engine::LogType::Error,
                           "The localization xml file does not contain required LangKey. LangType : English ; "
                           "LangKey : ONLY_TC"));
    // Both tables hold this key, and the requested language wins: the root is asked only when the
    // word is missing.
    EXPECT_EQ(lm->GetWord(LangType::English, "BOTH"), "both en");
    // Missing in the root language itself: empty, with the error.
    engine::Debug::ClearHistory();
    // With the history just cleared, the error checked below must come from one of the next two
    // calls. This one finds its word directly in English.
    EXPECT_EQ(lm->GetWord(LangType::English, "ONLY_EN"), "English word");
    // Traditional Chinese is the root here, so there is nothing further to try. English holds the
    // word, but it is not used as a second fallback in this edition.
    EXPECT_EQ(lm->GetWord(LangType::TraditionalChinese, "ONLY_EN"), "");
    EXPECT_TRUE(ConsoleHas(engine::LogType::Error, "Error when getting word. Return empty string."));

    for (Mode other : {Mode::Kestrin, Mode::LearningCenter}) {
        // The manager from above is kept and only the edition changes, so the root language must
        // be worked out at each lookup and not stored when the tables load.
        Edition(other);  // root: English
        EXPECT_EQ(lm->GetWord(LangType::SimplifiedChinese, "ONLY_EN"), "English word");
        EXPECT_EQ(lm->GetWord(LangType::TraditionalChinese, "ONLY_EN"), "English word");
        EXPECT_EQ(lm->GetWord(LangType::SimplifiedChinese, "BOTH"), "两个");
        // The roles are now reversed: English is the root and lacks the key, so the Traditional
        // Chinese word is not found.
        EXPECT_EQ(lm->GetWord(LangType::English, "ONLY_TC"), "");
        EXPECT_EQ(lm->GetWord(LangType::SimplifiedChinese, "NOWHERE"), "");
    }
}

TEST_F(ShellTest, FallbackKeepsParameters) {
    Tables t;
    t.Put(LangType::English, {{"COUNT", "{1} left"}, {"ITEM", "crystal"}});
    t.Put(LangType::Thai, {{"ITEM", "คริสตัล"}});
    t.Use();
    // The stored language has to be written before the manager is created, since that is when it
    // becomes the current language.
    engine::Preferences::SetInt(GameSetting::LanguageKey, static_cast<int>(LangType::Thai));
    LanguageManager* lm = Manager();
    // The sentence and its parameter are looked up separately: "{1} left" is missing in Thai and
    // falls back to English, while "ITEM" is present in Thai and stays Thai. The result therefore
    // mixes two languages.
    std::vector<std::string> params{"ITEM"};
    // COUNT comes from English; its parameter key is read in the current language (Thai).
    EXPECT_EQ(lm->GetWord("COUNT", params, true), "คริสตัล left");
    EXPECT_EQ(params, std::vector<std::string>{"คริสตัล"});
}

TEST_F(ShellTest, PortugueseHasNoTableButAlwaysAnswers) {
    engine::Preferences::SetInt(GameSetting::LanguageKey, static_cast<int>(LangType::Portuguese));
    LanguageManager* lm = Manager();
    EXPECT_EQ(lm->Lang(), LangType::Portuguese);
    // No Portuguese table exists, so the word comes from English, the root language in this test.
    EXPECT_EQ(lm->GetWord("JUMP"), "Jump");
    EXPECT_EQ(lm->GetFont(), "Font/BPreplayBold");
    // GetLangCode has no value for Portuguese, but this method fills the gap with the English
    // code. The inner lookup still leaves its warning in the console.
    EXPECT_EQ(lm->GetCurrentLangCode(), "en-US");
    EXPECT_TRUE(ConsoleHas(engine::LogType::Warning, "Cannot get LangCode of LangType : Portuguese. Return null."));
}

TEST_F(ShellTest, LanguageCodes) {
    struct Case {
        LangType lang;
        // Both codes are optional because a language may have none. They differ in the separator:
        // a hyphen in the first, an underscore in the second.
        std::optional<std::string> code, tncpp;
    } cases[] = {
        {LangType::English, "en-US", "en_US"},           {LangType::TraditionalChinese, "zh-HK", "zh_HK"},
        {LangType::SimplifiedChinese, "zh-CN", "zh_CN"}, {LangType::Spanish, "es-MX", "es_MX"},
        {LangType::Portuguese, std::nullopt, std::nullopt}, {LangType::Thai, "th-TH", "th_TH"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageManager::GetLangCode(c.lang), c.code) << LangTypeName(c.lang);
        EXPECT_EQ(LanguageManager::GetLangCodeForTNCPP(c.lang), c.tncpp) << LangTypeName(c.lang);
    }
    EXPECT_TRUE(
        ConsoleHas(engine::LogType::Warning, "Cannot get LangCode for TNCPP of LangType : Portuguese. Return null."));
    // This list is shorter than the set of tables: Spanish and Thai have words and fonts but are
    // not in it. Code that needs all loaded languages must not rely on it.
    EXPECT_EQ(LanguageManager::GetSupportedLangType(),
              (std::vector<LangType>{LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese}));
}

// ---- fonts ----

TEST_F(ShellTest, FontOfEachLanguageAndItsLogLine) {
    struct Case {
        // A plain integer lets the table include 9 and -1, which stand for no language. Both must
        // end at the same font as 0, since a stored number may be out of range.
        int lang;
        const char* font;
    } cases[] = {{0, "BPreplayBold"},       {1, "NotoSansTC-Regular"}, {2, "NotoSansSC-Regular"},
                 {3, "EncodeSansExpanded-Regular"}, {4, "BPreplayBold"}, {5, "NotoSans-Regular"},
                 {9, "BPreplayBold"},       {-1, "BPreplayBold"}};
    LanguageManager* lm = Manager();
    for (const Case& c : cases) {
        // Clearing first makes the count of one and the front entry belong to this call alone.
        Log::Instance().Clear();
        // Writing the field directly sets values that need not be valid languages, and does so
        // without going through SetLang and its listeners.
        lm->curLang = static_cast<LangType>(c.lang);
        EXPECT_EQ(lm->GetFont(), std::string("Font/") + c.font) << c.lang;
        ASSERT_EQ(Log::Instance().Count(), 1) << c.lang;
        const LogMessage& m = Log::Instance().GetAllLogs().front();
        EXPECT_EQ(m.message, std::string("LanguageManager.GetFont : fontName = ") + c.font + " requestFont = Font/" +
                                 c.font);
        EXPECT_EQ(m.level, Log::Level::Trivial);
        EXPECT_EQ(m.category, Log::Category::General);
    }
}

// ---- the change event ----

TEST_F(ShellTest, ChangingTheLanguageTellsListenersInOrderAndStoresIt) {
    LanguageManager* lm = Manager();
    // Starting from English makes the switch to Thai a real change; otherwise the listeners would
    // rightly stay silent.
    ASSERT_EQ(lm->Lang(), LangType::English);
    std::vector<std::string> calls;
    // This listener reads the language while it is being told. The recorded "a:Thai" shows that
    // the new value is in place before the first listener runs.
    auto a = LanguageManager::AddLangChangeListener([&] { calls.push_back("a:" + LangTypeName(lm->Lang())); });
    auto b = LanguageManager::AddLangChangeListener([&] { calls.push_back("b"); });
    auto c = LanguageManager::AddLangChangeListener([&] { calls.push_back("c"); });
    // Ids are distinct and not zero, so a caller can use zero to mean that it has not subscribed.
    EXPECT_TRUE(a && b && c && a != b && b != c);

    lm->SetLang(LangType::Thai);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Thai", "b", "c"}));
    EXPECT_EQ(engine::Preferences::GetInt(GameSetting::LanguageKey), static_cast<int>(LangType::Thai));

    // The same value again: nobody is told, but the value is stored.
    calls.clear();
    // With the key deleted, the value read below can come only from the repeated SetLang. The
    // default of -1 would show if nothing had been stored.
    engine::Preferences::DeleteKey(GameSetting::LanguageKey);
    lm->SetLang(LangType::Thai);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(engine::Preferences::GetInt(GameSetting::LanguageKey, -1), static_cast<int>(LangType::Thai));

    // A removed listener is not called; removing twice finds nothing.
    EXPECT_TRUE(LanguageManager::RemoveLangChangeListener(b));
    EXPECT_FALSE(LanguageManager::RemoveLangChangeListener(b));
    // Removing "b" leaves the other two in their original order.
    lm->SetLang(LangType::SimplifiedChinese);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:SimplifiedChinese", "c"}));
    EXPECT_EQ(lm->GetWord("JUMP"), "跳");
}

TEST_F(ShellTest, ListenerMayUnsubscribeItselfWhileBeingTold) {
    LanguageManager* lm = Manager();
    int first = 0, second = 0;
    // The id is known only after the listener has been added, so the variable exists first and is
    // captured by reference. A copy would still hold zero when the listener runs.
    LangChangeEvent::ListenerId self = 0;
    self = LanguageManager::AddLangChangeListener([&] {
        ++first;
        LanguageManager::RemoveLangChangeListener(self);
    });
    LanguageManager::AddLangChangeListener([&] { ++second; });
    lm->SetLang(LangType::Spanish);
    lm->SetLang(LangType::English);
    // The first listener hears only the first change and then removes itself. The second hears
    // both, so a removal in the middle of a round neither skips the next listener nor breaks the
    // loop.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(ShellTest, AddingAndRemovingFromManyThreadsLosesNothing) {
    constexpr int kThreads = 8, kEach = 200;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    // Each thread appends only to its own inner list, and the outer one is sized before any thread
    // starts, so the test needs no lock of its own.
    std::vector<std::vector<LangChangeEvent::ListenerId>> kept(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto id = LanguageManager::AddLangChangeListener([&] { ++calls; });
                // Odd rounds remove what they just added and even rounds keep it. Each thread
                // keeps 100 of its 200 ids, which makes 800 over the eight threads.
                if (i % 2) LanguageManager::RemoveLangChangeListener(id);
                else kept[t].push_back(id);
            }
        });
    }
    // All threads must have finished before the counts and the lists are read.
    for (auto& th : threads) th.join();
    EXPECT_EQ(LanguageManager::onLangChangeEvent.Count(), static_cast<size_t>(kThreads * kEach / 2));
    // The event is fired directly, without a language change, and each surviving listener adds
    // one. A lost or doubled entry would move the total away from 800.
    LanguageManager::onLangChangeEvent.Invoke();
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
    // Each kept id must still be found, and the event must end up empty.
    for (auto& ids : kept)
        for (auto id : ids) EXPECT_TRUE(LanguageManager::RemoveLangChangeListener(id));
    EXPECT_EQ(LanguageManager::onLangChangeEvent.Count(), 0u);
}

// ---- labels ----

TEST_F(ShellTest, SetWordFillsLabelsWithFontTextAndParameters) {
    Tables t;
    t.Put(LangType::English, {{"TITLE", "Hi~there"}, {"COUNT", "{1} stars"}});
    t.Put(LangType::SimplifiedChinese, {{"TITLE", "你好"}, {"COUNT", "{1} 颗星"}});
    t.Use();
    engine::Preferences::SetInt(GameSetting::LanguageKey, static_cast<int>(LangType::SimplifiedChinese));
    LanguageManager* lm = Manager();
    auto* obj = engine::GameObject::Create("Popup");
    auto* title = engine::GameObject::Create("Title", obj)->AddComponent<engine::Label>();
    auto* count = engine::GameObject::Create("Count", obj)->AddComponent<engine::Label>();
    auto* other = engine::GameObject::Create("Other", obj)->AddComponent<engine::Label>();
    other->text = "untouched";

    // Parameters are keyed by the label they belong to. The title has no entry and gets its word
    // without any filling.
    LanguageManager::LabelToParamsDict params{{count, {"3"}}};
    lm->SetWord({{title, "TITLE"}, {count, "COUNT"}}, &params);
    EXPECT_EQ(title->text, "你好");
    EXPECT_EQ(count->text, "3 颗星");
    EXPECT_EQ(title->font, "Font/NotoSansSC-Regular");
    EXPECT_EQ(count->font, "Font/NotoSansSC-Regular");
    // A label that is not in the list keeps both its text and its font, even though it shares a
    // parent with the others.
    EXPECT_EQ(other->text, "untouched");
    EXPECT_EQ(other->font, "");

    lm->SetWord({{count, "COUNT"}});  // no parameter map: the placeholder stays
    EXPECT_EQ(count->text, "{1} 颗星");
}
