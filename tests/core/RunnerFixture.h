#pragma once

// A small game scene for runner tests: the tile world of a content stage with its objects, real
// robots on their start tiles, the stage result, a CommandManager with its three panels (the
// main one inside a scrolling window on a screen canvas), the run controls as buttons, the
// collaboration layer and the in-game tutorial.

#include "core/ProgramBuilder.h"
#include "core/WorldFixture.h"

#include "collab/GameSocket.h"
#include "collab/MultiplayerManager.h"
#include "core/PlayerController.h"
#include "editor/CommandManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "engine/UICanvas.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"
#include "net/AccountManager.h"
#include "telemetry/PLLogManager.h"
#include "tutorial/InGameTutorial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace runner_test {

using engine::GameObject;
using engine::Vector3;
using engine::Vector4;

// Layout of placed blocks in the main panel: top-left anchored, stacked with a gap of 12.
inline constexpr float kBlockHeight = 100;
inline constexpr float kBlockGap = 12;
inline constexpr float kPanelPadding = 125;
inline constexpr float kViewportHeight = 600;

class RunnerTest : public world_test::WorldTest {
protected:
    std::unique_ptr<ProgramBuilder> program;
    CommandManager* cm = nullptr;
    MultiplayerManager* multiplayer = nullptr;
    InGameTutorial* tutorial = nullptr;
    AccountManager* account = nullptr;
    std::vector<PlayerController*> robots;

    GameObject* canvas = nullptr;
    GameObject* viewport = nullptr;
    engine::ScrollRect* scroll = nullptr;
    GameObject* againButton = nullptr;
    GameObject* tryAgainButton = nullptr;
    GameObject* pauseButton = nullptr;
    GameObject* normalSpeedButton = nullptr;  // shown at speed 1; pressing it goes fast
    GameObject* fastSpeedButton = nullptr;    // shown at speed 2; pressing it goes back
    GameObject* readyGoCanvas = nullptr;
    GameObject* palette = nullptr;
    GameObject* editingCanvas = nullptr;
    GameObject* runButtonSingle = nullptr;
    GameObject* runButtonCollab = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        engine::Preferences::DeleteAll();
        account = engine::Singleton<AccountManager>::Instance();
        account->SetChosenStageId(9000);  // a stage without tutorial hooks
        account->SetChosenLevelKey(1);

        program = std::make_unique<ProgramBuilder>();
        cm = &program->manager();

        canvas = GameObject::Create("GameCanvas");
        auto* c = canvas->AddComponent<engine::Canvas>();
        c->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
        c->constantScaleFactor = 1;

        viewport = GameObject::Create("MainPanelMask", canvas);
        viewport->rect.sizeDelta = {480, kViewportHeight};
        viewport->AddComponent<engine::RectMask>();
        scroll = viewport->AddComponent<engine::ScrollRect>();
        scroll->horizontal = false;
        scroll->viewport = viewport;
        GameObject* panel = cm->mainPanel.get();
        panel->transform.SetParent(&viewport->transform, false);
        panel->rect.anchorMin = {0.5f, 1};
        panel->rect.anchorMax = {0.5f, 1};
        panel->rect.pivot = {0.5f, 1};
        panel->rect.anchoredPosition = {0, 0};
        panel->rect.sizeDelta = {480, kPanelPadding};
        scroll->content = panel;
        cm->mainPanelScrollRect = scroll;

        againButton = MakeButton("AgainButton");
        tryAgainButton = MakeButton("TryAgainButton");
        pauseButton = MakeButton("PauseButton");
        normalSpeedButton = MakeButton("FastForwardX1");
        fastSpeedButton = MakeButton("FastForwardX2");
        runButtonSingle = MakeButton("RunButtonSingle");
        runButtonCollab = MakeButton("RunButtonCollab");
        readyGoCanvas = GameObject::Create("ReadyGoCanvas", canvas);
        palette = GameObject::Create("CommandPalette", canvas);
        editingCanvas = GameObject::Create("EditingCanvas", canvas);

        cm->againButton = againButton;
        cm->tryAgainButton = tryAgainButton;
        cm->pauseButton = pauseButton;
        cm->fastForwardButtonx1 = normalSpeedButton;
        cm->fastForwardButtonx2 = fastSpeedButton;
        cm->readyGoCanvas = readyGoCanvas;
        cm->commandPalette = palette;
        cm->editingCanvases = {editingCanvas};

        multiplayer = GameObject::Create("MultiplayerManager")->AddComponent<MultiplayerManager>();
        multiplayer->runButtonSingle = runButtonSingle;
        multiplayer->runButtonCollab = runButtonCollab;
        tutorial = GameObject::Create("InGameTutorial")->AddComponent<InGameTutorial>();

        runButtonSingle->GetComponent<engine::Button>()->onClick.AddListener([this] { multiplayer->RunCommands(false); });
        normalSpeedButton->GetComponent<engine::Button>()->onClick.AddListener([this] { cm->OnAnimationSpeedBtnClick(2); });
        fastSpeedButton->GetComponent<engine::Button>()->onClick.AddListener([this] { cm->OnAnimationSpeedBtnClick(1); });
        tryAgainButton->GetComponent<engine::Button>()->onClick.AddListener([this] { multiplayer->OnClickTryAgainButton(); });

