/*
 * Checks how the log store takes in records, folds repeats and limits its size. A record equal to
 * the last one in text, stack, level and category raises that record's count; a different one is
 * appended, and the oldest is dropped once 8196 are held. The listener hears of folds and drops
 * but not of plain appends. In console mode messages go to the engine console and are not stored.
 * The filter result is kept apart from the store, and watches are a separate map.
 */
#include "LogFixture.h"

#include "engine/Debug.h"
#include "engine/Engine.h"

#include <string>
#include <vector>

using Cat = Log::Category;
using Lvl = Log::Level;

namespace {

// This function and the next have the same body on purpose. Called with the same text, they differ
// just in the place that calls the log, and that place becomes the record's stack.
void logFromHere(const std::string& text) { Log::Normal(Cat::General, text); }
void logFromThere(const std::string& text) { Log::Normal(Cat::General, text); }

}  // namespace

TEST_F(LogTest, RepeatFromTheSamePlaceFoldsIntoOneRecord) {
    for (int i = 0; i < 2; ++i) logFromHere("Loading font");
    ASSERT_EQ(log().Count(), 1);
    EXPECT_EQ(log().GetAllLogs().back().occurances, 2);
    EXPECT_EQ(log().GetAllLogs().back().message, "Loading font");

    // The same text from another place has another stack: a new record.
    logFromThere("Loading font");
    ASSERT_EQ(log().Count(), 2);
    EXPECT_EQ(log().GetAllLogs().back().occurances, 1);
    EXPECT_NE(log().GetAllLogs()[0].stack, log().GetAllLogs()[1].stack);
}

TEST_F(LogTest, OnlyAnIdenticalLastRecordFolds) {
    // Same text and stack, but another level or category, or something in between: no fold.
    const std::string stack = "here";
    // Each record differs from the one before in a single field: level, category, text, text
    // again, then stack. The fifth equals the third, but "b" lies between them, so it does not
    // fold.
    Log::Record(Cat::General, Lvl::Normal, "a", stack);
    Log::Record(Cat::General, Lvl::Minor, "a", stack);
    Log::Record(Cat::Sound, Lvl::Minor, "a", stack);
    Log::Record(Cat::Sound, Lvl::Minor, "b", stack);
    Log::Record(Cat::Sound, Lvl::Minor, "a", stack);
    Log::Record(Cat::Sound, Lvl::Minor, "a", "elsewhere");
    EXPECT_EQ(log().Count(), 6);
    for (const auto& m : log().GetAllLogs()) EXPECT_EQ(m.occurances, 1);

    Log::Record(Cat::Sound, Lvl::Minor, "a", "elsewhere");
    Log::Record(Cat::Sound, Lvl::Minor, "a", "elsewhere");
    EXPECT_EQ(log().Count(), 6);
    // The sixth record and its two repeats make three occurrences in one record.
    EXPECT_EQ(log().GetAllLogs().back().occurances, 3);
}

TEST_F(LogTest, RecordTakesClockFrameAndCallerPlace) {
    engine::Engine::RunFrames(3);
    Log::Record(Cat::Network, Lvl::Important, "request failed");
    // Must stay directly below the Record call, since it works out that call's line number for the
    // stack check.
    const int line = __LINE__ - 1;
    ASSERT_EQ(log().Count(), 1);
    const LogMessage& m = log().GetAllLogs().front();
    EXPECT_EQ(m.frame, 3);
    EXPECT_NEAR(m.time, 3 * engine::Engine::frameTime(), 1e-4);
    EXPECT_EQ(m.category, Cat::Network);
    EXPECT_EQ(m.level, Lvl::Important);
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // stack begins with file and line.
    EXPECT_EQ(m.stack.rfind("test_log.cpp:" + std::to_string(line) + " ", 0), 0u) << m.stack;
    EXPECT_NE(m.stack.find("TestBody"), std::string::npos) << m.stack;
}

