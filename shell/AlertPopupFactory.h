#pragma once

#include "shell/AlertPopupDetails.h"

namespace engine {
class GameObject;
}
namespace Quorvane::UI::AlertPopup {
class AlertPopupViewControllerBase;
}

// Alert popups made from a template: the given one, or the default popup template
// ("Prefabs/LCGeneralPopupCanvas") registered by the scene content.
class AlertPopupFactory {
public:
    using Controller = Quorvane::UI::AlertPopup::AlertPopupViewControllerBase;

    // The popup controller of the default template; none (logged) when no template is registered.
    static Controller* GetDefaultAlertPopupViewController();
    // A new popup, shown and initialised with the details (the back button is not blocked);
    // none (logged) when there is no template.
    static Controller* CreateAlertPopupInstance(const Quorvane::UI::AlertPopup::AlertPopupDetails& details,
                                                const engine::GameObject* alertPopupTemplate = nullptr);

    // The connection-failed popup whose only button runs retry and closes the popup.
    static Controller* ShowNetworkError(std::function<void()> retry);
};
