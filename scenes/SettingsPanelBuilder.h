#pragma once

#include <functional>
#include <memory>

namespace engine {
class GameObject;
}
class SettingsPanel;
class SettingsPanelAccount;

// What the settings part of a map screen is made of.
struct SettingsPanelScene {
    SettingsPanel* panel = nullptr;
    engine::GameObject* openButton = nullptr;  // "SettingsButton": the gear that opens the panel
    engine::GameObject* canvas = nullptr;      // "SettingsCanvas": the panel's own canvas
};

// Builds the settings panel of the map screens ("LevelMap", "StageMap", "LearningCenterLevel"):
// the gear button at the top right of the screen, and the panel on a canvas of its own with its
// main page (avatar and name, music, sound, language, help, about us, terms, logout, the version
// and server line), the help, logout and web-link pages, and the language list. Every fixed label
// follows the language. Objects are named after what they do ("MusicOnButton", "LogoutButton",
// "LanguageButton_en", ...), so scripts and tests can press them.
class SettingsPanelBuilder {
public:
    struct Options {
        // Where the gear button goes (a canvas of the scene); a canvas of its own when none.
        engine::GameObject* parent = nullptr;
        // What the scene's screen manager does after the player changed the language (reload
        // its lists).
        std::function<void()> onLanguageChanged;
        // Learning centre: whether the introduction's pointing hand is up.
        std::function<bool()> isTutorialHandShowing;
        // The player's account when none is given.
        std::shared_ptr<SettingsPanelAccount> account;
        // Where the gear's centre sits, from the top right corner of parent (reference units).
        float gearFromRight = 90, gearFromTop = 90;
    };

    static SettingsPanelScene Build(const Options& options);
};

// The one call a map screen makes: the gear button under parent and the panel.
SettingsPanel* BuildSettingsPanel(engine::GameObject* parent, std::function<void()> onLanguageChanged = {});
