/*
 * Shows and hides the panel by switching its object on and off.
 */
#include "shell/LCGeneralPanel.h"

namespace Quorvane::UI::StandardUI {

void LCGeneralPanel::SetTitleActive(bool isShowTitle) {
    if (titleText) titleText->gameObject()->SetActive(isShowTitle);
}

void LCGeneralPanel::Show() {
    isReadyToDestroy = false;
    gameObject()->SetActive(true);
}

void LCGeneralPanel::Hide() {
    gameObject()->SetActive(false);
    // Set before the after-hide action, so whatever that runs already finds the panel ready.
    isReadyToDestroy = true;
    AfterHidePanelAction();
}

}  // namespace Quorvane::UI::StandardUI
