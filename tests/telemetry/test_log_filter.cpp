/*
 * Checks how stored log records are filtered, paged and written as CSV. FilterLogs selects by
 * category mask, lowest level, keyword and a limit to the oldest records, and leaves the result
 * newest first in "current". GetRange then cuts pages out of that list, so a filter run has to
 * come before it. The CSV tests need no store and work on single records.
 */
#include "LogFixture.h"

#include <string>
#include <vector>

using Cat = Log::Category;
using Lvl = Log::Level;

namespace {

// Reduces records to their texts, so that a comparison shows content and order in one list.
std::vector<std::string> messagesOf(const std::vector<LogMessage>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.message);
    return out;
}

// What the language and audio managers write while a scene starts.
void startScene() {
    // Seven records of mixed category and level. The stack is given by hand, and no two neighbours
    // are equal, so none of them fold.
    Log::Record(Cat::General, Lvl::Trivial, "LanguageManager.GetFont : Bold", "lang:1");
    Log::Record(Cat::General, Lvl::Normal, "LanguageManager.LoadLanguage : Localization/English", "lang:2");
    Log::Record(Cat::Sound, Lvl::Normal, "AudioManager.Awake : Total 12 audio clips are loaded", "audio:1");
    Log::Record(Cat::General, Lvl::Trivial, "LanguageManager.GetFont : Regular", "lang:1");
    Log::Record(Cat::General, Lvl::Normal, "AudioManager.PlaySound : Sound effect is not existing, id = 7", "audio:2");
    Log::Record(Cat::Network, Lvl::Critical, "APICallHandler.Send : no answer", "net:1");
    Log::Record(Cat::General, Lvl::Important, "LanguageManager.LoadLanguage :  Fail to load language = Thai", "lang:3");
}

}  // namespace

TEST_F(LogTest, FilterByCategoriesAndLevelKeepsNewestFirst) {
    startScene();
    // The level is a lower bound and the categories are a mask. Of the seven records, the two
    // Trivial ones and the Network one fall out, which leaves four.
    EXPECT_EQ(log().FilterLogs(Cat::General | Cat::Sound, Lvl::Normal), 4);
    EXPECT_EQ(messagesOf(log().current),
              (std::vector<std::string>{"LanguageManager.LoadLanguage :  Fail to load language = Thai",
                                        "AudioManager.PlaySound : Sound effect is not existing, id = 7",
                                        "AudioManager.Awake : Total 12 audio clips are loaded",
                                        "LanguageManager.LoadLanguage : Localization/English"}));

    EXPECT_EQ(log().FilterLogs(Cat::Sound, Lvl::Trivial), 1);
    EXPECT_EQ(log().FilterLogs(Cat::General, Lvl::Trivial), 5);
    // The mask admits six records, but just the Network one reaches Critical.
    EXPECT_EQ(log().FilterLogs(Cat::General | Cat::Network, Lvl::Critical), 1);
    EXPECT_EQ(log().FilterLogs(Cat::Camera | Cat::Physics, Lvl::Trivial), 0);
    // A filter run without matches empties the list of the run before.
    EXPECT_TRUE(log().current.empty());
}

TEST_F(LogTest, FilterKeywordIgnoresCaseAndLockedAtLimitsToTheOldest) {
    startScene();
    struct Case {
        const char* keyword;
        int lockedAt;
        std::vector<std::string> expected;
    };
    // The limit counts stored records from the oldest on, before the keyword is applied. "getfont"
    // with 3 looks at Bold, English and the audio clips and so finds one match, while with 0 there
    // is no limit and both fonts are found.
    const Case cases[] = {
        {"AUDIO CLIPS", 0, {"AudioManager.Awake : Total 12 audio clips are loaded"}},
        {"getfont", 0, {"LanguageManager.GetFont : Regular", "LanguageManager.GetFont : Bold"}},
        {"getfont", 3, {"LanguageManager.GetFont : Bold"}},
        {"", 2, {"LanguageManager.LoadLanguage : Localization/English", "LanguageManager.GetFont : Bold"}},
        {"", 1000,  // more than stored: all of them
         {"LanguageManager.LoadLanguage :  Fail to load language = Thai",
          "AudioManager.PlaySound : Sound effect is not existing, id = 7", "LanguageManager.GetFont : Regular",
          "AudioManager.Awake : Total 12 audio clips are loaded", "LanguageManager.LoadLanguage : Localization/English",
          "LanguageManager.GetFont : Bold"}},
        {"nothing like this", 0, {}},
    };
    for (const auto& c : cases) {
        // The Network record is outside this mask, so no case expects it, not even the one whose
        // limit exceeds the number of records.
        int kept = log().FilterLogs(Cat::General | Cat::Sound, Lvl::Trivial, c.keyword, c.lockedAt);
        EXPECT_EQ(kept, static_cast<int>(c.expected.size())) << c.keyword << " " << c.lockedAt;
        EXPECT_EQ(messagesOf(log().current), c.expected) << c.keyword << " " << c.lockedAt;
    }
}

