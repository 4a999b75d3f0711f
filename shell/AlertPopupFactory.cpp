/*
 * Turns a details record into a popup on screen. A template is chosen, cloned, shown and
 * initialised in that order, and the clone's controller goes back to the caller, who must expect
 * null. The network error popup is one fixed set of details sent down the same path.
 */
#include "shell/AlertPopupFactory.h"

#include "config/GameDataConstant.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "shell/AlertPopupViewControllerBase.h"

using Quorvane::UI::AlertPopup::AlertPopupButtonDetails;
using Quorvane::UI::AlertPopup::AlertPopupDetails;
using Quorvane::UI::StandardUI::StandardUIEnum;

AlertPopupFactory::Controller* AlertPopupFactory::GetDefaultAlertPopupViewController() {
    engine::GameObject* original = engine::Resources::Load(GameDataConstant::DefaultAlertPopupResourcesFileName);
    if (!original) {
        engine::Debug::LogError("[GameUtil] No alert popup template \"" + GameDataConstant::DefaultAlertPopupResourcesFileName +
                                "\" is registered.");
        return nullptr;
    }
    // This is the controller on the template itself, so changing it would change what later popups
    // are cloned from.
    return original->GetComponent<Controller>();
}

AlertPopupFactory::Controller* AlertPopupFactory::CreateAlertPopupInstance(const AlertPopupDetails& details,
                                                                           const engine::GameObject* alertPopupTemplate) {
    const engine::GameObject* original = alertPopupTemplate;
    if (!original) {
        Controller* fallback = GetDefaultAlertPopupViewController();
        original = fallback ? fallback->gameObject() : nullptr;
    }
    if (!original) return nullptr;
    engine::GameObject* made = engine::GameObject::Instantiate(original);
    auto* popup = made->GetComponent<Controller>();
    // The clone already exists at this point and would stay behind if it were not destroyed.
    if (!popup) {
        engine::Debug::LogError("[GameUtil] The popup template \"" + original->name + "\" has no popup controller.");
        engine::GameObject::Destroy(made);
        return nullptr;
    }
    popup->Show();
    popup->Init(details, false);
    return popup;
}

AlertPopupFactory::Controller* AlertPopupFactory::ShowNetworkError(std::function<void()> retry) {
    // The empty title key hides the title label. With an empty retry the button gets no action and
    // only closes the popup.
    AlertPopupDetails details("", {}, "SERVER_CONNECTION_FAILED", {},
                              {AlertPopupButtonDetails("TRY_AGAIN", StandardUIEnum::StandardButtonStyle::General_LC, true,
                                                       true, std::move(retry))});
    return CreateAlertPopupInstance(details);
}
