#pragma once

#include "classroom/LCLevelDetails.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <vector>

// One mission (question) of a chapter card: its number, its stars, and a play button that opens
// the briefing, or the locked dialog while the mission is locked.
class MissionPanel : public Quorvane::LogableMonoBahaviour {
public:
    engine::Ref<engine::Label> numberText;
    engine::Ref<engine::Label> playButtonText;
    engine::Ref<engine::GameObject> lockImage;
    std::vector<engine::Ref<engine::GameObject>> lockedPictures;  // shown while locked
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::Button> playButton;

    QuestionInLCStageDetails question;
    bool isUnlocked = false;

    void SetMissionDetails(const QuestionInLCStageDetails& questionInStageDetails, bool isStageUnlocked);
    void OnClickPlayButton();

    void RemapReferences(const engine::CloneMap& map) override;
};
