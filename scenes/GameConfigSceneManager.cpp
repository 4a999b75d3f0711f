/*
 * Runs the configuration scene from its start to the loading of the first game scene. A non-debug
 * build skips the form and takes a ready-made set; a debug build generates a form from the
 * configuration sets, fills it with the last or default choice and waits for confirmation. Both
 * ways meet in GoIntoGame, which stores the runtime configuration and then passes through the
 * permission check and the content bootstrap to EnterFirstScene. The control lists keep the form's
 * order, which is also the order of the saved string, while the dictionaries find the same
 * controls by field key.
 */
#include "scenes/GameConfigSceneManager.h"
#include "config/GameConfig.h"

#include "config/FrameworkConstant.h"
#include "config/GameConfigEnum.h"
#include "config/GameManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "net/MicroBehaviourApiStore.h"
#include "telemetry/LogMessageManager.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"

#include <charconv>

using GameConfigType = GameConfigBaseEnum::GameConfigType;

namespace {

// Empty pieces are kept, so positions stay meaningful: "2||x" gives "2", "" and "x", and an empty
// text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(delimiter, start);
        // For the last piece end is npos; the length is then larger than what remains and substr
        // cuts it at the end of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The whole text has to be a number: "3x" stops before the end and fails, and so does an empty
// text. "-1" does parse, so the caller checks the range.
bool ParseIndex(const std::string& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Gives the field as text whichever type it holds: a number becomes its decimal digits, and a
// field the set does not have becomes an empty string.
std::string FieldText(const GameConfigSet& set, const std::string& key, GameConfigType type) {
    auto value = set.GetFieldValue(key, type);
    if (!value) return "";
    if (auto* text = std::get_if<std::string>(&*value)) return *text;
    return std::to_string(std::get<int>(*value));
}

}  // namespace

// Copies the references and the bootstrap that the scene builder assigned. The set manager is held
// by a unique_ptr and cannot be copied; it, the form's control lists and the listener number are
// left out, and the copy makes its own in Start.
GameConfigSceneManager::GameConfigSceneManager(const GameConfigSceneManager& o)
    : engine::Component(o),
      Quorvane::LogableClass(o),
      dropdownTemplate(o.dropdownTemplate),
      inputFieldTemplate(o.inputFieldTemplate),
      verticalLayout(o.verticalLayout),
      ProjectVersionText(o.ProjectVersionText),
      QVFrameworkVersionText(o.QVFrameworkVersionText),
      permissionCheckOverlay(o.permissionCheckOverlay),
      androidPermissionManager(o.androidPermissionManager),
      contentBootstrap(o.contentBootstrap) {}

// Changes a leading ASCII letter only, so "gameMode" becomes "GameMode". The result is more than a
// caption: it is also the name under which an enumeration's members are looked up.
std::string GameConfigSceneManager::Capitalised(const std::string& key) {
    std::string label = key;
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label;
}

void GameConfigSceneManager::Start() {
    // The engine's errors reach the crash reports from here on (when the analytics type asks for it).
    engine::Singleton<LogMessageManager>::Instance();
    isUseProductionConfig = !engine::Application::isDebugBuild();
    engine::Debug::Log("isUseProductionConfig :: " + std::string(isUseProductionConfig ? "True" : "False"));
    // Needed on both paths: GoIntoGame takes the ready-made set from it, and the form takes its
    // list of sets.
    gameConfigSetManager = std::make_unique<GameConfigSetManager>();
    if (isUseProductionConfig) {
        GoIntoGame(true);
        return;
    }
    engine::SetActive(permissionCheckOverlay, false);
    if (ProjectVersionText) ProjectVersionText->text = "Project Version : " + engine::Application::version();
    if (QVFrameworkVersionText)
        QVFrameworkVersionText->text = "QV Framework Version : " + FrameworkConstant::QVFrameworkVersion;
    // GenerateDropdown appends to these lists, and their positions must match the saved string, so
    // they have to be empty first.
    allDropdowns.clear();
    dropdownDictionary.clear();
    allInputField.clear();
    inputFieldDictionary.clear();
    allConfigSets = gameConfigSetManager->GetAllConfigSets();
    // The rows must exist before the restore, which checks the saved pieces against the controls
    // and their option counts.
    GenerateDropdown();
    RestoreLastTimeConfig();
}

// The four passes fix the order of the rows, and with it the order of the pieces in the saved
// string; swapping passes would make an old string land on other controls. The field keys come
// from the first set alone, so a field known only to a later set gets no row.
void GameConfigSceneManager::GenerateDropdown() {
    if (allConfigSets.empty()) {
        QVLOG_Critical("the build has no configuration set", Log::Category::System);
        return;
    }
    searchKeysDictionary = allConfigSets.front().GetGameConfigSearchKeys();
    engine::GameObject* parent = verticalLayout.get();
    // Returns nullptr when the template or the layout is missing, and the passes then leave that
    // field out of the form instead of stopping.
    auto makeRow = [&](const engine::Ref<engine::GameObject>& original, const std::string& key) -> engine::GameObject* {
        if (!original || !parent) return nullptr;
        engine::GameObject* row = engine::GameObject::Instantiate(original.get(), parent);
        row->name = key;
        row->transform.localScale = original->transform.localScale;
        row->SetActive(true);
        if (engine::Transform* label = row->transform.Find("Label"))
            if (auto* text = label->gameObject()->GetComponent<engine::Label>()) text->text = Capitalised(key);
        return row;
    };
    auto addDropdown = [&](const std::string& key, const std::vector<std::string>& options) -> engine::Dropdown* {
        engine::GameObject* row = makeRow(dropdownTemplate, key);
        auto* list = row ? row->GetComponentInChildren<engine::Dropdown>(true) : nullptr;
        if (!list) return nullptr;
        list->ClearOptions();
        list->AddOptions(options);
        list->RefreshShownValue();
        allDropdowns.emplace_back(list);
        dropdownDictionary[key] = list;
        return list;
    };

    // Pass 1: the set name (the first key of that kind only).
    for (const auto& [key, type] : searchKeysDictionary) {
        if (type != GameConfigType::GameConfigSetName) continue;
        configSetNameSearchKey = key;
        std::vector<std::string> names;
        for (const GameConfigSet& set : allConfigSets) names.push_back(set.gameConfigSetName);
        configSetNameDropdown = addDropdown(key, names);
        if (configSetNameDropdown) {
            // Choosing a set fills the rest of the form through ShowConfigSet. The listener's
            // number is kept so that OnDestroy can remove it.
            engine::Ref<GameConfigSceneManager> self(this);
            setNameListener_ = configSetNameDropdown->onValueChanged.AddListener([self](int index) {
                if (self) self->ShowConfigSet(index);
            });
        }
        break;
    }
    // Pass 2: string fields, one option per set.
    for (const auto& [key, type] : searchKeysDictionary) {
        if (type != GameConfigType::String) continue;
        std::vector<std::string> options;
        for (const GameConfigSet& set : allConfigSets)
            options.push_back("(" + set.gameConfigSetName + ") " + FieldText(set, key, type));
        addDropdown(key, options);
    }
    // Pass 3: enumerations by their member names.
    for (const auto& [key, type] : searchKeysDictionary) {
        if (type != GameConfigType::Enum) continue;
        // The option's position is later stored as the field's value, so this relies on the member
        // names being listed by value from 0 without gaps.
        addDropdown(key, GameConfigEnum::GetMemberNames(Capitalised(key)));
    }
    // Pass 4: free text.
    for (const auto& [key, type] : searchKeysDictionary) {
        if (type != GameConfigType::CustomString) continue;
        engine::GameObject* row = makeRow(inputFieldTemplate, key);
        auto* field = row ? row->GetComponentInChildren<engine::InputField>(true) : nullptr;
        if (!field) continue;
        allInputField.emplace_back(field);
        inputFieldDictionary[key] = field;
    }
}

// Fills the form from one set; an index outside the list changes nothing. The set-name drop-down
// matches neither branch below and is left alone, so its listener is not set off again from here.
void GameConfigSceneManager::ShowConfigSet(int index) {
    if (index < 0 || index >= static_cast<int>(allConfigSets.size())) return;
    const GameConfigSet& set = allConfigSets[static_cast<size_t>(index)];
    for (const auto& [key, list] : dropdownDictionary) {
        if (!list) continue;
        auto type = searchKeysDictionary.find(key);
        if (type == searchKeysDictionary.end()) continue;
        if (type->second == GameConfigType::String) {
            list->SetValue(index);
        } else if (type->second == GameConfigType::Enum) {
            // Turns the stored number into a name and looks for that name among the options: 2
            // with the members A, B, C gives "C" and selects its option. A missing or out-of-range
            // value gives an empty name, which matches no named member, and the drop-down keeps
            // its selection.
            const std::string member = [&] {
                auto value = set.GetFieldValue(key, GameConfigType::Enum);
                const auto& names = GameConfigEnum::GetMemberNames(Capitalised(key));
                int v = value ? std::get<int>(*value) : -1;
                return v >= 0 && v < static_cast<int>(names.size()) ? names[static_cast<size_t>(v)] : std::string();
            }();
            for (size_t i = 0; i < list->options.size(); ++i)
                if (list->options[i].text == member) {
                    list->SetValue(static_cast<int>(i));
                    break;
                }
        }
    }
    for (const auto& [key, field] : inputFieldDictionary)
        if (field) field->SetText(FieldText(set, key, GameConfigType::CustomString));
}

// Finds the local set by its name, taking the first match. Without a match, or with an unnamed
// local set, the first set is used; 0 is also returned when there are no sets, and ShowConfigSet
// then ignores it.
int GameConfigSceneManager::DefaultSetIndex() const {
    if (gameConfigSetManager) {
        const std::string& local = gameConfigSetManager->gameConfigSet_Local.gameConfigSetName;
        for (size_t i = 0; i < allConfigSets.size(); ++i)
            if (!local.empty() && allConfigSets[i].gameConfigSetName == local) return static_cast<int>(i);
    }
    return 0;
}

void GameConfigSceneManager::ShowFirstGameConfigSet() {
    const int index = DefaultSetIndex();
    // The name is set silently and the form filled by a direct call, so filling happens once and
    // does not depend on the drop-down existing or its value changing.
    if (configSetNameDropdown) configSetNameDropdown->SetValueWithoutNotify(index);
    ShowConfigSet(index);
}

// Restores the saved form completely or not at all: the selections are collected and checked
// first, and no control is touched until the whole string has passed.
void GameConfigSceneManager::RestoreLastTimeConfig() {
    const std::string saved = engine::Preferences::GetString(FrameworkConstant::GameConfigLastTimeKey, "");
    if (saved.empty()) {
        ShowFirstGameConfigSet();
        return;
    }
    std::vector<std::string> pieces = Split(saved, '|');
    std::vector<int> selections;
    for (size_t j = 0; j < allDropdowns.size(); ++j) {
        int value = 0;
        // A drop-down with three options accepts 0 to 2, so a saved 3 rejects the whole string.
        // This happens, for example, when a set has been removed since the last run.
        if (j >= pieces.size() || !ParseIndex(pieces[j], value) || !allDropdowns[j] || value < 0 ||
            value >= static_cast<int>(allDropdowns[j]->options.size())) {
            QVLOG_Important("the last configuration \"" + saved + "\" does not fit the form; showing the default set",
                            Log::Category::System);
            ShowFirstGameConfigSet();
            return;
        }
        selections.push_back(value);
    }
    // Three drop-downs and one text field need at least four pieces; with fewer, reading the texts
    // below would run past the end.
    if (pieces.size() < allDropdowns.size() + allInputField.size()) {
        ShowFirstGameConfigSet();
        return;
    }
    // The loop above has already turned back on a null entry, so none is tested here. The values
    // are set without notice because the set-name listener would otherwise run ShowConfigSet in
    // the middle of the restore.
    for (size_t j = 0; j < allDropdowns.size(); ++j) allDropdowns[j]->SetValueWithoutNotify(selections[j]);
    for (size_t k = 0; k < allInputField.size(); ++k)
        if (allInputField[k]) allInputField[k]->SetTextWithoutNotify(pieces[allDropdowns.size() + k]);
}

// Writes drop-down positions first and texts after them, the order RestoreLastTimeConfig reads:
// selections 1 and 0 with the text "abc" become "1|0|abc". A control that is gone still writes a
// piece, so the later ones keep their places. Positions are saved, not names, so a 1 means
// whichever option is second at the next start.
void GameConfigSceneManager::SaveCustomConfigForNextTime() {
    std::vector<std::string> pieces;
    for (const auto& list : allDropdowns) pieces.push_back(std::to_string(list ? list->value() : 0));
    for (const auto& field : allInputField) pieces.push_back(field ? field->text() : std::string());
    std::string saved;
    for (size_t i = 0; i < pieces.size(); ++i) saved += (i ? "|" : "") + pieces[i];
    engine::Preferences::SetString(FrameworkConstant::GameConfigLastTimeKey, saved);
}

// Starts from the empty set and copies in what the form shows. Each string drop-down picks its own
// set, so the result may mix them, with the name from set 0 and another field from set 2.
void GameConfigSceneManager::SetGameConfigWithCustomConfig() {
    GameConfigSet custom = gameConfigSetManager ? gameConfigSetManager->GetEmptyConfigSets() : GameConfigSet{};
    for (const auto& [key, type] : searchKeysDictionary) {
        switch (type) {
            case GameConfigType::GameConfigSetName:
            case GameConfigType::String: {
                auto list = dropdownDictionary.find(key);
                // The break leaves the switch only: a field without a control keeps its value from
                // the empty set, and the loop goes on to the next key.
                if (list == dropdownDictionary.end() || !list->second) break;
                int index = list->second->value();
                if (index < 0 || index >= static_cast<int>(allConfigSets.size())) break;
                if (auto value = allConfigSets[static_cast<size_t>(index)].GetFieldValue(key, type))
                    custom.SetFieldValue(key, type, *value);
                break;
            }
            case GameConfigType::Enum: {
                auto list = dropdownDictionary.find(key);
                if (list != dropdownDictionary.end() && list->second)
                    custom.SetFieldValue(key, type, GameConfigFieldValue(list->second->value()));
                break;
            }
            case GameConfigType::CustomString: {
                auto field = inputFieldDictionary.find(key);
                if (field != inputFieldDictionary.end() && field->second)
                    custom.SetFieldValue(key, type, GameConfigFieldValue(field->second->text()));
                break;
            }
        }
    }
    if (gameConfigSetManager) gameConfigSetManager->SetRuntimeGameConfig(custom);
}

// The last form selection is among the removed values, so the next start shows the default set
// unless the form is confirmed again before then. The controls on screen are not reset.
void GameConfigSceneManager::ClearAllPreferences() {
    engine::Preferences::DeleteAll();
    engine::Debug::LogWarning("[GameConfig] Every stored preference has been cleared.");
}

void GameConfigSceneManager::GoIntoGame(bool useProductionConfig) {
    if (useProductionConfig) {
        if (gameConfigSetManager)
            gameConfigSetManager->SetRuntimeGameConfig(directStartUsesLocalSet ? gameConfigSetManager->gameConfigSet_Local
                                                                               : gameConfigSetManager->GetProductionConfigSet());
    } else {
        // Saved before the permissions are asked for, so the choice is kept even if the game is
        // not entered this time.
        SaveCustomConfigForNextTime();
        SetGameConfigWithCustomConfig();
    }
    if (editionOverride) GameConfig::SetGameMode(*editionOverride);
    CheckPermissionsThenEnter();
}

// Reached from GoIntoGame and again when the user returns from the system settings, so the missing
// permissions are worked out afresh each time.
void GameConfigSceneManager::CheckPermissionsThenEnter() {
    engine::Debug::Log("time to check permission");
    if (!androidPermissionManager) {
        QVLOG_Important("the scene has no permission manager; no permission is asked for", Log::Category::System);
        PrepareContentThenEnter();
        return;
    }
    std::vector<platform::AndroidPermission> missing = androidPermissionManager->GetUnauthorizedRequiredPermissionsBeforeGame();
    if (missing.empty()) {
        PrepareContentThenEnter();
        return;
    }
    engine::Debug::Log("theres permission to check ::: " + std::to_string(missing.size()));
    engine::Ref<GameConfigSceneManager> self(this);
    androidPermissionManager->HasGrantedAllRequiredPermission(missing, [self](bool granted) {
        engine::Debug::Log("has granted all permissions");
        // A refusal leads no further from here. The scene stays as it is until the form is
        // confirmed again or the user comes back from the settings.
        if (self && granted) self->PrepareContentThenEnter();
    });
}

void GameConfigSceneManager::PrepareContentThenEnter() {
    // Calls can overlap, such as a second confirmation while the bootstrap is still running; the
    // two flags let one bootstrap run at a time and none after the game was entered.
    if (bootstrapRunning_ || enteredGame_) return;
    if (!contentBootstrap) {
        QVLOG_Critical("the scene has no content bootstrap; the game cannot be entered", Log::Category::System);
        return;
    }
    // Set before the call because a bootstrap may finish at once: setting it afterwards would
    // overwrite the callback's reset and block later attempts.
    bootstrapRunning_ = true;
    engine::Ref<GameConfigSceneManager> self(this);
    contentBootstrap(*this, [self](bool success) {
        if (!self) return;
        // Reset on failure too, so that another confirmation can start a new attempt.
        self->bootstrapRunning_ = false;
        if (success) self->EnterFirstScene();
    });
}

void GameConfigSceneManager::EnterFirstScene() {
    enteredGame_ = true;
    if (auto* events = engine::Singleton<PLLogManager>::Instance())
        events->initWithUserInfo(engine::Application::identifier(), engine::Application::version(), "", "", 10);
    // The store has to be in place before the splash entry on the next line is added.
    MicroBehaviourManager::SetStore(std::make_shared<MicroBehaviourApiStore>());
    if (auto* micro = engine::Singleton<MicroBehaviourManager>::Instance()) micro->AddViewSplashLog();
    // Comes last because it leaves this scene; the logging above has to be set up by then.
    engine::SceneManager::LoadScene(GameManager::GetFirstSceneName());
}

// Reacts only to a return that follows a click on the settings button, not to other focus changes.
// The mark is cleared before the check, so the next change of focus does not repeat it.
void GameConfigSceneManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus || !androidPermissionManager || !androidPermissionManager->GetHasClickOpenSettingsBtn()) return;
    androidPermissionManager->SetHasClickOpenSettingsBtn(false);
    CheckPermissionsThenEnter();
}

void GameConfigSceneManager::OnDestroy() {
    // A negative number means that no listener was added; resetting it afterwards keeps a second
    // call from removing the listener twice.
    if (configSetNameDropdown && setNameListener_ >= 0) configSetNameDropdown->onValueChanged.RemoveListener(setNameListener_);
    setNameListener_ = -1;
}
