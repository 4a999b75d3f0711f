/*
 * Fills one chapter page from an entry of the server's chapter list and passes its taps on to the
 * map manager. SetStageDetail writes the texts, sets the arrows and hands the questions in order
 * to the buttons already placed under stageObjectsParent; no buttons are made here. A language
 * change goes through UpdateLevelName alone, which leaves the buttons as they are. Without a
 * LevelMapManager instance the arrows do nothing and the start button loads the game scene
 * directly.
 */
#include "progression/EntireStageObject.h"

#include "engine/SceneManager.h"
#include "model/GameDataCtx.h"
#include "progression/LevelMapManager.h"
#include "progression/SelectionScreens.h"

namespace {

// A missing key, a null, a text and a fraction such as 2.5 all give 0, so the result does not tell
// them from a real 0.
int IntOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// A value that is not a text comes back as its JSON form: the number 3 gives "3".
std::string TextOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

void EntireStageObject::RemapReferences(const engine::CloneMap& map) {
    map.Remap(stageNumberText);
    map.Remap(stageNameText);
    map.Remap(leftArrow);
    map.Remap(rightArrow);
    map.Remap(startButton);
    map.Remap(unlockButton);
    map.Remap(routeProgress);
    map.Remap(stageObjectsParent);
}

// Inactive buttons are included, and they have to be: SetStageDetail hides them all and still
// needs them for the next list.
std::vector<LevelStageObject*> EntireStageObject::StageButtons() const {
    std::vector<LevelStageObject*> buttons;
    engine::GameObject* parent = stageObjectsParent.get();
    if (!parent) return buttons;
    for (const auto& child : parent->children())
        if (auto* button = child->GetComponent<LevelStageObject>()) buttons.push_back(button);
    return buttons;
}

void EntireStageObject::SetStageDetail(int id, int levelNumber, int totalLevels, const std::string& stageLevel,
                                       const std::string& stageName, bool unlocked, const nlohmann::ordered_json& stages) {
    chapterId = id;
    UpdateLevelName(stageLevel, stageName);
    // levelNumber counts from 0. With totalLevels 3, page 0 has no left arrow and page 2 no right
    // one; a single page has neither.
    engine::SetActive(leftArrow, levelNumber != 0);
    engine::SetActive(rightArrow, levelNumber != totalLevels - 1);
    unlockedStatus = unlocked ? LevelStageObject::kUnlocked : LevelStageObject::kLocked;
    if (!unlocked && routeProgress && routeProgressImages.size() > 1) routeProgress->sprite = routeProgressImages[1];
    // LevelMapManager::ActivateStartButton shows it again on the page that holds the chosen
    // question.
    engine::SetActive(startButton, false);
    std::vector<LevelStageObject*> buttons = StageButtons();
    // A page can be filled again from a shorter list, so no button may stay visible with its
    // earlier question.
    for (auto* button : buttons) button->gameObject()->SetActive(false);
    if (!stages.is_array()) return;
    if (stages.size() > buttons.size())
        QVLOG_Important("chapter " + std::to_string(chapterId) + " has " + std::to_string(stages.size()) +
                            " questions and its page " + std::to_string(buttons.size()) + " buttons",
                        Log::Category::GUI);
    // The shorter side sets the end: 7 questions on a page with 5 buttons fill those 5, and the
    // last 2 are left out.
    for (size_t i = 0; i < stages.size() && i < buttons.size(); ++i) {
        const auto& q = stages[i];
        auto tutorial = q.find("showTutorial");
        // Each question takes the unlocked status of its chapter. showTutorial counts only as a
        // JSON true, so 1 or "true" means no tutorial.
        buttons[i]->SetStageValues(chapterId, IntOf(q, "question_id"), unlockedStatus, IntOf(q, "userStarsCollected"),
                                   TextOf(q, "name"), q.contains("info") ? q["info"] : nlohmann::ordered_json::object(),
                                   TextOf(q, "checksum"), tutorial != q.end() && tutorial->is_boolean() && tutorial->get<bool>());
    }
}

void EntireStageObject::UpdateLevelName(const std::string& stageLevel, const std::string& stageName) {
    if (stageNumberText) stageNumberText->text = stageLevel;
    if (stageNameText) stageNameText->text = stageName;
}

void EntireStageObject::NextPage() {
    if (LevelMapManager* map = LevelMapManager::instance) map->ArrowClicked(false);
}

void EntireStageObject::PrevPage() {
    if (LevelMapManager* map = LevelMapManager::instance) map->ArrowClicked(true);
}

void EntireStageObject::StartGame() {
    if (LevelMapManager* map = LevelMapManager::instance) {
        map->GoToGame();
        return;
    }
    engine::SceneManager::LoadScene(SelectionScreens::GameScene);
}

void EntireStageObject::UnlockButton() {
    QVLOG_Normal("unlock button of chapter " + std::to_string(chapterId) + " (the server decides what is unlocked)",
                 Log::Category::GUI);
}
