/*
 * Lists the word keys for the settings panel's fixed labels, page by page; the LabelKeys override
 * hands the same list to the LabelLocalizer base class.
 */
#include "shell/SettingsPanelLanguageManager.h"

#include "shell/WordKeys.h"

std::vector<std::string> SettingsPanelLanguageManager::Keys() {
    using K = WordKeys;
    // Repeated keys stay in the list: Settings stands in four of the five pages, Confirm and
    // Cancel in two each, so the 19 entries hold 14 different keys. Dropping a repeat would shift
    // every entry after it.
    return {K::Settings, K::Music, K::Sound, K::Language, K::Logout,                      // main page
            K::Settings, K::HelpTitle, K::HelpDescription1, K::HelpDescription2,          // help
            K::Settings, K::AreYouSureLogout, K::Confirm, K::Cancel,                      // logout
            K::AboutUs,                                                                   // about us
            K::TncTitle, K::Settings, K::BrowserConfirm, K::Confirm, K::Cancel};          // terms
}
