#pragma once

#include "classroom/LCLevelDetails.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <optional>

// One chapter (stage) card of the learning centre: its title, its star bar, its lock and one
// mission per question.
class ChapterPanel : public Quorvane::LogableMonoBahaviour {
public:
    engine::Ref<engine::Label> chapterText;    // "CHAPTER" and the chapter's name
    engine::Ref<engine::Label> objectiveText;  // the learning objective
    engine::Ref<engine::Image> starBar;        // filled to collected / total
    engine::Ref<engine::Label> starText;       // "collected/total"
    engine::Ref<engine::GameObject> lockImage;
    engine::Ref<engine::GameObject> overlay;  // the grey cover of a card that is not focused
    engine::Ref<engine::GameObject> missionContainer;
    engine::Ref<engine::Label> collaborationMessage;  // a chapter without questions

    LCStageDetails stage;
    bool isUnlock = false;
    int collectedStars = 0;

    void SetChapterDetails(const LCStageDetails& stageDetails);
    // The cover of every card but the focused one; the focused card becomes the current stage.
    void ShowOverlay(bool isShow, bool manual);
    void OnLangChanged();

    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    std::optional<LangChangeEvent::ListenerId> langListener_;
};
