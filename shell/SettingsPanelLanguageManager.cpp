#include "shell/SettingsPanelLanguageManager.h"

#include "shell/WordKeys.h"

std::vector<std::string> SettingsPanelLanguageManager::Keys() {
    using K = WordKeys;
    return {K::Settings, K::Music,      K::Sound,        K::Language,         K::Logout,
            K::Settings, K::HelpTitle,  K::HelpDescription1, K::HelpDescription2, K::Settings,
            K::AreYouSureLogout, K::Confirm, K::Cancel, K::AboutUs,          K::TncTitle,
            K::Settings, K::BrowserConfirm, K::Confirm, K::Cancel};
}
