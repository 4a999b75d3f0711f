#pragma once

#include "scenes/EditingCanvasBuilder.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CommandManager;
class GameLanguageManager;
class GeneralLoadingScreen;
class InGameTutorial;
class MultiplayerManager;
class PlayerController;
class StageMapManager;
class StarGoals;
class StageResult;
class StarConditionManager;
namespace engine {
class GameObject;
class Label;
}

// What the game scene is made of, for the parts added to it and for tests.
struct GameScene {
    StageMapManager* stageMap = nullptr;
    CommandManager* commandManager = nullptr;
    StageResult* stageResult = nullptr;
    MultiplayerManager* multiplayer = nullptr;
    InGameTutorial* tutorial = nullptr;
    StarConditionManager* starConditions = nullptr;
    StarGoals* starGoals = nullptr;  // the goal card and the stars' explanations
    GameLanguageManager* labels = nullptr;
    GeneralLoadingScreen* loadingScreen = nullptr;  // over everything until the stage is up
    EditingCanvas editing;

    engine::GameObject* world = nullptr;         // the map, its objects, the robots, the bases
    engine::GameObject* inGameCanvas = nullptr;  // the interface over the map
    engine::GameObject* camera = nullptr;        // "Main Camera"
    std::vector<PlayerController*> robots;       // slot order

    engine::GameObject* runButtonSingle = nullptr;
    engine::GameObject* runButtonCollab = nullptr;
    engine::GameObject* againButton = nullptr;
    engine::GameObject* tryAgainButton = nullptr;
    engine::GameObject* pauseButton = nullptr;
    engine::GameObject* fastForwardX1 = nullptr;  // shown at normal speed; pressing it goes fast
    engine::GameObject* fastForwardX2 = nullptr;  // shown at fast speed; pressing it goes back
    engine::GameObject* readyGoCanvas = nullptr;
    engine::GameObject* cameraSlider = nullptr;
    engine::GameObject* profileHeader = nullptr;
    engine::GameObject* stepButton = nullptr;
    engine::GameObject* generalErrorMessage = nullptr;
    engine::GameObject* generalErrorTryAgainButton = nullptr;

    // Fixed labels by localization key, in the order they were made. Every part registers the
    // labels the game scene's label localizer fills; the n-th label of a key takes the n-th
    // place of that key in the localizer's list.
    std::vector<std::pair<std::string, engine::Label*>> keyedLabels;
    void AddLabel(const std::string& key, engine::Label* label) { keyedLabels.emplace_back(key, label); }
};

// Builds the scene "GameScene", where a stage is played: the tile-type table and the object
// templates (with the trigger names the robots recognise), four robots, the camera, the planet
// bases, the interface over the map (profile header, run and speed buttons, energy bar, camera
// slider, error message), the editing canvas, and the scene's managers wired to all of them.
// The stage itself is set up by StageMapManager when the scene starts.
class GameSceneBuilder {
public:
    static constexpr const char* kSceneName = "GameScene";
    static constexpr int kRobotCount = 4;
    static constexpr int kSwitchPairCount = 4;
    // Goal flags: one per collaborative player slot, then the single-player flag.
    static constexpr int kFlagCount = 5;

    // Tile kinds of the scene's tile-type table.
    static constexpr int kFloorKind = 1;
    static constexpr int kBrokenKind = 2;
    static constexpr int kRockKind = 3;
    static constexpr int kWaterKind = 4;

    // A part other screens add to the game scene (the result panel, the pause panel). Parts run
    // in the order they were added, after the map, the interface and the editing canvas exist
    // and before the labels are handed to the localizer.
    using Part = std::function<void(GameScene&)>;
    static void AddPart(Part part);
    static void ClearParts();

    static GameScene Build();

    // The stage map manager under parent with its object parents, the tile-type table and the
    // object templates: the world half of the scene, which a stage is built into.
    static StageMapManager* BuildStageMap(engine::GameObject* parent);

    // Object templates, registered as resources under "Prefabs/GameScene/" and made on first use.
    static engine::GameObject* TileTemplate(int kind);
    static engine::GameObject* CrystalTemplate(bool good);
    static engine::GameObject* FlagTemplate(int index);
    static engine::GameObject* SwitchPairTemplate(int index);
    static engine::GameObject* FireTemplate();
};
