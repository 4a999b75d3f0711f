/*
 * Checks callbacks that run once per frame ahead of component updates: their order, their survival
 * of a reset, and changes made to the list by a running callback. Callbacks and component write to
 * one log, which gives the order.
 */
#include "EngineFixture.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

struct UpdateNoter : Component {
    std::vector<std::string>* log = nullptr;
    void Update() override { log->push_back("update"); }
};

class FramePumpTest : public EngineTest {};

TEST_F(FramePumpTest, PumpsRunOncePerFrameBeforeUpdateInOrderAndSurviveReset) {
    std::vector<std::string> log;
    auto* noter = GameObject::Create("noter")->AddComponent<UpdateNoter>();
    noter->log = &log;
    int a = Engine::AddFramePump([&] { log.push_back("a"); });
    int b = Engine::AddFramePump([&] { log.push_back("b"); });
    Engine::Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "update"}));

    Engine::Reset();  // the object goes, the pumps stay
    log.clear();
    Engine::Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    // The pumps outlive Engine::Reset and hold references to this test's log, so they must go
    // before it does.
    Engine::RemoveFramePump(a);
    Engine::RemoveFramePump(b);
    log.clear();
    Engine::Frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(FramePumpTest, APumpCanRemoveItselfAndAddAnotherWhileRunning) {
    std::vector<std::string> log;
    int self = 0;
    int added = 0;
    self = Engine::AddFramePump([&] {
        log.push_back("self");
        // The callable must outlive its own removal, because the next line still uses its
        // captures. The pump added there first runs in the second frame; otherwise the log would
        // hold "added" twice.
        Engine::RemoveFramePump(self);
        added = Engine::AddFramePump([&] { log.push_back("added"); });
    });
    Engine::Frame();
    Engine::Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"self", "added"}));
    Engine::RemoveFramePump(added);
}

}  // namespace
