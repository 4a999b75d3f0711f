#pragma once

// The game scene's editing canvas, built by its scene-content builder, with the collaboration
// layer's run button and the stage result beside it, driven only by injected pointer input.
//
// Screen geometry (1920 x 1080, canvas scale 1): the palette is on the left, the panels'
// frame on the right. A dragged block follows the finger by its bottom-right corner and
// touches with a thin strip along its top, so the helpers below turn "touch this" into the
// finger position that puts that strip on it.

#include "collab/MultiplayerManager.h"
#include "model/CommandNotation.h"
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandManager.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "scenes/EditingCanvasBuilder.h"
#include "shell/AudioManager.h"
#include "support/GameState.h"
#include "support/TestDirs.h"
#include "telemetry/PLLogManager.h"
#include "tutorial/InGameTutorial.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class EditorTest : public ::testing::Test {
protected:
    using GameObject = engine::GameObject;
    using Vector2 = engine::Vector2;
    using A = CommandActions;

    void SetUp() override {
        testsupport::ResetGameState();
        ui = EditingCanvasBuilder::Build();
        cm = ui.commandManager;

        GameObject* collab = GameObject::Create("MultiplayerManager");
        multiplayer = collab->AddComponent<MultiplayerManager>();
        // The run controls and the pause panel's buttons, wired as the game scene wires them.
        runButton = GameObject::Create("RunButtonSingle", ui.canvas);
        multiplayer->runButtonSingle = runButton;
        againButton = GameObject::Create("AgainButton", ui.canvas);
        againButton->SetActive(false);
        cm->againButton = againButton;
        pauseButton = GameObject::Create("PauseButton", ui.canvas);
        resumeButton = GameObject::Create("ResumeButton", ui.canvas);
        stageResult = GameObject::Create("StageResult")->AddComponent<StageResult>();
        engine::Ref<MultiplayerManager> mp(multiplayer);
        engine::Ref<StageResult> result(stageResult);
        runButton->AddComponent<engine::Button>()->onClick.AddListener([mp] {
            if (mp) mp->RunCommands(false);
        });
        againButton->AddComponent<engine::Button>()->onClick.AddListener([mp] {
            if (mp) mp->RunCommands(true);
        });
        pauseButton->AddComponent<engine::Button>()->onClick.AddListener([result] {
            if (result) result->OpenLeaveRoomPanel();
        });
        resumeButton->AddComponent<engine::Button>()->onClick.AddListener([result] {
            if (result) result->CloseLeaveRoomPanel();
        });
        engine::Engine::RunFrames(1);
    }

    void TearDown() override { testsupport::ResetGameState(); }

    // ---- stages ----

    // A stage with these palette limits (command, limit), a total limit and a preset program.
    static MapDataInfo Stage(const std::vector<std::pair<A, int>>& palette, int total,
                             nlohmann::ordered_json preset = nlohmann::ordered_json::array()) {
        nlohmann::ordered_json limits = nlohmann::ordered_json::array();
        for (auto [command, limit] : palette)
            limits.push_back({{"typeId", static_cast<int>(command)}, {"limitCount", limit}});
        limits.push_back({{"typeId", 13}, {"limitCount", total}});
        return MapDataInfo(nlohmann::ordered_json{{"limitation", limits}, {"presetCommand", preset}});
    }

    static MapDataInfo ContentStage(const std::string& file) {
        return MapDataInfo::Load(testsupport::SourceDir() / "content" / file);
    }

    // What the game scene does when a stage starts: panels emptied, palette and preset laid out.
    void ShowStage(const MapDataInfo& map) {
        cm->InitCommandManager();
        cm->RemoveAllCommandsFromMain();
        Frames(2);
        cm->ShowCommandsForLevel(map);
        cm->AddPresetCommands(map);
        Frames(3);
    }

    // ---- time ----

    static void Frames(int n) { engine::Engine::RunFrames(n); }
    static void Seconds(float s) { engine::Engine::RunFor(s); }

    // ---- where things are on the screen ----

    static Vector2 CentreOf(const GameObject* g) {
        auto r = engine::UI::ScreenRect(g);
        return r ? r->center() : Vector2{};
    }
    static Vector2 VolumeCentre(const GameObject* g) {
        auto* volume = g->GetComponent<engine::Collider>();
        engine::Vector3 c = volume->bounds().center();
        return {c.x, c.y};
    }
    // The finger position that puts a dragged block's touch strip at a screen point.
    static Vector2 FingerForStripAt(Vector2 strip) { return {strip.x + 230, strip.y - 65}; }
    // ... on a placed block (or a bottom edge).
    static Vector2 Onto(const GameObject* target) { return FingerForStripAt(VolumeCentre(target)); }
    static Vector2 OntoBottomEdge(const GameObject* container) {
        return Onto(container->transform.Find("BottomCollider")->gameObject());
    }
    // ... in the open panel's empty area at the bottom of its window.
    Vector2 PanelBottom() const {
        auto window = engine::UI::ScreenRect(cm->GetCurrentPanel()->parent());
        return FingerForStripAt({window->center().x, window->yMin() + 40});
    }
    // ... in the zone above the open panel's first block.
    Vector2 TopZone() const {
        GameObject* view = cm->GetCurrentPanel()->parent()->parent();
        for (const auto& child : view->children())
            if (child->name.find("1stChildCollider") != std::string::npos) return Onto(child.get());
        return {};
    }
    // ... between the palette and the panels, touching nothing.
    static Vector2 Nowhere() { return {1000, 540}; }

    // ---- fingers ----

    GameObject* Entry(A command) const { return ui.PaletteEntry(command); }

    // Takes a palette block, moves it to the finger position and lets it go.
    void DragFromPalette(A command, Vector2 to, float holdSeconds = 0) {
        engine::Input::Press(Entry(command));
        Frames(2);
        if (holdSeconds > 0) Seconds(holdSeconds);
        engine::Input::MoveTo(to);
        Frames(3);
        engine::Input::ReleaseAt(to);
        Frames(2);
    }

    // Takes a placed block, moves it and lets it go. The finger first passes over the zone above
    // the panel's first block, which lays the panel out without the lifted block; the target
    // is found then, where the player sees it.
    template <class Target>
    void DragBlock(GameObject* block, Target target) {
        engine::Input::Press(block);
        Frames(2);
        engine::Input::MoveTo(TopZone());
        Frames(3);
        Vector2 to = Where(target);
        engine::Input::MoveTo(to);
        Frames(3);
        engine::Input::ReleaseAt(to);
        Frames(2);
    }

    static Vector2 Where(Vector2 at) { return at; }
    template <class F>
    static Vector2 Where(F find) {
        return find();
    }

    static void Tap(GameObject* g) {
        engine::Input::Click(g);
        Frames(2);
    }

    // ---- what the player sees ----

    GameObject* Panel(::Panel which) const { return cm->GetPanel(which); }
    std::string Program(::Panel which = ::Panel::MainPanel) const {
        return FormatCommandNotation(cm->CreateAnswer(Panel(which)));
    }
    GameObject* BlockAt(const std::vector<int>& path, ::Panel which = ::Panel::MainPanel) const {
        const GameObject* list = Panel(which);
        GameObject* block = nullptr;
        for (int index : path) {
            auto blocks = CommandManager::GetBlocks(list);
            if (index < 0 || index >= static_cast<int>(blocks.size())) return nullptr;
            block = blocks[index]->gameObject();
            list = CommandManager::GetChildList(block);
        }
        return block;
    }
    int Remaining(A command) const { return Entry(command)->GetComponent<ActionBlocks>()->countLimit; }
    std::string Badge(A command) const { return Entry(command)->GetComponent<ActionBlocks>()->commandLimit->text; }
    std::string Counter() const { return cm->commandsLimitText->text; }
    bool RunButtonEnabled() const { return runButton->GetComponent<engine::Button>()->interactable; }
    // Where a block's pivot stands in its list (the layout's terms) and its size.
    static Vector2 LocalPosition(const GameObject* block) {
        auto m = engine::UI::ToAncestor(block, block->parent());
        return m ? m->Apply({0, 0}) : Vector2{};
    }
    static Vector2 Size(const GameObject* block) { return engine::UI::LocalSize(block); }

    std::vector<PLLogManager::TrackerEvent> Trackers() const {
        return engine::Singleton<PLLogManager>::Instance()->loggedEvents();
    }
    std::vector<SFXTypes> Sounds() const { return engine::Singleton<AudioManager>::Instance()->requests(); }

    // ---- the tutorial ----

    InGameTutorial* StartTutorial(int stage, int levelKey) {
        GameDataCtx::isShowTutorial = true;
        auto* account = engine::Singleton<AccountManager>::Instance();
        account->SetChosenStageId(stage);
        account->SetChosenLevelKey(levelKey);
        tutorial = GameObject::Create("InGameTutorial")->AddComponent<InGameTutorial>();
        Frames(1);
        return tutorial;
    }

    EditingCanvas ui;
    CommandManager* cm = nullptr;
    MultiplayerManager* multiplayer = nullptr;
    GameObject* runButton = nullptr;
    GameObject* againButton = nullptr;  // stops a run
    GameObject* pauseButton = nullptr;
    GameObject* resumeButton = nullptr;
    StageResult* stageResult = nullptr;
    InGameTutorial* tutorial = nullptr;
};
