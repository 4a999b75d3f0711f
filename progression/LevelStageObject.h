#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "progression/StageInfo.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One question button of a chapter page.
class LevelStageObject : public Quorvane::LogableMonoBahaviour {
public:
    static constexpr int kUnlocked = 1;
    static constexpr int kLocked = 3;
    static constexpr engine::Color kLockedNumberColour{35.0f / 255, 35.0f / 255, 35.0f / 255, 1};

    int chapterId = 0;
    int stageId = 0;  // the question id
    int stageStatus = kUnlocked;
    int numberOfStars = 0;
    std::string stageNumber;  // the number text
    std::string checksum;
    bool isShowTutorial = false;
    StageInfo stageInfo;

    engine::Ref<engine::GameObject> rocketShip;  // shown: a tap starts the game at once
    engine::Ref<engine::Image> stageImage;
    std::vector<std::string> stageStatusSprites;  // element 0 unlocked, element 2 locked
    engine::Ref<engine::Label> stageNumberText;
    engine::Ref<engine::GameObject> lockImage;
    std::vector<engine::Ref<engine::GameObject>> stars;

    void SetStageValues(int chapterId, int stageId, int stageStatus, int numberOfStars, const std::string& stageName,
                        const nlohmann::ordered_json& stageInfo, const std::string& checksum, bool isShowTutorial);
    // The tap.
    void SetStageLevel();

    void RemapReferences(const engine::CloneMap& map) override;
};
