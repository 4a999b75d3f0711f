/*
 * Assembles a popup inside a frame and takes it down again. Init clones the frame, moves the
 * content into it, then fills the labels and the button row. The title, message and button steps
 * only collect label keys and parameters, and a single call at the end turns them into text.
 * Closing runs through the frame, whose callback destroys the popup; without a frame the popup is
 * destroyed directly.
 */
#include "shell/AlertPopupViewControllerBase.h"

#include "engine/Resources.h"
#include "engine/Singleton.h"
#include "engine/UISelectable.h"
#include "shell/UIHierarchy.h"

namespace Quorvane::UI::AlertPopup {

namespace {
void MapLabel(LanguageManager::LabelToKeyDict& keys, LanguageManager::LabelToParamsDict& params, engine::Label* label,
              const std::string& key, const std::vector<std::string>& parameters) {
    // Keys are appended, so a label mapped twice has two entries, while its parameters are
    // replaced by the later ones.
    keys.emplace_back(label, key);
    if (!parameters.empty()) params[label] = parameters;
}
}  // namespace

// A new Ref member that points into the popup's own objects needs a line here too, or a clone
// would keep the original's object.
void AlertPopupViewControllerBase::RemapReferences(const engine::CloneMap& map) {
    map.Remap(panelBaseTransform);
    map.Remap(standardPanelTemplate);
    map.Remap(wholeContentObject);
    map.Remap(titleText);
    map.Remap(contentText);
    map.Remap(buttonsContainerTransform);
    map.Remap(standardPanelInstance);
    map.Remap(standardPanelContentAreaTransform);
}

void AlertPopupViewControllerBase::Init(const AlertPopupDetails& details, bool) {
    // The frame.
    if (standardPanelTemplate) {
        engine::GameObject* frame = engine::GameObject::Instantiate(standardPanelTemplate->gameObject(), gameObject());
        standardPanelInstance = frame->GetComponent<StandardUI::StandardPanelBase>();
    }
    // Without a template, a frame already set in standardPanelInstance is used. A null here means
    // neither source gave one.
    StandardUI::StandardPanelBase* frame = standardPanelInstance.get();
    if (!frame) {
        QVLOG_Critical("the popup has no panel frame template; it shows its content without a frame", Log::Category::GUI);
    } else {
        // The frame keeps this callback, so it holds a Ref and tests it instead of relying on a
        // bare this.
        engine::Ref<AlertPopupViewControllerBase> self(this);
        frame->InitPanel_LocalizedTitle(details.titleStrKey, details.titleStrParams, details.panelAdditionalInfo, [self] {
            if (self) self->AfterHidePanelAction();
        });
        frame->Show();
        engine::GameObject* base = panelBaseTransform ? panelBaseTransform.get() : gameObject();
        UIHierarchy::InsertChildrenListToParentTransform(base, {frame->gameObject()}, true, -1, false);
        standardPanelContentAreaTransform = frame->GetContentContainerTransform();
    }
    if (wholeContentObject) {
        // Without a content area, as when there is no frame, the content stays under its present
        // parent and is only activated.
        if (standardPanelContentAreaTransform)
            UIHierarchy::InsertChildrenListToParentTransform(standardPanelContentAreaTransform.get(),
                                                             {wholeContentObject.get()}, true, -1, false);
        wholeContentObject->SetActive(true);
    }
    SetTitleAndContent(details);
    SetButtons(details.buttonDetailsList);
    // Runs before the texts are set, so an override can still add labels of its own to the key and
    // parameter maps.
    if (!details.otherAdditionalInfo.empty()) InitAdditionalInfo(details.otherAdditionalInfo);
    SetLocalizationText();
}

void AlertPopupViewControllerBase::SetTitleAndContent(const AlertPopupDetails& details) {
    if (titleText) {
        if (details.titleStrKey.empty()) titleText->gameObject()->SetActive(false);
        else MapLabel(labelToKeyDict, labelToParamsDict, titleText.get(), details.titleStrKey, details.titleStrParams);
    }
    if (!contentText) return;
    if (details.contentStrKey.empty()) contentText->gameObject()->SetActive(false);
    else MapLabel(labelToKeyDict, labelToParamsDict, contentText.get(), details.contentStrKey, details.contentStrParams);
}

void AlertPopupViewControllerBase::SetButtons(const std::vector<AlertPopupButtonDetails>& details) {
    // The popup keeps its own copy, so the caller's list need not outlive Init.
    buttonDetailsList = details;
    std::vector<engine::GameObject*> made;
    for (const AlertPopupButtonDetails& button : buttonDetailsList) {
        engine::GameObject* instance = CreateButtonInstance(button);
        // A button that could not be made is left out and the others keep their order: of three
        // with the second missing, the row gets the first and third.
        if (!instance) continue;
        SetButton(instance, button);
        instance->SetActive(true);
        made.push_back(instance);
    }
    if (buttonsContainerTransform)
        UIHierarchy::InsertChildrenListToParentTransform(buttonsContainerTransform.get(), made, true, -1, false);
}

void AlertPopupViewControllerBase::SetButton(engine::GameObject* buttonInstance, const AlertPopupButtonDetails& details) {
    auto* button = buttonInstance->GetComponentInChildren<engine::Button>(true);
    auto* label = buttonInstance->GetComponentInChildren<engine::Label>(true);
    // Done before the button check, so an instance with nothing to press still gets its text.
    if (label && !details.textKey.empty()) labelToKeyDict.emplace_back(label, details.textKey);
    if (!button) {
        QVLOG_Important("the popup button \"" + buttonInstance->name + "\" has no button to press", Log::Category::GUI);
        return;
    }
    engine::Ref<AlertPopupViewControllerBase> self(this);
    if (details.isConfirmSFX)
        button->onClick.AddListener([self] {
            if (self) self->PlayConfirmSFX();
        });
    else
        button->onClick.AddListener([self] {
            if (self) self->PlayCancelSFX();
        });
    if (details.ButtonClick) button->onClick.AddListener(details.ButtonClick);
    // Added last because without a frame HidePanel destroys the popup at once, and the caller's
    // action should run before that.
    if (details.isHideOnClick)
        button->onClick.AddListener([self] {
            if (self) self->HidePanel();
        });
}

void AlertPopupViewControllerBase::SetLocalizationText() {
    if (auto* language = engine::Singleton<LanguageManager>::Instance())
        language->SetWord(labelToKeyDict, &labelToParamsDict, false);
}

void AlertPopupViewControllerBase::Show() { gameObject()->SetActive(true); }

void AlertPopupViewControllerBase::HidePanel() {
    // With a frame, destruction waits for the callback given to it in Init.
    if (standardPanelInstance) standardPanelInstance->Hide();
    else AfterHidePanelAction();
}

void AlertPopupViewControllerBase::AfterHidePanelAction() {
    engine::GameObject* popup = gameObject();
    if (!popup) return;
    popup->SetActive(false);
    engine::GameObject::Destroy(popup);
    // Comes after the destroy request, since assets the popup still uses would not count as
    // unused.
    engine::Resources::UnloadUnusedAssets();
}

}  // namespace Quorvane::UI::AlertPopup
