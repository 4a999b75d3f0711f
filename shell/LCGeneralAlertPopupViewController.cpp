/*
 * Makes the popup's buttons by copying one template, and removes the whole popup once its panel
 * reports that it may be destroyed.
 */
#include "shell/LCGeneralAlertPopupViewController.h"

#include "engine/Resources.h"

namespace Quorvane::UI::AlertPopup {

void LCGeneralAlertPopupViewController::RemapReferences(const engine::CloneMap& map) {
    AlertPopupViewControllerBase::RemapReferences(map);
    map.Remap(generalButtonObjectTemplate);
}

engine::GameObject* LCGeneralAlertPopupViewController::CreateButtonInstance(const AlertPopupButtonDetails&) {
    if (!generalButtonObjectTemplate) {
        QVLOG_Critical("the popup has no button template", Log::Category::GUI);
        return nullptr;
    }
    // The copy goes beside the template, under the same parent, or under the popup itself when the
    // template has no parent.
    engine::GameObject* holder = generalButtonObjectTemplate->parent();
    return engine::GameObject::Instantiate(generalButtonObjectTemplate.get(), holder ? holder : gameObject());
}

void LCGeneralAlertPopupViewController::ActionAfterBlurToClear() { StartCoroutine(ClearWhenFrameIsReady()); }

// Without a panel instance the condition holds at once, so the popup does not wait for a frame
// that is missing.
engine::Task LCGeneralAlertPopupViewController::ClearWhenFrameIsReady() {
    // The task ends with this component, so the check may read its own fields.
    co_await engine::WaitUntil(
        [this] { return !standardPanelInstance || standardPanelInstance->GetIsReadyToDestroy(); });
    engine::GameObject::Destroy(gameObject());
    engine::Resources::UnloadUnusedAssets();
}

}  // namespace Quorvane::UI::AlertPopup
