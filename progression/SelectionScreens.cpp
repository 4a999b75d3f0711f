/*
 * Gives the menu screens thin access to a stored tutorial number, the event log and the loading
 * screen, and turns a raw list answer into either a usable list or an error already shown. The log
 * and loading helpers do nothing while their target object does not exist, so callers need no
 * checks of their own.
 */
#include "progression/SelectionScreens.h"

#include "config/GameDataConstant.h"
#include "net/ServerResponse.h"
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

// A returned answer is of kind Ok, but its result may still be an empty array, because a missing
// or non-array "result" does not count as a failure.
std::optional<SelectionAnswer> SelectionScreens::ReadListAnswer(const std::string& body,
                                                                const std::function<void()>& showError,
                                                                const std::function<void(const std::string&)>& logError) {
    ServerResponse response;
    response.serverResponseCode = body;
    SelectionAnswer answer = SelectionAnswer::Read(response);
    switch (answer.kind) {
        // Nothing is logged here, since an empty body carries no errors text.
        case SelectionAnswer::Kind::NoText:
            showError();
            return std::nullopt;
        case SelectionAnswer::Kind::Failed:
        case SelectionAnswer::Kind::TokenInvalid:
            logError("error message:: " + answer.errors);
            if (answer.kind == SelectionAnswer::Kind::TokenInvalid) ShowTokenInvalid();
            else showError();
            return std::nullopt;
        case SelectionAnswer::Kind::Ok: break;
    }
    return answer;
}
