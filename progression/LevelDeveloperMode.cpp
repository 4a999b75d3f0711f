/*
 * Shows the question list, asking the server again each time the panel is opened or a filter
 * applied. Both ways lead to DeveloperMode, and its answer goes to GenerateLevelList, which
 * replaces the old entries. The dropdowns hold display texts only, so Pick turns the chosen
 * position back into a value of levelArray or stageArray. Those arrays must keep the order in
 * which FillOptions last showed them.
 */
#include "progression/LevelDeveloperMode.h"

#include "engine/Singleton.h"
#include "net/APICallHandler.h"

using engine::GameObject;
using engine::Ref;

void LevelDeveloperMode::RemapReferences(const engine::CloneMap& map) {
    map.Remap(allLevelsList);
    map.Remap(levelButton);
    map.Remap(buttonParent);
    map.Remap(levelDropdown);
    map.Remap(stageDropdown);
}

void LevelDeveloperMode::FillOptions(const engine::Ref<engine::Dropdown>& list, const std::vector<std::string>& values) {
    if (!list) return;
    list->ClearOptions();
    std::vector<std::string> texts;
    // One text is added per value, even for the empty one, so a position in the dropdown is also
    // the position in values.
    for (const auto& v : values) texts.push_back(v.empty() ? "-" : v);
    list->AddOptions(texts);
    list->RefreshShownValue();
}

void LevelDeveloperMode::SetLevelIds(const std::vector<int>& levelIds) {
    // Position 0 stays the choice without a filter: the ids 3 and 5 give "", "3", "5".
    levelArray = {""};
    for (int id : levelIds) levelArray.push_back(std::to_string(id));
    FillOptions(levelDropdown, levelArray);
}

std::string LevelDeveloperMode::Pick(const engine::Ref<engine::Dropdown>& list, const std::vector<std::string>& values) {
    // A missing dropdown counts as position 0, and a position outside the values gives the empty
    // text, so neither case filters.
    const int at = list ? list->value() : 0;
    return at >= 0 && static_cast<size_t>(at) < values.size() ? values[static_cast<size_t>(at)] : "";
}

// Opening asks for the unfiltered list, whatever the dropdowns show at that moment.
void LevelDeveloperMode::LoadDeveloperMode() { DeveloperMode("", ""); }

void LevelDeveloperMode::FilterLevelList() { DeveloperMode(Pick(levelDropdown, levelArray), Pick(stageDropdown, stageArray)); }

void LevelDeveloperMode::DeveloperMode(const std::string& levelFilter, const std::string& stageFilter) {
    engine::SetActive(allLevelsList, true);
    // Filling only an empty dropdown keeps the ids from SetLevelIds and the current choice when
    // the panel is opened again.
    if (levelDropdown && levelDropdown->options.empty()) FillOptions(levelDropdown, levelArray);
    if (stageDropdown && stageDropdown->options.empty()) FillOptions(stageDropdown, stageArray);
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) return;
    // The answer may come after this object is gone, so the callbacks hold a Ref and test it
    // before use.
    Ref<LevelDeveloperMode> self(this);
    api->GetAllQuestions(
        levelFilter, stageFilter,
        [self](const ServerResponse& response) {
            if (self && !response.serverResponseCode.empty()) self->GenerateLevelList(response.serverResponseCode);
        },
        [self](const ErrorResponse&) {
            if (self) self->QVLOG_Important("Server error", Log::Category::Network);
        });
}

// The template carries the same component and may sit under the same parent. It is left out here
// because GenerateLevelList destroys whatever this returns.
std::vector<LevelDeveloperButton*> LevelDeveloperMode::Entries() const {
    std::vector<LevelDeveloperButton*> entries;
    GameObject* parent = buttonParent.get();
    if (!parent) return entries;
    for (const auto& child : parent->children())
        if (auto* entry = child->GetComponent<LevelDeveloperButton>(); entry && child.get() != levelButton.get())
            entries.push_back(entry);
    return entries;
}

void LevelDeveloperMode::GenerateLevelList(const std::string& jsonList) {
    // With exceptions turned off, a bad text gives a discarded value. The return below then comes
    // before the old entries are touched, so they stay on screen.
    nlohmann::ordered_json answer = nlohmann::ordered_json::parse(jsonList, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        QVLOG_Important("the question list is not JSON", Log::Category::Network);
        return;
    }
    const nlohmann::ordered_json result = answer.contains("result") ? answer["result"] : nlohmann::ordered_json();
    QVLOG_Normal("question list of " + std::to_string(result.is_array() ? result.size() : 0) + " entries, result " +
                     (result.is_array() ? "a list" : result.dump()),
                 Log::Category::Network);
    // The old entries go even when the result is not a list, so the panel does not show questions
    // of an earlier filter.
    for (LevelDeveloperButton* entry : Entries()) GameObject::Destroy(entry->gameObject());
    if (!result.is_array() || !levelButton) return;
    for (const auto& element : result) {
        GameObject* made = GameObject::Instantiate(levelButton.get(), buttonParent.get());
        // A copy of the inactive template starts inactive too.
        made->SetActive(true);
        made->transform.localScale = {1, 1, 1};
        auto* entry = made->GetComponent<LevelDeveloperButton>();
        if (!entry) continue;
        // An element without a whole-number id still gets an entry, with id 0.
        const int id = element.contains("id") && element["id"].is_number_integer() ? element["id"].get<int>() : 0;
        const std::string name =
            element.contains("filename_ref") && element["filename_ref"].is_string() ? element["filename_ref"].get<std::string>() : "";
        entry->SetButtonData(id, name);
    }
}

void LevelDeveloperMode::CloseDeveloperMode() { engine::SetActive(allLevelsList, false); }
