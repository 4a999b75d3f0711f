// The micro-behaviour manager's start-up reset, with no event-log database in this build.
#include "LogFixture.h"

#include "engine/GameObject.h"
#include "telemetry/MicroBehaviourManager.h"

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

}  // namespace
