// A program placed in one go lays its panel out once, at the end; what the player then sees
// (where every block stands, how tall the Loops and the panel are, the counter, the scroll
// position, the run button) is what placing it one block at a time gives.

#include "app/cli/HeadlessSession.h"
#include "app/cli/ObservedAccountManager.h"
#include "app/play/ProgramPlacer.h"
#include "collab/MultiplayerManager.h"
#include "core/StageMapManager.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandManager.h"
#include "editor/EditorLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/UIGraphics.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::Engine;
using engine::GameObject;

constexpr int kQuestion = 9003;

// A 4 x 4 floor; forward, turns and loops unlimited, at most `total` blocks in all.
std::string Stage(int total) {
    std::ostringstream os;
    os << R"({"players": [{"startPosX": 0, "startPosY": 0, "startPosZ": 0, "startRotation": 1, "endPosX": 3,)"
       << R"( "endPosY": 3, "endPosZ": 0}], "stageMap": [)";
    for (int i = 0; i < 16; ++i)
        os << (i ? ", " : "") << R"({"posX": )" << i % 4 << R"(, "posY": )" << i / 4 << R"(, "posZ": 0, "typeId": 1})";
    os << R"(], "additonal": [], "limitation": [{"typeId": 7, "limitCount": -1}, {"typeId": 5, "limitCount": -1},)"
       << R"( {"typeId": 6, "limitCount": -1}, {"typeId": 10, "limitCount": -1}, {"typeId": 13, "limitCount": )" << total
       << R"(}], "totalNoOfCrystal": 0})";
    return os.str();
}

// What the player sees of the main panel.
struct Looks {
    std::vector<std::string> blocks;  // name, position and height of every block, depth first
    std::string counter;
    float panelHeight = 0, scroll = 0;
    bool runShown = false, runEnabled = false;
    bool operator==(const Looks&) const = default;
};

void Describe(const GameObject* list, std::vector<std::string>& out) {
    for (ActionBlocksAnswer* block : CommandManager::GetBlocks(list)) {
        const GameObject* g = block->gameObject();
        std::ostringstream os;
        const engine::Vector2 at = EditorLayout::GetLocalPosition(g);
        os << g->name << " at " << at.x << "," << at.y << " height " << EditorLayout::Height(g);
        out.push_back(os.str());
        if (const GameObject* inner = CommandManager::GetChildList(g)) Describe(inner, out);
    }
}

Looks Look() {
    CommandManager* cm = CommandManager::instance;
    Looks l;
    Describe(cm->mainPanel.get(), l.blocks);
    if (engine::Label* counter = cm->commandsLimitText.get()) l.counter = counter->text;
    l.panelHeight = EditorLayout::Height(cm->mainPanel.get());
    if (engine::ScrollRect* scroll = cm->GetScrollRectOf(cm->mainPanel.get())) l.scroll = scroll->verticalNormalizedPosition();
    GameObject* run = MultiplayerManager::instance->runButtonSingle.get();
    l.runShown = run && run->activeInHierarchy();
    auto* button = run ? run->GetComponent<engine::Button>() : nullptr;
    l.runEnabled = button && button->interactable;
    return l;
}

class ProgramPlacerTest : public ::testing::Test {
protected:
    // A fresh game scene on the stage; false when it did not set up.
    bool Open(int total) {
        scene_.reset();
        scene_ = std::make_unique<HeadlessSession>();
        ObservedAccountManager* account = ObservedAccountManager::Install();
        account->SetChosenStageId(kQuestion);
        account->SetChosenStageNum(1);
        account->SetChosenLevelKey(1);
        account->SetPlayerNumber(0);
        account->SetRoomId("null");
        GameDataCtx::isSinglePlayer = true;
        GameDataCtx::isShowTutorial = false;
        if (!Scenes::CacheStageAsQuestion(kQuestion, Stage(total))) return false;
        Scenes::RegisterAll();
        engine::SceneManager::LoadScene(GameSceneBuilder::kSceneName);
        if (!Engine::RunUntil([] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); }, 30))
            return false;
        Engine::RunFrames(3);
        return true;
    }
    std::string Place(const std::string& program) {
        ProgramPlacer placer(*CommandManager::instance, [](float seconds) { Engine::RunFor(seconds); });
        return placer.Place(Panel::MainPanel, ParseCommandNotation(program).commands, "test");
    }
    std::unique_ptr<HeadlessSession> scene_;
};

TEST_F(ProgramPlacerTest, AProgramPlacedInOneGoLooksAsWhenPlacedBlockByBlock) {
    // Long enough to scroll the panel, and over the limit of 20 (a red counter, a dimmed run button),
    // then within a limit of 40.
    std::vector<std::string> flat;
    for (int i = 0; i < 24; ++i) flat.push_back(i % 3 ? "F" : "TR");
    std::string whole;
    for (const auto& b : flat) whole += (whole.empty() ? "" : ",") + b;
    for (int total : {20, 40}) {
        SCOPED_TRACE("limit " + std::to_string(total));
        ASSERT_TRUE(Open(total));
        for (const auto& b : flat) ASSERT_EQ(Place(b), "");
        const Looks oneByOne = Look();
        ASSERT_EQ(oneByOne.blocks.size(), flat.size());
        EXPECT_EQ(oneByOne.counter, "24/" + std::to_string(total));
        EXPECT_EQ(oneByOne.runEnabled, total == 40);

        ASSERT_TRUE(Open(total));
        ASSERT_EQ(Place(whole), "");
        EXPECT_EQ(Look(), oneByOne);
    }
}

TEST_F(ProgramPlacerTest, NestedLoopsPlacedInOneGoAreLaidOutAsAFreshLayoutWouldLayThem) {
    ASSERT_TRUE(Open(-1));
    ASSERT_EQ(Place("F,LP_L2(F,LP_L3(TL,F),TR),F,LP_L4(F)"), "");
    const Looks placed = Look();
    EXPECT_EQ(placed.blocks.size(), 10u);
    EXPECT_EQ(placed.counter, "10");
    EXPECT_TRUE(placed.runShown);
    EXPECT_TRUE(placed.runEnabled);
    // Laying the panel out again moves nothing: the batch's one layout was complete.
    CommandManager::instance->FixLoopCommand();
    CommandManager::instance->FixCommandsPosition();
    CommandManager::instance->SetStartButton();
    EXPECT_EQ(Look(), placed);
}

}  // namespace
