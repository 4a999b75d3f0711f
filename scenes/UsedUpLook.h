#pragma once

#include "engine/Component.h"

// Fades a palette entry whose command has no uses left, so that the child sees it cannot be
// taken before trying; its count badge stays bright. The entry still takes the pointer (a press
// on it is refused and recorded as before).
class UsedUpLook : public engine::Component {
public:
    static constexpr float kFadedAlpha = 0.4f;

    void Awake() override { Refresh(); }
    void Update() override { Refresh(); }
    void Refresh();
};