TEST_F(LogTest, ShortFormsUseConsoleCategoryAndTheirLevel) {
    Log::Trivial("t");
    Log::Minor("m");
    Log::Normal("n");
    Log::Important("i");
    Log::Critical("c");
    Log::Critical(Cat::Camera, "c2");
    ASSERT_EQ(log().Count(), 6);
    const Lvl expected[] = {Lvl::Trivial, Lvl::Minor, Lvl::Normal, Lvl::Important, Lvl::Critical, Lvl::Critical};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(log().GetAllLogs()[i].level, expected[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(log().GetAllLogs()[i].category, Cat::Console) << i;
    EXPECT_EQ(log().GetAllLogs()[5].category, Cat::Camera);
}

TEST_F(LogTest, StoreIsBoundedAndDropsTheOldest) {
    int notified = 0;
    Log::SetListener([&] { ++notified; });
    // The texts are all different, so nothing folds and the store fills up to its limit exactly.
    for (int i = 0; i < Log::messageQueueSize; ++i) Log::Record(Cat::General, Lvl::Normal, std::to_string(i), "s");
    EXPECT_EQ(log().Count(), 8196);
    EXPECT_EQ(notified, 0) << "plain appends do not notify";

    Log::Record(Cat::General, Lvl::Normal, "8196", "s");  // the 8197th distinct record
    EXPECT_EQ(log().Count(), 8196);
    EXPECT_EQ(log().TotalLogCount(), 8196);
    // Record "0" made room for "8196"; what remains runs from "1" to "8196".
    EXPECT_EQ(log().GetAllLogs().front().message, "1");
    EXPECT_EQ(log().GetAllLogs().back().message, "8196");
    EXPECT_EQ(notified, 1);
}

TEST_F(LogTest, DropWithoutListenerOnlyDrops) {
    // The loop runs one step past the limit, which gives 8197 records and therefore one drop.
    for (int i = 0; i <= Log::messageQueueSize; ++i) Log::Record(Cat::General, Lvl::Normal, std::to_string(i), "s");
    EXPECT_EQ(log().Count(), 8196);
    EXPECT_EQ(log().GetAllLogs().front().message, "1");
    // The drop leaves no message on the engine console.
    EXPECT_TRUE(engine::Debug::History().empty());
}

TEST_F(LogTest, ListenerIsToldOfFoldsNotOfAppends) {
    std::vector<int> seen;  // occurrences of the last record at each notification
    // The count is read inside the callback, so the list also shows that the record is already
    // updated when the listener is called.
    Log::SetListener([&] { seen.push_back(Log::Instance().GetAllLogs().back().occurances); });
    Log::Record(Cat::GUI, Lvl::Minor, "tap", "s");
    EXPECT_TRUE(seen.empty());
    Log::Record(Cat::GUI, Lvl::Minor, "tap", "s");
    Log::Record(Cat::GUI, Lvl::Minor, "tap", "s");
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    Log::Record(Cat::GUI, Lvl::Minor, "other", "s");
    EXPECT_EQ(seen.size(), 2u);

    Log::SetListener(nullptr);
    // The record still folds with no listener set; just the notification is gone.
    Log::Record(Cat::GUI, Lvl::Minor, "other", "s");
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(log().GetAllLogs().back().occurances, 2);
}

TEST_F(LogTest, ConsoleModeWritesOnlyTheMessageToTheEngineConsole) {
    log().SetConsole(true);
    EXPECT_TRUE(log().IsConsoleOn());
    Log::Important(Cat::Network, "server unreachable");
    LogMessage record;
    record.message = "from a record";
    // The form that takes a ready record obeys console mode as well, so neither message is stored.
    Log::Record(record);
    EXPECT_EQ(log().Count(), 0);
    ASSERT_EQ(engine::Debug::History().size(), 2u);
    // The level is not carried over: an Important message arrives as a plain log line.
    EXPECT_EQ(engine::Debug::History()[0].first, engine::LogType::Log);
    EXPECT_EQ(engine::Debug::History()[0].second, "server unreachable");
    EXPECT_EQ(engine::Debug::History()[1].second, "from a record");

    log().SetConsole(false);
    Log::Important(Cat::Network, "server unreachable");
    EXPECT_EQ(log().Count(), 1);
    EXPECT_EQ(engine::Debug::History().size(), 2u);
}

TEST_F(LogTest, RecordOfAGivenRecordKeepsItsFieldsAndFolds) {
    LogMessage m{12.5f, 7, Cat::AI, Lvl::Critical, "path blocked", "ai.cpp:3 f", 1};
    Log::Record(m);
    Log::Record(m);
    ASSERT_EQ(log().Count(), 1);
    const LogMessage& stored = log().GetAllLogs().front();
    // Time and frame stay those of the given record and are not replaced by the engine's clock.
    EXPECT_EQ(stored.time, 12.5f);
    EXPECT_EQ(stored.frame, 7);
    EXPECT_EQ(stored.stack, "ai.cpp:3 f");
    EXPECT_EQ(stored.occurances, 2);
}

TEST_F(LogTest, InterceptSwitchIsKeptButChangesNothing) {
    EXPECT_TRUE(log().IsInterceptOn());
    log().SetIntercept(false);
    EXPECT_FALSE(log().IsInterceptOn());
    Log::Normal("still stored");
    EXPECT_EQ(log().Count(), 1);
}

TEST_F(LogTest, ClearEmptiesTheStoreButNotTheFilterResult) {
    Log::Normal(Cat::General, "one");
    Log::Normal(Cat::General, "two");
    EXPECT_EQ(log().FilterLogs(Cat::General, Lvl::Trivial), 2);
    log().Clear();
    EXPECT_EQ(log().Count(), 0);
    // FilterLogs fills this list with copies that outlive the store. A view paging through it
    // keeps its two entries until the next filter run.
    EXPECT_EQ(log().current.size(), 2u);
    EXPECT_EQ(log().GetRange(0, 10).size(), 2u);
}

TEST_F(LogTest, WatchKeepsUpperCaseKeysAndMarksMissingValues) {
    Log::Watch("score", std::string("12"));
    Log::Watch("Player_Name", "Mia");
    Log::Watch("roomId", nullptr);
    Log::Watch("lastError", std::nullopt);
    // Keys are turned to upper case, so this writes to the same entry as "score" and replaces 12
    // by 13.
    Log::Watch("SCORE", "13");
    const auto& w = log().GetAllWatches();
    EXPECT_EQ(w, (std::map<std::string, std::string>{
                     {"SCORE", "13"}, {"PLAYER_NAME", "Mia"}, {"ROOMID", "<null>"}, {"LASTERROR", "<null>"}}));
}
