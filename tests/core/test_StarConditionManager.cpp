/*
 * Checks star conditions from reading and composing their texts to the final count of 1 to 3
 * stars. Counts builds a run's counters, the condition texts reach the manager directly or through
 * SetStarCondition, and EvaluateConditions or CheckResultStarCondition gives the verdict. Some
 * tests use log lines as evidence of what was evaluated; the log is shared, so the fixture clears
 * it before and after each test. The last test stands outside the fixture and follows a manager
 * attached to an engine object until it is destroyed.
 */
#include "model/MapDataInfo.h"
#include "model/StarConditionJSON.h"
#include "core/StarConditionManager.h"
#include "model/StarConditionText.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A finished program and run, built up in a line: Counts().cmds(5).loop(3, 1).iff(1, 2).
struct Counts {
    StarConditionCounts c;
    // Puts in an entry with zero blocks for each loop count and if id, since the setters below
    // change existing entries and add none. The count 999 is the endless loop, which the selector
    // k picks.
    Counts() {
        for (int count : {1, 2, 3, 4, 5, 999}) c.loopConditions.push_back({count, 0});
        for (int id : {1, 2, 3, 4}) c.ifConditions.push_back({id, 0});
    }
    Counts& cmds(int n) { c.numberOfCommands = n; return *this; }
    Counts& cst(int n) { c.numberOfCrystals = n; return *this; }
    // Overwrites the blocks of the matching entry, so a second call for the same count replaces
    // the first. A count without an entry, such as 7, is ignored, and the case would then run with
    // zeros.
    Counts& loop(int count, int blocks) {
        for (auto& e : c.loopConditions)
            if (e.loopCount == count) e.loopCommandCount = blocks;
        return *this;
    }
    // Works like loop(): an id outside 1 to 4 changes nothing, so iff(5, 1) would leave the
    // counters as they were.
    Counts& iff(int id, int blocks) {
        for (auto& e : c.ifConditions)
            if (e.ifConditionId == id) e.ifCommandCount = blocks;
        return *this;
    }
    Counts& f1(int n) { c.function1Count = n; return *this; }
    Counts& f2(int n) { c.function2Count = n; return *this; }
    // Lets a chain of setters be passed straight to the manager. The reference points into this
    // object, so with a temporary it is good until the end of the full expression and must not be
    // kept longer.
    operator const StarConditionCounts&() const { return c; }
};

// Matches the end of a message, so the prefix naming the class and method does not matter. It adds
// up the occurrence counts instead of the records, so a record that stands for two equal lines
// counts as two.
int CountLogsEndingWith(const std::string& text) {
    int n = 0;
    for (const auto& record : Log::Instance().GetAllLogs()) {
        const std::string& m = record.message;
        // The length is compared first because the subtraction is unsigned: a message of 3
        // characters against a text of 5 would wrap to a huge position, and compare would throw.
        if (m.size() >= text.size() && m.compare(m.size() - text.size(), text.size(), text) == 0) n += record.occurances;
    }
    return n;
}

class StarConditionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Instance().Clear(); }
    void TearDown() override { Log::Instance().Clear(); }

    // Sets the two texts without going through JSON, so the tests that use it do not depend on
    // SetStarCondition.
    void Conditions(const std::string& star2, const std::string& star3) {
        manager.starCondition2String = star2;
        manager.starCondition3String = star3;
    }

    StarConditionManager manager;
};

struct ExpressionCase {
    const char* text;
    // Held by value: the setters return a reference to a temporary, and the table needs a copy
    // that outlives it.
    Counts counts;
    bool holds;
};

}  // namespace

