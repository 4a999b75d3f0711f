#pragma once

class ChooseLevelManager;
class LevelDeveloperMode;
class TeacherInvitation;
namespace engine {
class GameObject;
class Label;
}  // namespace engine

// What the scene "LevelMap" is made of (for the tests and the desktop's scripts). The level
// entries are "Level1", "Level2", ...
struct LevelMapScene {
    ChooseLevelManager* manager = nullptr;
    engine::GameObject* levelParent = nullptr;   // "LevelList": the level entries
    engine::GameObject* errorMessage = nullptr;  // "LevelErrorMessage" with "TryAgainButton"
    engine::GameObject* tryAgainButton = nullptr;
    engine::GameObject* developerButton = nullptr;  // "DeveloperButton" (development builds only)
    LevelDeveloperMode* developerMode = nullptr;
    engine::GameObject* developerList = nullptr;  // "DeveloperList"
    engine::GameObject* filterButton = nullptr;   // "FilterButton"
    engine::GameObject* closeDeveloperButton = nullptr;
    engine::GameObject* settingsButton = nullptr;  // "SettingsButton"
    TeacherInvitation* invitation = nullptr;  // the collaboration invitation panels
};

// The level list: a row of planets with their stars; in a development build also the
// developer's question chooser.
class LevelMapSceneBuilder {
public:
    static constexpr const char* kSceneName = "LevelMap";
    static LevelMapScene Build();
    // The scene built last (its objects live as long as the scene).
    static const LevelMapScene& Last();
};
