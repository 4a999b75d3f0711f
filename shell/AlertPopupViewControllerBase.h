#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/AlertPopupDetails.h"
#include "shell/LanguageManager.h"
#include "shell/StandardPanelBase.h"
#include "telemetry/LogableClass.h"

#include <vector>

namespace Quorvane::UI::AlertPopup {

// One alert popup: a standard frame round its own content (title, message, button row), all
// texts from localization keys. The popup destroys itself once its frame has hidden.
class AlertPopupViewControllerBase : public engine::Component, public Quorvane::LogableClass {
public:
    engine::Ref<engine::GameObject> panelBaseTransform;               // where the frame goes
    engine::Ref<StandardUI::StandardPanelBase> standardPanelTemplate;  // the frame's template
    engine::Ref<engine::GameObject> wholeContentObject;               // title, message, button row
    engine::Ref<engine::Label> titleText;                             // optional
    engine::Ref<engine::Label> contentText;
    engine::Ref<engine::GameObject> buttonsContainerTransform;
    LanguageManager::LabelToKeyDict labelToKeyDict;
    LanguageManager::LabelToParamsDict labelToParamsDict;
    std::vector<AlertPopupButtonDetails> buttonDetailsList;
    engine::Ref<StandardUI::StandardPanelBase> standardPanelInstance;
    engine::Ref<engine::GameObject> standardPanelContentAreaTransform;

    // Builds the popup from the details. isBlockAndroidBackBtn has no effect.
    void Init(const AlertPopupDetails& details, bool isBlockAndroidBackBtn);

    virtual engine::GameObject* CreateButtonInstance(const AlertPopupButtonDetails& buttonDetails) = 0;
    virtual void InitAdditionalInfo(const std::vector<std::any>& additionalInfo) = 0;
    virtual void Show();
    // Deactivates and destroys the popup (the frame inside goes with it).
    virtual void AfterHidePanelAction();
    // Asks the frame to hide.
    virtual void HidePanel();
    // Sound hooks: silent in this app.
    virtual void PlayConfirmSFX() {}
    virtual void PlayCancelSFX() {}
    // Label key and click listeners of one button: the sound hook, the caller's action, then
    // (with isHideOnClick) the hide.
    virtual void SetButton(engine::GameObject* buttonInstance, const AlertPopupButtonDetails& buttonDetails);

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void SetTitleAndContent(const AlertPopupDetails& details);
    void SetButtons(const std::vector<AlertPopupButtonDetails>& details);
    void SetLocalizationText();
};

}  // namespace Quorvane::UI::AlertPopup
