#pragma once

#include "scenes/GameConfigSceneManager.h"

class AndroidPermissionManager;
class AndroidPermissionUIManager;
namespace engine {
class GameObject;
}

// What the configuration scene is made of, for tests.
struct GameConfigScene {
    GameConfigSceneManager* manager = nullptr;
    AndroidPermissionManager* permissions = nullptr;
    AndroidPermissionUIManager* permissionPanel = nullptr;
    engine::GameObject* form = nullptr;           // "ConfigForm": the rows, the buttons
    engine::GameObject* confirmButton = nullptr;  // "ConfirmButton"
    engine::GameObject* clearButton = nullptr;    // "ClearButton"
    engine::GameObject* quitButton = nullptr;     // "QuitButton" of the no-permission panel
    engine::GameObject* openSettingsButton = nullptr;  // "OpenSettingsButton" of the no-permission panel
};

// Builds the scene "GameConfig": the development form (a drop-down row per field of the
// configuration sets, the confirm and clear buttons, the version texts), the overlay that covers
// it while the permissions are checked, the no-permission panel, the permission manager with the
// edition's required permissions, and the scene's controller with the content bootstrap.
class GameConfigSceneBuilder {
public:
    static constexpr const char* kSceneName = GameConfigSceneManager::kSceneName;

    // The bootstrap the controller runs before entering the game.
    static GameConfigSceneManager::ContentBootstrap DefaultContentBootstrap();

    static GameConfigScene Build();
};
