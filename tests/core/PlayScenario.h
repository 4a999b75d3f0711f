#pragma once

// Small stages written in the test and played on the real game scene: blocks laid into the
// main panel as the editor's own blocks, the run button pressed, the game run to the run's end.

#include "core/GameSceneFixture.h"

#include "collab/MultiplayerManager.h"
#include "model/CommandNotation.h"
#include "core/PlayerController.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/Input.h"
#include "scenes/EditingCanvasBuilder.h"

#include <string>
#include <tuple>
#include <vector>

namespace scene_test {

struct PlayTile {
    int x, y, z;
    int typeId = 1;  // 1 floor, 2 broken floor, 3 rock, 4 water
};

struct PlayStage {
    std::vector<PlayTile> tiles;
    std::vector<std::pair<int, std::tuple<int, int, int>>> objects;  // {typeId, tile}
    std::tuple<int, int, int> start{0, 0, 0};
    int direction = 1;  // 1 north, 2 south, 3 west, 4 east
    std::tuple<int, int, int> goal{0, 0, 0};
    nlohmann::ordered_json starCondition = {{"star_1", ""}, {"star_2", ""}, {"star_3", ""}};
    int crystals = 0;
    std::vector<std::pair<int, int>> palette;  // {command, uses} offered besides the total limit

    std::string Text() const {
        nlohmann::ordered_json stage;
        stage["players"].push_back({{"startPosX", std::get<0>(start)}, {"startPosY", std::get<1>(start)},
                                    {"startPosZ", std::get<2>(start)}, {"startRotation", direction},
                                    {"endPosX", std::get<0>(goal)}, {"endPosY", std::get<1>(goal)},
                                    {"endPosZ", std::get<2>(goal)}});
        for (const PlayTile& t : tiles)
            stage["stageMap"].push_back({{"posX", t.x}, {"posY", t.y}, {"posZ", t.z}, {"typeId", t.typeId}});
        stage["additonal"] = nlohmann::ordered_json::array();
        for (const auto& [type, at] : objects)
            stage["additonal"].push_back({{"typeId", type}, {"pos1X", std::get<0>(at)}, {"pos1Y", std::get<1>(at)},
                                          {"pos1Z", std::get<2>(at)}});
        stage["limitation"] = nlohmann::ordered_json::array({{{"typeId", 13}, {"limitCount", -1}}});
        for (const auto& [command, uses] : palette) stage["limitation"].push_back({{"typeId", command}, {"limitCount", uses}});
        stage["starCondition"] = starCondition;
        stage["presetCommand"] = nlohmann::ordered_json::array();
        stage["isArModeOn"] = 0;
        stage["totalNoOfCrystal"] = crystals;
        return stage.dump();
    }
};

class PlayScenarioTest : public GameSceneTest {
protected:
    bool Load(const std::string& stage) {
        CacheStage(stage, "p" + std::to_string(++loads_));
        if (!LoadGameScene()) return false;
        engine::Engine::RunFrames(3);  // the palette and the run button settle
        return true;
    }

    PlayerController& Robot() const { return *map().playerControllers.at(0); }
    std::tuple<int, int, int> RobotTile() const { return {Robot().tileX, Robot().tileY, Robot().tileZ}; }

    // The program, in the command notation, laid into the main panel as the editor's own blocks.
    void PlaceProgram(const std::string& notation) { PlaceProgramIn(cm().mainPanel.get(), notation); }

    // The same into any panel (a function panel's blocks are what its calls run).
    void PlaceProgramIn(engine::GameObject* panel, const std::string& notation) {
        CommandNotationResult parsed = ParseCommandNotation(notation);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        for (const AnswerJSON& block : parsed.commands) Place(panel, block);
        cm().FixCommandsPosition();
        if (panel != cm().mainPanel.get()) cm().FixCommandsPositionOf(panel);
        cm().RecountAllPanels();
        MultiplayerManager::instance->SetCorrectStartButton();
        engine::Engine::Frame();
    }

    // Presses run and plays until the stage is won, reset, or the program has run out.
    void PlayToTheEnd(float maxSeconds = 40) {
        engine::Input::Click(Find("RunButtonSingle"));
        engine::Engine::Frame();
        ASSERT_FALSE(cm().areCommandsRunning) << "the run started";
        ASSERT_TRUE(engine::Engine::RunUntil(
            [this] { return result().isGameEnd || cm().areCommandsRunning || cm().mainRunTask.done(); }, maxSeconds));
        engine::Engine::RunFrames(3);
    }

    // The main panel's blocks, in order.
    std::vector<ActionBlocksAnswer*> MainBlocks() const { return CommandManager::GetBlocks(cm().mainPanel.get()); }

private:
    void Place(engine::GameObject* list, const AnswerJSON& block) {
        engine::GameObject* placed =
            engine::GameObject::Instantiate(EditingCanvasBuilder::BlockTemplate(block.GetCommandActions()), list);
        if (auto* loop = placed->GetComponent<LoopActionBlock>()) loop->loopCount = block.count;
        if (auto* test = placed->GetComponent<IfActionBlock>()) test->ifConditionEnum = block.condition;
        if (engine::GameObject* inner = CommandManager::GetChildList(placed))
            for (const AnswerJSON& child : block.child) Place(inner, child);
    }

    int loads_ = 0;
};

}  // namespace scene_test
