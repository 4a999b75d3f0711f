#pragma once

#include "engine/Task.h"
#include "shell/AlertPopupViewControllerBase.h"

namespace Quorvane::UI::AlertPopup {

// The learning-centre popup: every button is a copy of one template, whatever its style.
class LCGeneralAlertPopupViewController : public AlertPopupViewControllerBase {
public:
    engine::Ref<engine::GameObject> generalButtonObjectTemplate;

    engine::GameObject* CreateButtonInstance(const AlertPopupButtonDetails& buttonDetails) override;
    void InitAdditionalInfo(const std::vector<std::any>& additionalInfo) override {}
    // Destroys the popup once its frame is ready to be destroyed (checked once per frame).
    void ActionAfterBlurToClear();

    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task ClearWhenFrameIsReady();
};

}  // namespace Quorvane::UI::AlertPopup
