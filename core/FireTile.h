#pragma once

#include "engine/Component.h"
#include "engine/Task.h"

// A flame on the map (trigger volume named "Fire"). It starts lit, goes out one second after
// it appears and then toggles every two seconds, showing or hiding its children (the flame).
// Touching it has no effect on the game.
class FireTile : public engine::Component {
public:
    static constexpr float kFirstToggleDelay = 1.0f;
    static constexpr float kToggleInterval = 2.0f;

    bool isFireOn = true;

    void OnEnable() override;

private:
    engine::Task Flicker();
    void Show(bool on);
};
