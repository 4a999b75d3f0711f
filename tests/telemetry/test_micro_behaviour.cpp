// The micro-behaviour manager: its codes, the start-up reset, recording switched off by default,
// and the recorder behind its setting over the real event-log database and the reference server.
#include "EventLogFixture.h"
#include "LogFixture.h"

#include "config/GameDataConstant.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/MicroBehaviourApiStore.h"
#include "telemetry/MicroBehaviourAPINotation.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"

namespace {

using N = MicroBehaviourAPINotation;
using E = MicroBehaviourEnum;
using Json = nlohmann::ordered_json;

// Builds one block of a program for the tests. Loops use count and Ifs use condition: count 3 is
// written LP_L3 and condition 1 is written IF_Cs. Other commands leave both at 0.
AnswerJSON Block(CommandActions action, std::vector<AnswerJSON> child = {}, int count = 0, int condition = 0) {
    AnswerJSON a;
    a.SetActionId(action);
    a.child = std::move(child);
    a.count = count;
    a.condition = condition;
    return a;
}

// Besides the plain codes, the table fixes the fallbacks: a command without a code gives its
// member name ("Stop"), and a value with no member gives its number as text ("77"). Several log
// types share one category, so those codes are not unique.
TEST(MicroBehaviourNotation, CodesOfCommandsPanelsLoopsConditionsAndActions) {
    const std::pair<std::string, std::string> cases[] = {
        {N::GetCommandActionStr(CommandActions::Up), "N"},
        {N::GetCommandActionStr(CommandActions::Right), "E"},
        {N::GetCommandActionStr(CommandActions::RotateLeft), "TL"},
        {N::GetCommandActionStr(CommandActions::Collect), "C"},
        {N::GetCommandActionStr(CommandActions::FunctionTwo), "F2"},
        {N::GetCommandActionStr(CommandActions::Stop), "Stop"},  // no code: the member's name
        {N::GetCommandActionStr(static_cast<CommandActions>(77)), "77"},
        {N::GetPanelStr(E::Panel::NotInPanel), "N"},
        {N::GetPanelStr(E::Panel::Function1), "F1"},
        {N::GetLoopIfDetailsStr(LoopTypeEnum::LoopCountFive), "L5"},
        {N::GetLoopIfDetailsStr(LoopTypeEnum::LoopCountInfinity), "Linf"},
        {N::GetLoopIfDetailsStr(IfTypeEnum::CantGoForward), "Cc"},
        {N::GetLoopIfFullNameStr(false, LoopTypeEnum::LoopCountThree), "LP_L3"},
        {N::GetLoopIfFullNameStr(true, IfTypeEnum::GoodCrystal), "IF_end"},
        {N::GetInGameActionTypeStr(E::InGameActionType::FastForward), "Fast"},
        {N::GetInGameActionTypeStr(E::InGameActionType::SwitchToF2), "SwitchF2"},
        {N::GetSpecialTargetStr(E::SpecialTarget::OpenIfList), "IFC"},
        {N::GetSpecialTargetStr(E::SpecialTarget::UnselectLoopIfList), "N"},
        {N::GetStartEndStatusStr(E::StartEndStatus::LeaveGame), "Leave"},
        {N::GetGeneralActionTypeStr(E::GeneralActionType::Default), "Default"},
        {N::GetCategoryMappingStr(E::LogType::ViewSplash), "Launch"},
        {N::GetCategoryMappingStr(E::LogType::ClickLoginCrossBtn), "Login"},
        {N::GetCategoryMappingStr(E::LogType::CancelSelectQuestion), "MissionBoard"},
        {N::GetCategoryMappingStr(E::LogType::ResultPanelNextBtn), "ResultPanel"},
        {N::GetCategoryMappingStr(E::LogType::AcceptedDragCommand), "General"},
        {N::GetQuestionName("1", "2", "3"), "l1-c2-m3"},
        {N::GetSelectLevelActionText("4"), "02_level4"},
        {N::GetSelectStageActionText("1", "2"), "03_l1-c2"},
        {N::GetResultPanelRestartBtnActionText("l1-c2-m3"), "07_l1-c2-m3_result_re"},
        {N::GetViewQuestionMapActionText("l1-c2-m3"), "06_l1-c2-m3_map"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
    EXPECT_EQ(N::GetRejectedReasonInt(E::RejectedReason::TooMuchLayers), 4);
    // The integer lookup has a different fallback from the text codes: an unknown reason gives -1,
    // not the number passed in.
    EXPECT_EQ(N::GetRejectedReasonInt(static_cast<E::RejectedReason>(9)), -1);
}

// Codes are derived from member names: InGame_10101_1N_Get loses "InGame", gains "tuto" and is
// lowered in case, except for the counted part "1N", which keeps its capital. StartUp steps are
// written under 00 and FTU steps under 01_10101.
TEST(MicroBehaviourNotation, TutorialStepCodesKeepTheCountedPartAsItIs) {
    const std::pair<E::Tutorial, std::string> cases[] = {
        {E::Tutorial::StartUpTip01, "tuto_00_tip01"},
        {E::Tutorial::StartUpTip06, "tuto_00_tip06"},
        {E::Tutorial::FTU_Join, "tuto_01_10101_join"},
        {E::Tutorial::FTU_Map, "tuto_01_10101_map"},
        {E::Tutorial::InGame_10101_1N_Get, "tuto_10101_1N_get"},
        {E::Tutorial::InGame_10102_1S_Throw, "tuto_10102_1S_throw"},
        {E::Tutorial::InGame_10101_Tip02_Run_Stop, "tuto_10101_tip02_run_stop"},
        {E::Tutorial::InGame_10103_Tip02_RS, "tuto_10103_tip02_rs"},
        {E::Tutorial::InGame_10102_AR, "tuto_10102_ar"},
        {E::Tutorial::InGame_10103_AR, "tuto_10103_ar"},
    };
    for (const auto& [step, code] : cases) EXPECT_EQ(N::GetTutorialStr(step), code) << N::MemberName(step);
    EXPECT_EQ(N::GetTutorialStr(static_cast<E::Tutorial>(47)), "47");
}

TEST(MicroBehaviourNotation, CommandListsWriteNestedBlocksWithTheirClosings) {
    EntireAnswerJSON main;
    main.answer = {Block(CommandActions::Forward),
                   Block(CommandActions::Loop, {Block(CommandActions::RotateLeft), Block(CommandActions::Collect)}, 3),
                   Block(CommandActions::Jump)};
    // A block with children is written as an opening code, its children in order, then a closing
    // code. Here Loop with count 3 becomes LP_L3,TL,C,LP_end between F and J.
    EXPECT_EQ(N::GetCommandListStr(&main), "F,LP_L3,TL,C,LP_end,J");
    EntireAnswerJSON nested;
    nested.answer = {Block(CommandActions::If,
                           {Block(CommandActions::Loop, {Block(CommandActions::Up)}, 999), Block(CommandActions::FunctionOne)},
                           0, 1)};
    // Each closing code must follow its own block's children: LP_end comes before F1, which is
    // still inside the If, and IF_end comes last. The count 999 is written as the endless loop,
    // Linf.
    EXPECT_EQ(N::GetCommandListStr(&nested), "IF_Cs,LP_Linf,N,LP_end,F1,IF_end");
    // A null answer and an empty list both give empty text, so callers may pass a panel that has
    // no program.
    EXPECT_EQ(N::GetCommandListStr(nullptr), "");
    EXPECT_EQ(N::GetCommandListStr(std::vector<AnswerJSON>{}), "");
}

// With no store installed every report returns without effect, missing answers included.
class MicroBehaviourTest : public LogTest {};

TEST_F(MicroBehaviourTest, WithoutAStoreReportsDoNothingAndTheResetWaitsForOne) {
    // The setting is switched on so that the absent store is the one thing holding recording back;
    // IsRecording must still be false.
    engine::Preferences::SetInt(MicroBehaviourManager::RecordingKey, 1);
    auto* manager = engine::GameObject::Create("MicroBehaviourManager")->AddComponent<MicroBehaviourManager>();
    EXPECT_FALSE(manager->ResetInProgressMicroBehaviourLog());
    EXPECT_FALSE(MicroBehaviourManager::IsRecording());
    manager->AddViewSplashLog();
    manager->AddDragCommandLog(true, CommandActions::Up, E::Panel::Main, 1, nullptr, nullptr, nullptr);
    manager->AddStartEndGameLog(E::StartEndStatus::WinGame, nullptr, nullptr, nullptr);
    // 42 stands for no panel; the call has to return quietly for such a value too.
    manager->AddSwitchPanelLog(static_cast<E::Panel>(42));
    EXPECT_FALSE(manager->SendCheck());
}

// The tracker events keep the last ones only.
TEST_F(MicroBehaviourTest, TheRecordOfTrackerEventsKeepsTheLastOnesOnly) {
    auto* trackers = engine::GameObject::Create("PLLogManager")->AddComponent<PLLogManager>();
    // Posting 40 more than the limit must drop the oldest 40, numbered 0 to 39. The first event
    // kept is therefore "40" and the last is posted - 1.
    const size_t posted = PLLogManager::kMaxKeptEvents + 40;
    for (size_t i = 0; i < posted; ++i) trackers->LogEvent("tap_game_run_cmd", "n", std::to_string(i));
    ASSERT_EQ(trackers->loggedEvents().size(), PLLogManager::kMaxKeptEvents);
    EXPECT_EQ(trackers->loggedEvents().front().parameters[0].second, "40");
    EXPECT_EQ(trackers->loggedEvents().back().parameters[0].second, std::to_string(posted - 1));
}

// Over the prepared event-log database and the reference server as the event-log server.
class MicroBehaviourRecorderTest : public EventLogTest {
protected:
    using Status = APICallHandler::SendToServerStatus;
    // The base set-up comes first. The ids chosen here reappear in the expected records: user 42,
    // level 1, chapter 2 and stage 3. The manager is not asked for here, so a test can still put
    // rows in the table before it wakes.
    void SetUp() override {
        EventLogTest::SetUp();
        api = engine::Singleton<APICallHandler>::Instance();
        engine::Singleton<AccountManager>::Instance()->SetUserId(42);
        engine::Singleton<AccountManager>::Instance()->SetChosenLevelId(1);
        engine::Singleton<AccountManager>::Instance()->SetChosenChapterId(2);
        engine::Singleton<AccountManager>::Instance()->SetChosenStageId(3);
        MicroBehaviourManager::SetStore(std::make_shared<MicroBehaviourApiStore>());
    }
    // The store is set through a static call and does not belong to this fixture object, so it is
    // removed before the base tears its own part down and is not left for the next test.
    void TearDown() override {
        MicroBehaviourManager::SetStore(nullptr);
        EventLogTest::TearDown();
    }
    // The first call in a test can wake the manager, and waking runs the start-up reset, so where
    // a test first calls this matters.
    MicroBehaviourManager* Manager() { return engine::Singleton<MicroBehaviourManager>::Instance(); }
    // The table's rows: status and record, in row order.
    std::vector<std::pair<int, Json>> Table() {
        // Opens its own read-only connection on each call, so the tests see what is stored in the
        // database and not what the manager holds in memory. The result is a snapshot: call again
        // after a change.
        platform::SqliteDatabase db(persistent / "PLLog.db", platform::SqliteDatabase::Mode::ReadOnly);
        std::vector<std::pair<int, Json>> out;
        for (auto& row : db.Query("SELECT * FROM micro_behaviour ORDER BY id;"))
            out.emplace_back(static_cast<int>(row["is_sent_to_server"].ToInt64()),
                             Json::parse(row["content_json"].ToString()));
        return out;
    }
    // Works on a copy and drops the timestamp, which differs on every run, so that the rest can be
    // compared as fixed text.
    static Json Content(const Json& record) {
        Json c = record["content"];
        c.erase("timestamp");
        return c;
    }
    APICallHandler* api = nullptr;
};

TEST_F(MicroBehaviourRecorderTest, TheStartUpResetPutsRowsInProgressBackWhicheverComesFirst) {
    api->AddMicroBebaviourLog(R"({"a":1})", Status::InProgress);
    api->AddMicroBebaviourLog(R"({"a":2})", Status::SentToServer);
    api->AddMicroBebaviourLog(R"({"a":3})", Status::InProgress);
    Manager();  // wakes with the store installed
    // Status 0 is not yet sent, 1 is sent and 2 is in progress. The two rows in progress go back
    // to 0, while the sent row keeps its 1 and so is not sent again.
    EXPECT_EQ(Table()[0].first, 0);
    EXPECT_EQ(Table()[1].first, 1);
    EXPECT_EQ(Table()[2].first, 0);
    EXPECT_TRUE(LogHas("ResetInProgressMicroBehaviourLog"));

    // A store installed after the manager woke resets then.
    MicroBehaviourManager::SetStore(nullptr);
    engine::Engine::Reset();
    // The handler is fetched again after the engine reset instead of using the old pointer. The
    // database keeps its three earlier rows, so the row added next has index 3.
    api = engine::Singleton<APICallHandler>::Instance();
    api->AddMicroBebaviourLog(R"({"a":4})", Status::InProgress);
    Manager();
    // The manager is awake but has no store, so the row stays in progress until SetStore below
    // runs the reset itself.
    EXPECT_EQ(Table()[3].first, 2);
    MicroBehaviourManager::SetStore(std::make_shared<MicroBehaviourApiStore>());
    EXPECT_EQ(Table()[3].first, 0);
}

// SetUp has installed a store and the recording key is not set here, so the default of the setting
// alone must keep the table empty.
TEST_F(MicroBehaviourRecorderTest, RecordingIsOffByDefault) {
    auto* m = Manager();
    m->AddViewSplashLog();
    m->AddClickSettingLog();
    m->AddTutorialLog(E::Tutorial::FTU_Play, true);
    m->AddResetPanelLog(nullptr, nullptr, nullptr);
    EXPECT_TRUE(Table().empty());
}

TEST_F(MicroBehaviourRecorderTest, EachReportBecomesTheRecordOfItsKind) {
    engine::Preferences::SetInt(MicroBehaviourManager::RecordingKey, 1);
    auto* m = Manager();
    EntireAnswerJSON main;
    main.answer = {Block(CommandActions::Forward), Block(CommandActions::Loop, {Block(CommandActions::Jump)}, 2)};
    EntireAnswerJSON f1;
    f1.answer = {Block(CommandActions::Collect)};

    // The order of these calls is the order of the expected texts below. Nine reports are made but
    // eight rows result, since the switch to NotInPanel adds none.
    m->AddViewSplashLog();
    m->AddSelectStageLog(false, 1, "1", 2, "2");
    m->AddClickResultPanelNextBtnLog(1, "1", 2, "2", 3, "3");
    m->AddTutorialLog(E::Tutorial::InGame_10101_1N_Put, true);
    // The first argument picks the action: false is written as "Put" and true as "Get". This
    // overload takes no reason, and its record carries rej 0.
    m->AddDragCommandLog(false, CommandActions::Up, E::Panel::Main, 3, &main, &f1, nullptr);
    // The overload for a refused drag adds the reason and the place aimed at: UsedUp is written as
    // rej 2, with rej_loc F1 and rej_order 2. The null function answers become empty texts, not
    // absent keys.
    m->AddDragCommandLog(true, CommandActions::If, E::RejectedReason::UsedUp, E::Panel::NotInPanel, 0,
                         E::Panel::Function1, 2, &main, nullptr, nullptr);
    m->AddLoopIfSpecialLog(LoopTypeEnum::LoopCountFour, E::Panel::Main, 2, &main, &f1, nullptr);
    m->AddSwitchPanelLog(E::Panel::NotInPanel);  // logs and adds nothing
    m->AddGeneralActionLog(E::InGameActionType::Pause);

    auto rows = Table();
    // This must stop the test on a wrong count, because the loop below indexes the eight expected
    // texts by row number.
    ASSERT_EQ(rows.size(), 8u);
    for (const auto& [status, record] : rows) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(record["userId"], 42);
        // The timestamp is stored as text, so it is converted first; as it changes from run to
        // run, a lower bound is all that can be checked.
        EXPECT_GT(std::stoll(record["content"]["timestamp"].get<std::string>()), 1600000000000);
    }
    // The record names differ from the account's: the chosen chapter is written as stage_id and
    // the chosen stage as question_id. The splash record carries no ids.
    const char* expected[] = {
        R"({"action":"Default","action_text":"00_splash"})",
        R"({"action":"Default","action_text":"03_l1-c2","level_id":1,"stage_id":2})",
        R"({"action":"Click","action_text":"07_l1-c2-m3_result_next","level_id":1,"stage_id":2,"question_id":3})",
        R"({"level_id":1,"stage_id":2,"question_id":3,"action":"Click","action_text":"tuto_10101_1N_put"})",
        R"({"level_id":1,"stage_id":2,"question_id":3,"action":"Put","cmd":"N","rej":0,"ac_loc":"M","ac_order":3,"current_M":"F,LP_L2,J,LP_end","current_F1":"C","current_F2":""})",
        R"({"level_id":1,"stage_id":2,"question_id":3,"action":"Get","cmd":"IF","rej":2,"ac_loc":"N","rej_loc":"F1","rej_order":2,"current_M":"F,LP_L2,J,LP_end","current_F1":"","current_F2":""})",
        R"({"level_id":1,"stage_id":2,"question_id":3,"action":"Select","target":"L4","loc":"M","order":2,"current_M":"F,LP_L2,J,LP_end","current_F1":"C","current_F2":""})",
        R"({"level_id":1,"stage_id":2,"question_id":3,"action":"Pause"})",
    };
    // Json is the ordered kind, so dump keeps the keys in the order they were stored and this
    // comparison checks key order as well as values.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Content(rows[i].second).dump(), expected[i]) << i;
    EXPECT_TRUE(LogHas("Should not do to default case. Return."));
}

TEST_F(MicroBehaviourRecorderTest, TenRecordsGoToTheServerOnceAndAFailedSendIsRolledBack) {
    ASSERT_EQ(GameDataConstant::APIPostMicroBehaviour(), PixelUrl())
        << "the event-log address is fixed at its first use in a process; run this case on its own (as ctest does)";
    engine::Preferences::SetInt(MicroBehaviourManager::RecordingKey, 1);
    auto* m = Manager();
    // Sending starts when ten records are waiting, so nine must leave the server with nothing.
    for (int i = 0; i < 9; ++i) m->AddClickSettingMusicLog();
    EXPECT_TRUE(Received().empty()) << "nine records wait";

    // The server is away: the batch comes back to "not yet sent".
    reference->Stop();
    m->AddClickSettingSoundLog();
    // Read right after the report and before any pumping: all ten rows are already marked in
    // progress, which keeps them out of another batch while the request is open.
    for (const auto& [status, record] : Table()) EXPECT_EQ(status, 2);
    ASSERT_TRUE(testsupport::PumpUntil([this] { return Table().front().first == 0; }));
    EXPECT_TRUE(LogHas("Fail to sent micro behaviour to server."));
    EXPECT_TRUE(LogHas("Rolled back the micro behaviour logs to \"NotYetSent\""));
    // A failed send changes the status but must not delete rows, so all ten are still there to be
    // sent again.
    EXPECT_EQ(Table().size(), 10u);

    // Back again: the next report sends all 11 waiting (up to 30 go at once), each once.
    std::string error;
    server::ServerOptions options;
    options.dataDir = serverData.path();
    options.contentDir = testsupport::SourceDir() / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    // The event-log address stays fixed for the process, so the new server must listen on the old
    // port. It is read from the digits after the last colon: an address ending in ":8080" gives
    // 8080.
    options.port = std::stoi(PixelUrl().substr(PixelUrl().rfind(':') + 1));
    reference = std::make_unique<server::ReferenceServer>(options);
    ASSERT_TRUE(reference->Start(&error)) << error;
    m->AddClickSettingLogoutLog();
    // Rows are deleted once the server has accepted them, so an empty table marks the end of a
    // successful send.
    ASSERT_TRUE(testsupport::PumpUntil([this] { return Table().empty(); }));
    EXPECT_TRUE(LogHas("Succes to clear sent micro behaviour logs."));
    auto received = Received();
    // Ten records rolled back plus the new one make 11. A record delivered twice would raise this
    // count, and the checks below show that the order of reporting is kept across the failure.
    ASSERT_EQ(received.size(), 11u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(received[i]["content"]["action_text"], "02_setting_music") << i;
    EXPECT_EQ(received[9]["content"]["action_text"], "02_setting_sound");
    EXPECT_EQ(received[10]["content"]["action_text"], "02_setting_logout");
    EXPECT_EQ(received[10]["userId"], 42);
}

TEST_F(MicroBehaviourRecorderTest, ABatchTakesTheFirstThirtyWaiting) {
    ASSERT_EQ(GameDataConstant::APIPostMicroBehaviour(), PixelUrl())
        << "the event-log address is fixed at its first use in a process; run this case on its own (as ctest does)";
    // These rows go in through the handler and not through a report, so no send starts while the
    // 35 are being stored.
    for (int i = 0; i < 35; ++i) api->AddMicroBebaviourLog("{\"n\":" + std::to_string(i) + "}", Status::NotYetSent);
    engine::Preferences::SetInt(MicroBehaviourManager::RecordingKey, 1);
    Manager()->AddClickLoginLog();
    // The login report adds a 36th row and starts the send. A batch of 30 is deleted on success,
    // which leaves 6.
    ASSERT_TRUE(testsupport::PumpUntil([this] { return Table().size() == 6; }));
    auto received = Received();
    ASSERT_EQ(received.size(), MicroBehaviourManager::kMaxBatch);
    EXPECT_EQ(received.front()["n"], 0);
    // The batch holds n from 0 to 29, the oldest rows. Left behind are n 30 to 34 and the login
    // record, all still at status 0: six waiting rows are below the ten that start a send.
    EXPECT_EQ(received.back()["n"], 29);
    for (const auto& [status, record] : Table()) EXPECT_EQ(status, 0);
}

}  // namespace
