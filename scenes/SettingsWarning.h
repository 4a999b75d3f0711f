#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <string>

// A strip across the top of the screen telling the player that their settings are not kept
// (the preferences file cannot be written). It stays over scene changes and hides itself after
// kShownSeconds.
class SettingsWarning : public engine::Component {
public:
    static constexpr const char* kObjectName = "SettingsWarning";
    static constexpr const char* kWordKey = "SETTINGS_NOT_SAVED";
    static constexpr float kShownSeconds = 8.0f;

    // Shows the warning in the current language (made on first use, shown again after).
    static SettingsWarning* Show();

    void Update() override;

    engine::Ref<engine::Label> label;
    float shownFor = 0;
};
