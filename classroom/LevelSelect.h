#pragma once

#include "classroom/LCLevelDetails.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <optional>

// One entry of the learning centre's level list: "LEVEL n" and the level's name; a tap chooses
// the level.
class LevelSelect : public Quorvane::LogableMonoBahaviour {
public:
    engine::Ref<engine::Label> numberText;
    engine::Ref<engine::Label> nameText;
    engine::Ref<engine::GameObject> separator;
    int levelOrder = 0;
    LCLevelDetails levelDetails;

    void SetDetails(int order, const LCLevelDetails& details, bool showSeparator);
    void ChooseLevel();
    void OnLangChanged();

    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    std::optional<LangChangeEvent::ListenerId> langListener_;
};
