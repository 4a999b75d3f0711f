#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIDropdown.h"
#include "progression/LevelDeveloperButton.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The developer's question chooser on the level screen: the server's full question list,
// filtered by level and chapter, each entry playing its question at once.
class LevelDeveloperMode : public Quorvane::LogableMonoBahaviour {
public:
    engine::Ref<engine::GameObject> allLevelsList;  // the list panel
    engine::Ref<engine::GameObject> levelButton;    // the entry template (inactive)
    engine::Ref<engine::GameObject> buttonParent;
    engine::Ref<engine::Dropdown> levelDropdown;
    engine::Ref<engine::Dropdown> stageDropdown;
    // The filter values the lists choose from; the empty text means no filter.
    std::vector<std::string> levelArray = {"", "1", "2"};
    std::vector<std::string> stageArray = {"", "0", "1", "2", "3", "4", "5", "6"};

    void LoadDeveloperMode();
    void DeveloperMode(const std::string& levelFilter, const std::string& stageFilter);
    void FilterLevelList();
    void GenerateLevelList(const std::string& jsonList);
    void CloseDeveloperMode();
    // Puts the level ids of the server's level list into the level filter.
    void SetLevelIds(const std::vector<int>& levelIds);

    std::vector<LevelDeveloperButton*> Entries() const;

    void RemapReferences(const engine::CloneMap& map) override;

private:
    static std::string Pick(const engine::Ref<engine::Dropdown>& list, const std::vector<std::string>& values);
    void FillOptions(const engine::Ref<engine::Dropdown>& list, const std::vector<std::string>& values);
};