// Each row runs a text through splitting, key and operator search, number reading and comparison.
// The selector n adds up all entries: blocks of 1, 1 and 1 in loops 1, 5 and 999 meet loop(n)>=3.
// A selector that matches no entry gives the value 0, so if(5)>=0 holds and if(5)>=1 does not. A
// number too large for an int is no generous limit either: 1 command fails
// no_of_cmds<=99999999999.
TEST_F(StarConditionManagerTest, EvaluatesATableOfExpressions) {
    const std::vector<ExpressionCase> cases{
        // Every key with every operator.
        {"no_of_cmds<=10", Counts().cmds(10), true},
        {"no_of_cmds<=10", Counts().cmds(11), false},
        {"no_of_cmds<10", Counts().cmds(9), true},
        {"no_of_cmds<10", Counts().cmds(10), false},
        {"no_of_cmds>=4", Counts().cmds(4), true},
        {"no_of_cmds>=4", Counts().cmds(3), false},
        {"no_of_cmds>4", Counts().cmds(5), true},
        {"no_of_cmds>4", Counts().cmds(4), false},
        {"no_of_cmds=6", Counts().cmds(6), true},
        {"no_of_cmds=6", Counts().cmds(7), false},
        {"no_of_cst>=3", Counts().cst(3), true},
        {"no_of_cst=3", Counts().cst(3), true},
        {"no_of_cst=3", Counts().cst(4), false},
        {"fcn1>=2", Counts().f1(2), true},
        {"fcn1>=2", Counts().f2(2), false},
        {"fcn2<1", Counts().f2(0), true},
        {"fcn2=2", Counts().f2(2).f1(5), true},
        // ">=" is found before "=": fcn1>=3 also holds for 4.
        {"fcn1>=3", Counts().f1(4), true},
        {"fcn1>=3", Counts().f1(2), false},
        // "=<" contains "<", which is taken: the number is what follows it.
        {"no_of_cmds=<5", Counts().cmds(4), true},
        {"no_of_cmds=<5", Counts().cmds(5), false},
        // Loops by count, any loop, the endless loop.
        {"loop(3)>=1", Counts().loop(3, 1), true},
        {"loop(3)>=1", Counts().loop(2, 1), false},
        {"loop(3)=2", Counts().loop(3, 2).loop(4, 1), true},
        {"loop(n)=0", Counts(), true},
        {"loop(n)=0", Counts().loop(5, 1), false},
        {"loop(n)>=3", Counts().loop(1, 1).loop(5, 1).loop(999, 1), true},
        {"loop(k)>=1", Counts().loop(999, 1), true},
        {"loop(k)>=1", Counts().loop(5, 3), false},
        // Only the first character of the selector counts: 999 reads as 9, which no loop has.
        {"loop(999)>=1", Counts().loop(999, 4), false},
        {"loop(12)>=1", Counts().loop(1, 1), true},
        {"loop(0)=0", Counts().loop(1, 1), true},
        // Ifs by condition and any if.
        {"if(1)>=1", Counts().iff(1, 1), true},
        {"if(1)>=1", Counts().iff(2, 1), false},
        {"if(4)=2", Counts().iff(4, 2), true},
        {"if(n)>=3", Counts().iff(1, 1).iff(3, 2), true},
        {"if(n)>=3", Counts().iff(1, 1).iff(3, 1), false},
        {"if(0)=0", Counts().iff(1, 3), true},
        {"if(5)>=0", Counts().iff(1, 3), true},
        {"if(5)>=1", Counts().iff(1, 3).iff(4, 3), false},
        {"if(k)>=1", Counts().iff(1, 3).loop(999, 1), false},
        // Joined sub-conditions all have to hold.
        {"loop(3)>=1&&no_of_cst>=2", Counts().loop(3, 1).cst(2), true},
        {"loop(3)>=1&&no_of_cst>=2", Counts().loop(3, 1).cst(1), false},
        {"no_of_cmds<=5&&fcn1>=1&&fcn2>=1", Counts().cmds(5).f1(1).f2(1), true},
        {"no_of_cmds<=5&&fcn1>=1&&fcn2>=1", Counts().cmds(5).f1(1), false},
        // Empty pieces count and are never met.
        {"no_of_cmds<=10&&", Counts().cmds(1), false},
        {"&&no_of_cmds<=10", Counts().cmds(1), false},
        {"no_of_cmds<=10&&&&no_of_cst>=0", Counts().cmds(1), false},
        {"", Counts(), false},
        // A piece without a key, or with a key but no operator, is not met.
        {"stars>=1", Counts().cst(5), false},
        {"no_of_cmds10", Counts().cmds(10), false},
        // Keys are looked for in a fixed order, whatever the order in the text.
        {"fcn2 fcn1>=1", Counts().f1(1), true},
        {"fcn2 fcn1>=1", Counts().f2(1), false},
        {"no_of_cst no_of_cmds<=2", Counts().cmds(2).cst(9), true},
        // Blanks around the number are allowed; anything else there reads as 0.
        {"no_of_cmds <= 10 ", Counts().cmds(10), true},
        {"no_of_cmds<=ten", Counts().cmds(0), true},
        {"no_of_cmds<=ten", Counts().cmds(1), false},
        {"no_of_cmds>-1", Counts().cmds(0), true},
        {"no_of_cmds<=99999999999", Counts().cmds(1), false},
        // A loop without a selector has no value of its own: 0.
        {"loop>=1", Counts().loop(1, 1), false},
        {"loop()>=1", Counts().loop(1, 1), false},
    };
    for (const auto& c : cases) {
        // The rows share this one assertion, so the text is printed to find the failing one; where
        // two rows have the same text, the expected result tells them apart.
        EXPECT_EQ(manager.EvaluateConditions(c.text, c.counts), c.holds) << '"' << c.text << '"';
    }
}

