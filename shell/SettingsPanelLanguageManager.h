#pragma once

#include "shell/LabelLocalizer.h"

// The settings panel's fixed labels: main page, help, logout, about-us and terms pages.
class SettingsPanelLanguageManager : public LabelLocalizer {
public:
    static std::vector<std::string> Keys();

protected:
    std::vector<std::string> LabelKeys() const override { return Keys(); }
};
