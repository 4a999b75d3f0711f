#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "progression/LevelStageObject.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One chapter page: its number and title, the arrows to the neighbouring pages, the start
// button, the route picture and its question buttons in order.
class EntireStageObject : public Quorvane::LogableMonoBahaviour {
public:
    int chapterId = 0;
    int unlockedStatus = LevelStageObject::kUnlocked;
    engine::Ref<engine::Label> stageNumberText;
    engine::Ref<engine::Label> stageNameText;
    engine::Ref<engine::GameObject> leftArrow;
    engine::Ref<engine::GameObject> rightArrow;
    engine::Ref<engine::GameObject> startButton;
    engine::Ref<engine::GameObject> unlockButton;
    engine::Ref<engine::Image> routeProgress;
    std::vector<std::string> routeProgressImages;  // element 1: the route of a locked chapter
    engine::Ref<engine::GameObject> stageObjectsParent;

    // The question buttons, in the order of stageObjectsParent's children.
    std::vector<LevelStageObject*> StageButtons() const;

    void SetStageDetail(int chapterId, int levelNumber, int totalLevels, const std::string& stageLevel,
                        const std::string& stageName, bool unlocked, const nlohmann::ordered_json& stages);
    void UpdateLevelName(const std::string& stageLevel, const std::string& stageName);
    void NextPage();
    void PrevPage();
    void StartGame();
    void UnlockButton();

    void RemapReferences(const engine::CloneMap& map) override;
};
