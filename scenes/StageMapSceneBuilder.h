#pragma once

#include <array>

class LevelMapManager;
class TeacherInvitation;
namespace engine {
class GameObject;
}  // namespace engine

// What the scene "StageMap" is made of (for the tests and the desktop's scripts). The pages are
// "Chapter1", "Chapter2", ... holding the question buttons "Question1" ... "Question8"; the
// briefing's buttons are "BriefingStartButton" and "BriefingCloseButton".
struct StageMapScene {
    LevelMapManager* manager = nullptr;
    std::array<engine::GameObject*, 2> scrollViews{};  // "FirstLevelPages", "LevelPages"
    engine::GameObject* backButton = nullptr;
    engine::GameObject* lockedDialog = nullptr;
    engine::GameObject* lockedDialogCloseButton = nullptr;
    engine::GameObject* errorMessage = nullptr;
    engine::GameObject* tryAgainButton = nullptr;
    engine::GameObject* descriptionPanel = nullptr;       // "StageDescriptionPanel"
    engine::GameObject* descriptionPanelSmall = nullptr;  // "StageDescriptionPanelSmall"
    std::array<engine::GameObject*, 2> startButtons{};    // the large and the small panel's
    std::array<engine::GameObject*, 2> closeButtons{};
    engine::GameObject* pageDots = nullptr;
    engine::GameObject* settingsButton = nullptr;  // "SettingsButton"
    TeacherInvitation* invitation = nullptr;  // the collaboration invitation panels
};

// The chapter pages of the chosen level, the mission briefing and the locked dialog.
class StageMapSceneBuilder {
public:
    static constexpr const char* kSceneName = "StageMap";
    static constexpr int kQuestionButtonsPerPage = 8;
    static StageMapScene Build();
    static const StageMapScene& Last();
};
