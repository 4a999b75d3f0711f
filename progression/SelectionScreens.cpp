#include "progression/SelectionScreens.h"

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "shell/GeneralLoadingScreen.h"
#include "telemetry/PLLogManager.h"

int SelectionScreens::TutorialState() { return engine::Preferences::GetInt(GameDataConstant::TutorialStateKey, 0); }

void SelectionScreens::SetTutorialState(int state) {
    engine::Preferences::SetInt(GameDataConstant::TutorialStateKey, state);
}

void SelectionScreens::Track(const std::string& tracker) {
    if (auto* log = engine::Singleton<PLLogManager>::Instance()) log->LogEvent(tracker);
}

void SelectionScreens::ShowLoading() {
    if (GeneralLoadingScreen* loading = GeneralLoadingScreen::instance) loading->ShowLoadingScreen();
}

void SelectionScreens::HideLoading() {
    if (GeneralLoadingScreen* loading = GeneralLoadingScreen::instance) loading->HideLoadingScreen();
}

void SelectionScreens::ShowTokenInvalid() {
    if (GeneralLoadingScreen* loading = GeneralLoadingScreen::instance) loading->ShowTokenInvalidCanvas();
}