// One star is the floor, and the third condition can add a star only once the second is met. An
// empty text means something different here than in EvaluateConditions: there it is not met, here
// it stands for no condition and costs no star. In the row ending in no_of_cmds<=7, 2 crystals
// earn the second star and loop(3) gives 1, but 8<=7 fails, so the result is 2.
TEST_F(StarConditionManagerTest, StarCountFollowsTheSecondThenTheThirdCondition) {
    // Plain auto makes a copy of its own. With auto& the name would refer to the temporary, which
    // is gone after this statement.
    const auto counts = Counts().cmds(8).cst(2).loop(3, 1);
    struct Case {
        std::string star2, star3;
        int stars;
    };
    const std::vector<Case> cases{
        {"", "", 3},
        {"no_of_cst>=2", "", 3},
        {"no_of_cst>=5", "", 3},  // no third condition: 3 stars even though the second fails
        {"", "no_of_cmds<=5", 2},  // no second condition: earned; third fails
        {"", "no_of_cmds<=8", 3},
        {"no_of_cst>=2", "loop(3)>=1&&no_of_cmds<=8", 3},
        {"no_of_cst>=2", "loop(3)>=1&&no_of_cmds<=7", 2},
        {"no_of_cst>=3", "no_of_cmds<=8", 1},  // the third holds but the second does not
        {"no_of_cmds<=10&&", "no_of_cmds<=10", 1},
    };
    for (const auto& c : cases) {
        Conditions(c.star2, c.star3);
        EXPECT_EQ(manager.CheckResultStarCondition(counts), c.stars) << c.star2 << " / " << c.star3;
    }
}

// Evaluating if(k) writes a log line, so the number of such lines shows whether the third
// condition was looked at.
TEST_F(StarConditionManagerTest, TheThirdConditionIsNotEvaluatedWithoutTheSecondStar) {
    Conditions("no_of_cst>=9", "if(k)>=0");
    EXPECT_EQ(manager.CheckResultStarCondition(Counts()), 1);
    EXPECT_EQ(CountLogsEndingWith("k does not exist in loop"), 0);

    // Now 0>=0 earns the second star, so the third is evaluated: k gives 0, 0>=0 holds, and the
    // one log line appears.
    Conditions("no_of_cst>=0", "if(k)>=0");
    EXPECT_EQ(manager.CheckResultStarCondition(Counts()), 3);
    EXPECT_EQ(CountLogsEndingWith("k does not exist in loop"), 1);
}

