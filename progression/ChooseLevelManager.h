#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "progression/LevelObject.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The level list of the scene "LevelMap": one LevelObject per level of the server's list, made
// from the entry template under the list's container. The list is asked for when the scene
// starts and again after a language change (which only renews the texts).
class ChooseLevelManager : public Quorvane::LogableMonoBahaviour {
public:
    static inline ChooseLevelManager* instance = nullptr;

    engine::Ref<engine::GameObject> levelParent;    // holds the entries
    engine::Ref<engine::GameObject> levelTemplate;  // an inactive entry with a LevelObject
    engine::Ref<engine::GameObject> levelList;      // shown once the list has come
    engine::Ref<engine::GameObject> errorMessage;   // with its try-again button
    // Told the level ids of each list that arrives (the developer chooser's level filter).
    std::function<void(const std::vector<int>& levelIds)> onLevelsListed;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void GetAllLevels();
    void TryAgainButton();
    void CreateAllLevels(const nlohmann::ordered_json& result);
    void UpdateLevelLanguage(const nlohmann::ordered_json& result);

    const std::vector<engine::Ref<LevelObject>>& levels() const { return levels_; }

private:
    void OnListAnswer(const std::string& body);
    void ShowErrorMessage();
    std::vector<engine::Ref<LevelObject>> levels_;
    std::optional<LangChangeEvent::ListenerId> langListener_;
};