TEST_F(LogTest, GetRangePagesTheFilterResult) {
    for (int i = 0; i < 50; ++i) Log::Record(Cat::GUI, Lvl::Normal, "r" + std::to_string(i), "s");
    ASSERT_EQ(log().FilterLogs(Cat::GUI, Lvl::Trivial), 50);
    // current is newest first: current[k] is "r(49-k)".
    struct Case {
        // The last two numbers are expectations: the index in "current" at which the page starts
        // and how many records it has.
        int position, pageSize, first, count;
    };
    // A start that would run past the end is moved back so that the page stays full: position 45
    // with 10 per page starts at 50 - 10 = 40. A negative position becomes 0, and a page size of
    // zero or less gives an empty page.
    const Case cases[] = {
        {100, 10, 40, 10},  // past the end: the last full page
        {0, 10, 0, 10},     {45, 10, 40, 10}, {-5, 10, 0, 10}, {7, 3, 7, 3},
        {0, 50, 0, 50},     {30, 80, 0, 50},  // a page as big as the result: all of it
        {10, 0, 0, 0},      {10, -1, 0, 0},
    };
    for (const auto& c : cases) {
        auto page = log().GetRange(c.position, c.pageSize);
        ASSERT_EQ(static_cast<int>(page.size()), c.count) << c.position << "," << c.pageSize;
        for (int k = 0; k < c.count; ++k)
            EXPECT_EQ(page[k].message, log().current[c.first + k].message) << c.position << "," << c.pageSize;
    }
    auto last = log().GetRange(100, 10);
    // The page starts at index 40, which is "r9" by the rule 49 - k, and ends at index 49 with
    // "r0".
    EXPECT_EQ(last.front().message, "r9");
    EXPECT_EQ(last.back().message, "r0");
}

TEST(LogMessageCsv, WritesFieldsInOrderWithQuotedTexts) {
    LogMessage m{3.14159f, 42, Cat::Sound, Lvl::Important, "Total 12 audio clips are loaded", "audio.cpp:9 f", 1};
    // The time is cut to two decimals, the two texts are quoted, and the number of occurrences is
    // not part of the line.
    EXPECT_EQ(m.ToCSV(), "3.14,42,Sound,Important,\"Total 12 audio clips are loaded\",\"audio.cpp:9 f\"");

    LogMessage empty;
    // A record with nothing set still gives all six fields, with the texts as empty quotes.
    EXPECT_EQ(empty.ToCSV(), "0.00,0,Console,Trivial,\"\",\"\"");
}

TEST(LogMessageCsv, DoubleQuotesBecomeSingleQuotes) {
    // A double quote inside a text would end the quoted CSV field early, so message and stack both
    // have theirs replaced by single ones.
    LogMessage m{12.5f, 7, Cat::GUI, Lvl::Normal, "button \"Play\" pressed", "menu.cpp:1 \"x\"", 3};
    EXPECT_EQ(m.ToCSV(), "12.50,7,GUI,Normal,\"button 'Play' pressed\",\"menu.cpp:1 'x'\"");
    // Quotes at the very start and end and quotes in a row are replaced one by one, so the length
    // stays the same.
    EXPECT_EQ(LogMessage::SanitizeString("\"\"a\"\""), "''a''");
    EXPECT_EQ(LogMessage::SanitizeString("no quotes, 'single' kept"), "no quotes, 'single' kept");
}

TEST(LogMessageCsv, EnumNames) {
    const std::pair<Cat, const char*> cats[] = {
        {Cat::Console, "Console"}, {Cat::System, "System"},   {Cat::GUI, "GUI"},
        {Cat::AI, "AI"},           {Cat::Network, "Network"}, {Cat::Physics, "Physics"},
        {Cat::General, "General"}, {Cat::Animation, "Animation"}, {Cat::Sound, "Sound"},
        {Cat::Camera, "Camera"},
    };
    for (auto [c, name] : cats) EXPECT_EQ(LogCategoryName(c), name);
    // A combined mask has no name of its own and is printed as its number.
    EXPECT_EQ(LogCategoryName(Cat::General | Cat::Sound), "320");
    const std::pair<Lvl, const char*> levels[] = {
        {Lvl::Trivial, "Trivial"}, {Lvl::Minor, "Minor"}, {Lvl::Normal, "Normal"},
        {Lvl::Important, "Important"}, {Lvl::Critical, "Critical"},
    };
    for (auto [l, name] : levels) EXPECT_EQ(LogLevelName(l), name);
}