TEST_F(StarConditionManagerTest, IfSelectorsWithoutAValueWriteTheirLogLines) {
    // The line is written even though the condition holds, because it depends on the selector and
    // not on the outcome of the comparison.
    EXPECT_TRUE(manager.EvaluateConditions("if(5)>=0", Counts().iff(4, 1)));
    EXPECT_FALSE(manager.EvaluateConditions("if(9)>=1", Counts().iff(4, 1)));
    EXPECT_EQ(CountLogsEndingWith("id cannot be greater than 4"), 2);
    EXPECT_FALSE(manager.EvaluateConditions("if(k)>=1", Counts().iff(1, 1)));
    EXPECT_EQ(CountLogsEndingWith("k does not exist in loop"), 1);
    // Neither line for a selector that has a value.
    EXPECT_TRUE(manager.EvaluateConditions("if(4)>=1&&if(0)=0&&if(n)>=1", Counts().iff(4, 1)));
    EXPECT_EQ(CountLogsEndingWith("id cannot be greater than 4"), 2);
    EXPECT_EQ(CountLogsEndingWith("k does not exist in loop"), 1);

    bool found = false;
    for (const auto& record : Log::Instance().GetAllLogs()) {
        // Compares the whole message, since the count by ending would accept any prefix.
        if (record.message == "StarConditionManager.IsConditionMet : k does not exist in loop") {
            found = true;
            EXPECT_EQ(record.category, Log::Category::General);
            EXPECT_EQ(record.level, Log::Level::Normal);
        }
    }
    EXPECT_TRUE(found);
}

// Calls the comparison directly, with the operator given as an index and the selector as text. In
// the index order, <= and >= come before the single characters they contain.
TEST_F(StarConditionManagerTest, IsConditionMetComparesOneValue) {
    const auto counts = Counts().cmds(4).cst(1).loop(2, 2).loop(999, 1).iff(3, 1).f1(2).f2(0);
    using K = ConditionKeys;
    EXPECT_TRUE(manager.IsConditionMet(counts, 0, K::no_of_cmds, 4, ""));   // <=
    EXPECT_FALSE(manager.IsConditionMet(counts, 1, K::no_of_cmds, 4, ""));  // <
    EXPECT_TRUE(manager.IsConditionMet(counts, 2, K::no_of_cst, 1, ""));    // >=
    EXPECT_FALSE(manager.IsConditionMet(counts, 3, K::no_of_cst, 1, ""));   // >
    // The selector n adds 2 blocks of loop 2 and 1 of loop 999, which makes 3.
    EXPECT_TRUE(manager.IsConditionMet(counts, 4, K::loop, 3, "n"));        // =
    EXPECT_TRUE(manager.IsConditionMet(counts, 4, K::loop, 2, "2"));
    EXPECT_TRUE(manager.IsConditionMet(counts, 4, K::loop, 1, "k"));
    EXPECT_TRUE(manager.IsConditionMet(counts, 4, K::ifCondition, 1, "3"));
    EXPECT_TRUE(manager.IsConditionMet(counts, 4, K::fcn1, 2, ""));
    EXPECT_TRUE(manager.IsConditionMet(counts, 4, K::fcn2, 0, ""));
    // The value 0 equals the number 0, so the false result comes from the operator index -1 alone.
    EXPECT_FALSE(manager.IsConditionMet(counts, -1, K::fcn2, 0, ""));  // no operator
}

// The manager takes star_2 and star_3 out of the record; the first star has no text to keep.
TEST_F(StarConditionManagerTest, SetStarConditionKeepsTheSecondAndThirdConditions) {
    manager.SetStarCondition(
        R"({"star_1":"","star_2":"no_of_cst>=1","star_3":"loop(k)>=1","star_2_display":{"en_US":"Collect a crystal"}})");
    EXPECT_EQ(manager.starCondition2String, "no_of_cst>=1");
    EXPECT_EQ(manager.starCondition3String, "loop(k)>=1");

    // Whatever cannot be read leaves no condition behind: every win then earns 3 stars.
    for (const char* text : {"", "not json", "[\"no_of_cst>=1\"]", R"({"star_2": 5, "star_3": ["x"]})", "{}"}) {
        // The first round starts with the conditions set above still in place, so it shows that an
        // unreadable text clears the old ones. Members of the wrong type, such as the number 5,
        // count as empty too.
        manager.SetStarCondition(text);
        EXPECT_EQ(manager.starCondition2String, "") << text;
        EXPECT_EQ(manager.starCondition3String, "") << text;
        EXPECT_EQ(manager.CheckResultStarCondition(Counts()), 3) << text;
    }
}