        readyGoCanvas->SetActive(false);
        tryAgainButton->SetActive(false);
        cm->ResetGameButtons();
    }

    void TearDown() override {
        program.reset();
        robots.clear();
        WorldTest::TearDown();
    }

    GameObject* MakeButton(const std::string& name) {
        GameObject* g = GameObject::Create(name, canvas);
        g->rect.sizeDelta = {120, 80};
        g->AddComponent<engine::Button>();
        return g;
    }

    // Tiles and objects of a stage under content/, and one robot per player entry. A collaborative
    // stage gives robot i the account id 100 + i.
    void LoadStage(const std::string& fileName) {
        LoadFile(world_test::SourceDir() / "content" / fileName);
        map->CreateObjectsInMap();
        result->InitStageResult();
        const auto& starts = map->mapDataInfo.GetPlayersPosition();
        const size_t count = GameDataCtx::isSinglePlayer ? 1 : starts.size();
        for (size_t i = 0; i < count; ++i) SpawnRobot(static_cast<int>(i), starts[i], 100 + static_cast<int>(i));
    }

    // A robot with a trigger volume and a turning body, standing on its start tile. Its volume
    // is on in collaborative play; in single-player play a run switches it on.
    PlayerController* SpawnRobot(int slot, Vector4 start, int playerId) {
        GameObject* g = GameObject::Create("Player" + std::to_string(slot));
        engine::Collider* volume = world_test::AddVolume(g, true, {0.5f, 0.5f, 0.5f});
        auto* robot = g->AddComponent<PlayerController>();
        GameObject* body = GameObject::Create("Body", g);
        robot->playerObject = body;
        robot->boyAnimator = body->AddComponent<engine::Animator>();
        robot->SetPlayerValue(slot, playerId);
        robot->SaveInitPosition(start);
        volume->SetEnabled(!GameDataCtx::isSinglePlayer);
        cm->playerControllers.emplace_back(robot);
        robots.push_back(robot);
        return robot;
    }

    // The main panel's program, laid out as the editor lays it out, with the run button chosen.
    void SetProgram(std::string_view notation) {
        program->Build(Panel::MainPanel, notation);
        LayoutMainPanel();
        multiplayer->SetCorrectStartButton();
    }

    void LayoutMainPanel() {
        auto blocks = CommandManager::GetBlocks(cm->mainPanel.get());
        float y = 0;
        for (ActionBlocksAnswer* block : blocks) {
            GameObject* g = block->gameObject();
            g->rect.anchorMin = g->rect.anchorMax = g->rect.pivot = {0, 1};
            g->rect.sizeDelta = {463, kBlockHeight};
            g->rect.anchoredPosition = {8, -y};
            y += kBlockHeight + kBlockGap;
        }
        cm->mainPanel->rect.sizeDelta.y = y + kPanelPadding;
    }

    // A finger on the run button; the press is handled in the next frame.
    void PressRun() {
        engine::Input::Click(runButtonSingle);
        engine::Engine::RunFrames(1);
    }

    PlayerController& Robot(int i = 0) const { return *robots.at(i); }
    Vector3 Tile(int i = 0) const { return {float(robots[i]->tileX), float(robots[i]->tileY), float(robots[i]->tileZ)}; }
    int Yaw(int i = 0) const { return static_cast<int>(std::lround(robots[i]->CurrentYaw())) % 360; }
    Vector3 ScenePosition(int i = 0) const { return robots[i]->transform().localPosition; }

    GameObject* Block(std::initializer_list<int> path, Panel panel = Panel::MainPanel) const {
        return program->BlockAt(panel, path);
    }
    static bool Lit(GameObject* block) {
        auto* answer = block->GetComponent<ActionBlocksAnswer>();
        return answer->isLightUp && answer->arrowHighlight && answer->arrowHighlight->activeSelf();
    }
    // Every block of a list that is highlighted now, in pre-order (lists inside Loops and Ifs too).
    static int LitCount(const GameObject* list) {
        int n = 0;
        for (ActionBlocksAnswer* block : CommandManager::GetBlocks(list)) {
            if (block->isLightUp) ++n;
            if (const GameObject* inner = CommandManager::GetChildList(block->gameObject())) n += LitCount(inner);
        }
        return n;
    }
    int LitAnywhere() const {
        return LitCount(cm->mainPanel.get()) + LitCount(cm->functionOne.get()) + LitCount(cm->functionTwo.get());
    }

    // Frames until the predicate holds (checked after each frame); -1 when it does not within max.
    static int FramesUntil(const std::function<bool()>& predicate, int maxFrames = 2000) {
        for (int n = 1; n <= maxFrames; ++n) {
            engine::Engine::RunFrames(1);
            if (predicate()) return n;
        }
        return -1;
    }

    bool RunEnded() const { return cm->mainRunTask.done(); }

    PLLogManager& Events() const { return *engine::Singleton<PLLogManager>::Instance(); }
    int EventCount(const std::string& name) const {
        int n = 0;
        for (const auto& e : Events().loggedEvents())
            if (e.name == name) ++n;
        return n;
    }
    GameSocket& Socket() const { return *engine::Singleton<GameSocket>::Instance(); }
};

}  // namespace runner_test
