#pragma once

#include "config/GameConfigEnum.h"
#include "config/GameConfigSet.h"
#include "config/GameConfigSetBase.h"
#include "config/GameConfigSetManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIDropdown.h"
#include "engine/UIGraphics.h"
#include "engine/UIInputField.h"
#include "shell/AndroidPermissionManager.h"
#include "telemetry/LogableClass.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The controller of the configuration scene "GameConfig": in a release build it stores the
// production environment at once; in a development build it shows a form of drop-down lists
// (and text fields) over the build's environments. Either way it then checks the edition's
// runtime permissions, prepares the packaged content and the databases, and opens the edition's
// first scene.
class GameConfigSceneManager : public engine::Component, public Quorvane::LogableClass {
public:
    static constexpr const char* kSceneName = "GameConfig";

    // The content bootstrap: runs and reports once whether it succeeded. The scene supplies it.
    using ContentBootstrap = std::function<void(engine::Component& host, std::function<void(bool)> onFinished)>;

    // Scene-supplied.
    engine::Ref<engine::GameObject> dropdownTemplate;    // a row: label "Label" and a Dropdown
    engine::Ref<engine::GameObject> inputFieldTemplate;  // a row: label "Label" and an InputField
    engine::Ref<engine::GameObject> verticalLayout;
    engine::Ref<engine::Label> ProjectVersionText;
    engine::Ref<engine::Label> QVFrameworkVersionText;
    engine::Ref<engine::GameObject> permissionCheckOverlay;
    engine::Ref<AndroidPermissionManager> androidPermissionManager;
    ContentBootstrap contentBootstrap;

    // Own state.
    engine::Ref<engine::Dropdown> configSetNameDropdown;
    std::vector<engine::Ref<engine::Dropdown>> allDropdowns;
    std::map<std::string, engine::Ref<engine::Dropdown>> dropdownDictionary;
    std::vector<engine::Ref<engine::InputField>> allInputField;
    std::map<std::string, engine::Ref<engine::InputField>> inputFieldDictionary;
    std::unique_ptr<GameConfigSetManager> gameConfigSetManager;
    std::vector<GameConfigSet> allConfigSets;
    GameConfigSearchKeys searchKeysDictionary;
    std::string configSetNameSearchKey;
    bool isUseProductionConfig = false;
    // A start without the form plays on the Local set (the game's own server on this machine)
    // instead of the production set: the desktop game started without --release.
    static inline bool directStartUsesLocalSet = false;
    // The edition the program was told to play (the desktop's --edition), in place of the set's.
    static inline std::optional<GameConfigEnum::GameMode> editionOverride;

    GameConfigSceneManager() = default;
    GameConfigSceneManager(const GameConfigSceneManager& other);

    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

    // The form.
    void GenerateDropdown();
    void ShowConfigSet(int index);
    void ShowFirstGameConfigSet();
    void RestoreLastTimeConfig();
    void SaveCustomConfigForNextTime();
    void SetGameConfigWithCustomConfig();
    void OnConfirmButtonClick() { GoIntoGame(false); }
    // The clear button: every stored preference goes.
    void ClearAllPreferences();

    void GoIntoGame(bool useProductionConfig);
    // Step 2 on: the permissions, then the content, then the first scene.
    void CheckPermissionsThenEnter();
    // The set the form shows when nothing was chosen before: the local reference server when the
    // build has it, else the first set.
    int DefaultSetIndex() const;

    bool hasEnteredGame() const { return enteredGame_; }

private:
    void PrepareContentThenEnter();
    void EnterFirstScene();
    static std::string Capitalised(const std::string& key);
    int setNameListener_ = -1;
    bool enteredGame_ = false;
    bool bootstrapRunning_ = false;
};