// A deeply nested member followed by others: the parser used to copy it (recursively) when the
// object grew, and exhausted the stack; now the deep member is dropped and the rest is read.
TEST_F(StarConditionManagerTest, SetStarConditionReadsPastADeeplyNestedMember) {
    const int levels = 100000;
    // The nested arrays sit between the two conditions: star_2 shows that what came before is
    // kept, and star_3 that reading resumes at the right place after the last bracket.
    manager.SetStarCondition(R"({"star_2": "no_of_cst>=1", "junk": )" + std::string(levels, '[') +
                             std::string(levels, ']') + R"(, "star_3": "fcn1>=1", "more": 1})");
    EXPECT_EQ(manager.starCondition2String, "no_of_cst>=1");
    EXPECT_EQ(manager.starCondition3String, "fcn1>=1");
}

// Follows a stage's conditions from the map's JSON into the manager. With function 2 alone the
// third condition would hold, but 0>=1 fails the second, so the result is 1.
TEST_F(StarConditionManagerTest, TakesTheConditionsOfAParsedStage) {
    MapDataInfo map = MapDataInfo::Parse(R"({"starCondition": {"star_2": "fcn1>=1", "star_3": "fcn2>=1"}})");
    manager.SetStarCondition(map.GetConditionJson());
    EXPECT_EQ(manager.CheckResultStarCondition(Counts().f1(1).f2(1)), 3);
    EXPECT_EQ(manager.CheckResultStarCondition(Counts().f1(1)), 2);
    EXPECT_EQ(manager.CheckResultStarCondition(Counts().f2(1)), 1);
}

// Covers the overload that takes separate values, in the order commands, crystals, loops, ifs,
// function 1, function 2. The last two are 1 and 0 on purpose: swapped, they would fail fcn1=1.
// Loops 3 and 999 give loop(n)=2, and if 2 gives if(n)=1.
TEST_F(StarConditionManagerTest, TakesTheProgramCountersAsDictionaries) {
    Conditions("loop(3)>=1&&if(2)=1", "loop(n)=2&&if(n)=1&&no_of_cmds<=9&&no_of_cst>=1&&fcn1=1&&fcn2=0");
    std::map<int, LoopConditionJson> loops;
    for (int count : {1, 2, 3, 4, 5, 999}) loops[count] = {count, 0};
    loops[3].loopCommandCount = 1;
    loops[999].loopCommandCount = 1;
    std::map<int, IfConditionJson> ifs;
    for (int id : {1, 2, 3, 4}) ifs[id] = {id, 0};
    ifs[2].ifCommandCount = 1;
    EXPECT_EQ(manager.CheckResultStarCondition(9, 1, loops, ifs, 1, 0), 3);
    // The tenth command breaks no_of_cmds<=9 in the third condition and leaves the second one met.
    EXPECT_EQ(manager.CheckResultStarCondition(10, 1, loops, ifs, 1, 0), 2);
    // With this block gone, if(2)=1 fails, and the second star is lost whatever the third
    // condition says.
    ifs[2].ifCommandCount = 0;
    EXPECT_EQ(manager.CheckResultStarCondition(9, 1, loops, ifs, 1, 0), 1);
}

// A missing member and one of the wrong type both read as an empty text, without an exception. The
// input has star_3 before star_2 so that the output order cannot simply be the input order.
TEST_F(StarConditionManagerTest, ConditionRecordReadsLenientlyAndWritesInDeclaredOrder) {
    auto j = nlohmann::ordered_json::parse(R"({"star_3": "x", "star_2": 4, "star_1_display": {"zh_CN": "y", "en_US": 1}})");
    auto record = j.get<StarConditionJSON>();
    EXPECT_EQ(record.star_1, "");
    EXPECT_EQ(record.star_2, "");
    EXPECT_EQ(record.star_3, "x");
    EXPECT_EQ(record.star_1_display.zh_CN, "y");
    EXPECT_EQ(record.star_1_display.en_US, "");
    // The ordered JSON type is needed here, because the default one sorts its keys. Empty English
    // and Chinese texts are still written, while empty Spanish and Thai ones are left out.
    EXPECT_EQ(nlohmann::ordered_json(record).dump(),
              R"({"star_1":"","star_2":"","star_3":"x","star_1_display":{"en_US":"","zh_HK":"","zh_CN":"y"},)"
              R"("star_2_display":{"en_US":"","zh_HK":"","zh_CN":""},"star_3_display":{"en_US":"","zh_HK":"","zh_CN":""}})");
}

