#pragma once

#include <array>
#include <vector>

class LearningCenterLevelManager;
class LearningCenterLoginManager;
namespace engine {
class GameObject;
class InputField;
}  // namespace engine

// What the scene "LearningCenterLevel" is made of (for the tests and the desktop's scripts).
// Chapter cards are "Chapter1", "Chapter2", ... under "ChapterParent", each holding missions
// "Mission_<question id>" with a "PlayButton"; level entries are "Level1", ... under
// "LevelSelectParent".
struct LearningCenterLevelScene {
    LearningCenterLevelManager* manager = nullptr;
    LearningCenterLoginManager* login = nullptr;
    engine::GameObject* chapterParent = nullptr;
    engine::GameObject* levelSelectParent = nullptr;
    engine::GameObject* openLevelSelectionButton = nullptr;
    engine::GameObject* levelSelectOverlay = nullptr;
    std::array<engine::GameObject*, 2> chapterArrows{};  // left, right
    std::vector<engine::GameObject*> planets;
    engine::GameObject* descriptionPanel = nullptr;
    engine::GameObject* descriptionPanelSmall = nullptr;
    std::array<engine::GameObject*, 2> playButtons{};   // the large and the small panel's
    std::array<engine::GameObject*, 2> closeButtons{};
    engine::GameObject* lockedDialog = nullptr;
    engine::GameObject* generalErrorMessage = nullptr;
    engine::GameObject* retryButton = nullptr;
    engine::GameObject* playWithFriendsButton = nullptr;
    engine::GameObject* playgroundPanel = nullptr;
    engine::GameObject* playgroundNotAvailable = nullptr;
    engine::GameObject* topLeftLoginButton = nullptr;
    engine::GameObject* loginPanel = nullptr;
    engine::InputField* usernameField = nullptr;
    engine::InputField* passwordField = nullptr;
    engine::GameObject* loginButton = nullptr;
    engine::GameObject* settingsButton = nullptr;
};

// The learning centre's level screen: the planet, the chapter cards, the level list, the
// briefings, the in-screen login and the play-with-friends panel.
class LearningCenterLevelSceneBuilder {
public:
    static constexpr const char* kSceneName = "LearningCenterLevel";
    static constexpr int kPlanets = 3;
    static LearningCenterLevelScene Build();
    static const LearningCenterLevelScene& Last();
};
