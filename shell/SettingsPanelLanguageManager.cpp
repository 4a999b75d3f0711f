#include "shell/SettingsPanelLanguageManager.h"

std::vector<std::string> SettingsPanelLanguageManager::Keys() {
    return {"SETTINGS",   "MUSIC",   "SOUND",  "LANGUAGE",        "LOGOUT",      "SETTINGS", "HELP_TITLE",
            "HELP_DESCRIPTION1", "HELP_DESCRIPTION2", "SETTINGS", "ARE_YOU_SURE_LOGOUT", "CONFIRM", "CANCEL",
            "ABOUT_US",   "TNC_TITLE", "SETTINGS", "BROWSER_CONFIRM", "CONFIRM", "CANCEL"};
}
