#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>

// One question of the developer's list: a tap plays it.
class LevelDeveloperButton : public Quorvane::LogableMonoBahaviour {
public:
    // Questions above this id were made for collaborative play.
    static constexpr int kLastSinglePlayerId = 150;

    int questionId = 0;
    engine::Ref<engine::Label> questionName;

    void SetButtonData(int questionId, const std::string& name);
    // Opens the question in the game scene. A collaborative question is played alone: the
    // developer's list has no room to play it in.
    void GoToGame();

    void RemapReferences(const engine::CloneMap& map) override { map.Remap(questionName); }
};
