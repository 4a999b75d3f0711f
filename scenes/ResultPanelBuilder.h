#pragma once

#include <string>
#include <utility>
#include <vector>

struct GameScene;
class StarGoals;
class ResultPanel;
class StageResult;
namespace engine {
class GameObject;
class Animator;
class Label;
class Slider;
}  // namespace engine

// What the stage result's part of the game scene is made of, for the scene that holds it (and
// for tests).
struct ResultPanelScene {
    StageResult* stageResult = nullptr;
    ResultPanel* resultPanel = nullptr;

    engine::GameObject* energyBar = nullptr;  // "EnergyBar", under the in-game canvas
    // The result screen: "ResultCanvas" (always on) holds "ResultPanelParent", which holds the
    // single-player panel "ResultPanel" and the collaborative one "CollaborationResultPanel".
    engine::GameObject* resultCanvas = nullptr;
    engine::GameObject* resultPanelParent = nullptr;
    engine::GameObject* singlePlayerPanel = nullptr;
    engine::GameObject* collaborationPanel = nullptr;
    engine::GameObject* mainMenuButton = nullptr;  // "MainMenuButton"
    engine::GameObject* restartButton = nullptr;   // "RestartButton"
    engine::GameObject* nextButton = nullptr;      // "NextButton"
    engine::Slider* difficultySlider = nullptr;    // "DifficultySlider"
    engine::GameObject* collaborationEndButton = nullptr;     // "CollaborationEndButton"
    engine::GameObject* teacherNextQuestionButton = nullptr;  // "TeacherNextQuestionButton"
    // The pause / leave panel "LeaveRoomPanel": its text, "ResumeButton" and "LeaveButton".
    engine::GameObject* leaveRoomPanel = nullptr;
    engine::GameObject* resumeButton = nullptr;
    engine::GameObject* leaveButton = nullptr;
    // The in-game reset "ResetButton", under the in-game canvas.
    engine::GameObject* resetButton = nullptr;
    // The win effects: "Rocket", "PlanetEffect1/2", "BigCrystal1/2" under "WinEffects".
    engine::GameObject* rocket = nullptr;
    engine::GameObject* winEffects = nullptr;
    // The fixed labels of the pause panel and the collaborative result panel, by key (the
    // single-player panel localizes its own five labels).
    std::vector<std::pair<std::string, engine::Label*>> keyedLabels;
};

// Builds the stage result's scene content of the game scene: the crystal energy bar, the result
// screen (mission text, crystals and steps, stars, difficulty slider, buttons), the collaborative
// result panel with its star row, the pause / leave panel, the in-game reset button and the win
// effects; then wires a StageResult and a ResultPanel to all of it and binds the buttons and the
// slider. The alert popup and loading overlay templates the stage result uses are registered too.
class ResultPanelBuilder {
public:
    struct Options {
        engine::GameObject* inGameCanvas = nullptr;  // the in-game interface; a new one when none
        engine::GameObject* pauseButton = nullptr;   // bound to OpenLeaveRoomPanel when given
        engine::GameObject* stopButton = nullptr;    // hidden by the in-game reset
        engine::GameObject* camera = nullptr;        // gets the win camera animation (disabled)
        StageResult* stageResult = nullptr;          // made on a new "StageResult" object when none
        // Whether a label localizer of this part fills keyedLabels (the game scene's own
        // localizer does when the part is added to it).
        bool localizeLabels = true;
        StarGoals* starGoals = nullptr;  // given: its card of the stars' goals stands beside the frame
    };

    // The energy bar is made only when the stage result has none yet.
    static ResultPanelScene Build(const Options& options);

    // The game scene's part (GameSceneBuilder::AddPart(ResultPanelBuilder::AddTo)): builds
    // everything around the scene's stage result, binds the pause button and hands the fixed
    // labels to the scene's label localizer.
    static void AddTo(GameScene& scene);
};