// The content's stages give their star texts in all five languages; the Spanish and Thai ones
// used to be dropped on reading.
TEST_F(StarConditionManagerTest, ConditionRecordKeepsTheSpanishAndThaiTexts) {
    auto j = nlohmann::ordered_json::parse(
        R"({"star_2_display": {"en_US": "Collect the crystal", "zh_HK": "a", "zh_CN": "b",)"
        R"( "es_MX": "Recoge el cristal", "th_TH": "เก็บคริสตัล"}})");
    auto record = j.get<StarConditionJSON>();
    EXPECT_EQ(record.star_2_display.es_MX, "Recoge el cristal");
    EXPECT_EQ(record.star_2_display.th_TH, "เก็บคริสตัล");
    EXPECT_EQ(record.star_1_display.es_MX, "");
    auto written = nlohmann::ordered_json(record);
    EXPECT_EQ(written["star_2_display"].dump(),
              R"({"en_US":"Collect the crystal","zh_HK":"a","zh_CN":"b","es_MX":"Recoge el cristal",)"
              R"("th_TH":"เก็บคริสตัล"})");
    // Reads the written form back, so a key spelled differently by the writer and the reader would
    // show up here.
    EXPECT_EQ(written.get<StarConditionJSON>().star_2_display.th_TH, record.star_2_display.th_TH);
}

// An empty number or selector becomes 1, but "0" is a number like any other and stays, as in
// loop(n)=0.
TEST_F(StarConditionManagerTest, ComposesConditionTexts) {
    using K = ConditionKeys;
    struct Case {
        K key;
        const char* op;
        const char* number;
        const char* selector;
        const char* text;
    };
    const std::vector<Case> cases{
        {K::loop, ">=", "", "3", "loop(3)>=1"},
        {K::loop, "=", "0", "n", "loop(n)=0"},
        {K::loop, ">", "2", "", "loop(1)>2"},
        {K::ifCondition, ">=", "1", "k", "if(k)>=1"},
        {K::ifCondition, "<", "", "", "if(1)<1"},
        {K::no_of_cmds, "<=", "10", "7", "no_of_cmds<=10"},  // no selector outside loop and if
        {K::no_of_cst, "=", "", "", "no_of_cst=1"},
        {K::fcn1, ">=", "2", "", "fcn1>=2"},
        {K::fcn2, "<", "3", "", "fcn2<3"},
    };
    for (const auto& c : cases) {
        std::string text = ComposeConditionString(c.key, c.op, c.number, c.selector);
        EXPECT_EQ(text, c.text);
    }
    // What is composed reads back as what was chosen.
    EXPECT_TRUE(manager.EvaluateConditions(ComposeConditionString(K::loop, ">=", "", "3"), Counts().loop(3, 1)));
    // The same text has to fail when the block is in loop 2, which proves that the selector 3
    // survives the way through the text.
    EXPECT_FALSE(manager.EvaluateConditions(ComposeConditionString(K::loop, ">=", "", "3"), Counts().loop(2, 1)));
}

// Adding the component sets the static instance pointer, and destroying its object has to clear it
// again, or later users would reach a dead manager.
TEST(StarConditionManagerInstance, IsTheSceneManagerWhileItLives) {
    engine::Engine::Reset();
    EXPECT_EQ(StarConditionManager::instance, nullptr);
    auto* object = engine::GameObject::Create("StarConditionManager");
    auto* manager = object->AddComponent<StarConditionManager>();
    EXPECT_EQ(StarConditionManager::instance, manager);
    engine::GameObject::Destroy(object);
    // A frame runs before the check, so that a removal put off until the frame is done by then.
    engine::Engine::RunFrames(1);
    EXPECT_EQ(StarConditionManager::instance, nullptr);
    // Leaves an empty engine behind for whichever test comes next.
    engine::Engine::Reset();
}
