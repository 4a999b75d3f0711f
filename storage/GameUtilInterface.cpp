// GameUtil's interface helpers: the loading overlay, the alert popups and the settings page,
// carried out by the shell.
#include "platform/Permissions.h"
#include "shell/AlertPopupFactory.h"
#include "shell/LoadingOverlay.h"
#include "shell/UIHierarchy.h"
#include "storage/GameUtil.h"

// A null canvas is passed on as it is; choosing the scene's own canvas is left to LoadingOverlay.
engine::GameObject* GameUtil::ShowLoadingCanvas(engine::GameObject* loadingCanvas) {
    return LoadingOverlay::ShowLoadingCanvas(loadingCanvas);
}

void GameUtil::HideLoadingCanvas(engine::GameObject* loadingCanvas) { LoadingOverlay::HideLoadingCanvas(loadingCanvas); }

Quorvane::UI::AlertPopup::AlertPopupViewControllerBase* GameUtil::GetDefaultAlertPopupViewController() {
    return AlertPopupFactory::GetDefaultAlertPopupViewController();
}

// A null template goes through to the factory, which then takes the default one. The result can be
// null, so callers must test it.
Quorvane::UI::AlertPopup::AlertPopupViewControllerBase* GameUtil::CreateAlertPopupInstance(
    const Quorvane::UI::AlertPopup::AlertPopupDetails& details, const engine::GameObject* alertPopupTemplate) {
    return AlertPopupFactory::CreateAlertPopupInstance(details, alertPopupTemplate);
}

// The last three arguments are bool, int and bool, which convert to each other silently: a swapped
// pair would still compile.
void GameUtil::InsertChildrenListToParentTransform(engine::GameObject* parentTransform,
                                                   const std::vector<engine::GameObject*>& childrenList, bool isZPosZero,
                                                   int startSiblingIndex, bool isWorldPositionStay) {
    UIHierarchy::InsertChildrenListToParentTransform(parentTransform, childrenList, isZPosZero, startSiblingIndex,
                                                     isWorldPositionStay);
}

// Nothing here tests for Android despite the name; the platform layer decides, and the caller gets
// its answer unchanged.
bool GameUtil::AndroidOpenSettingsApp() { return platform::Permissions::OpenAppSettings(); }
