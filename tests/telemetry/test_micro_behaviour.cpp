// The micro-behaviour manager and the tracker events, with nothing behind them in this build yet.
#include "LogFixture.h"

#include "engine/GameObject.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"

namespace {

class MicroBehaviourTest : public LogTest {};

TEST_F(MicroBehaviourTest, TheStartUpResetSaysNothingWasReset) {
    auto* manager = engine::GameObject::Create("MicroBehaviourManager")->AddComponent<MicroBehaviourManager>();
    int said = 0;
    for (const auto& record : log().GetAllLogs()) {
        if (record.message.find("ResetInProgressMicroBehaviourLog") == std::string::npos) continue;
        ++said;
        EXPECT_NE(record.message.find("nothing reset, there is no event-log database"), std::string::npos)
            << "a reset that was not done: " << record.message;
    }
    EXPECT_EQ(said, 1) << "the start-up reset reports itself once";
    EXPECT_FALSE(manager->ResetInProgressMicroBehaviourLog());
}

// The tracker events go nowhere yet; the record of them keeps the last ones only.
TEST_F(MicroBehaviourTest, TheRecordOfTrackerEventsKeepsTheLastOnesOnly) {
    auto* trackers = engine::GameObject::Create("PLLogManager")->AddComponent<PLLogManager>();
    const size_t posted = PLLogManager::kMaxKeptEvents + 40;
    for (size_t i = 0; i < posted; ++i) trackers->LogEvent("tap_game_run_cmd", "n", std::to_string(i));
    ASSERT_EQ(trackers->loggedEvents().size(), PLLogManager::kMaxKeptEvents);
    EXPECT_EQ(trackers->loggedEvents().front().parameters[0].second, "40");
    EXPECT_EQ(trackers->loggedEvents().back().parameters[0].second, std::to_string(posted - 1));
}

}  // namespace
