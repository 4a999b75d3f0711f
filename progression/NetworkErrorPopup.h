#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "shell/WordKeys.h"

#include <functional>
#include <string>

// A message with one button, over everything else on the screen. Pressing the button runs its
// action and then removes the popup. It serves the stage result's "connection failed, try
// again" message.
class NetworkErrorPopup : public engine::Component {
public:
    static inline const std::string ObjectName = "NetworkErrorPopup";
    static inline const std::string MessageKey = WordKeys::ServerConnectionFailed;
    static inline const std::string ButtonKey = WordKeys::TryAgain;

    std::string contentStrKey;
    std::string buttonTextKey;
    engine::Ref<engine::Label> contentText;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Label> buttonText;
    std::function<void()> onButtonClick;

    // Builds and shows a popup at the root of the scene; its texts are the words of the keys.
    static NetworkErrorPopup* Show(const std::string& contentKey, const std::string& buttonKey,
                                   std::function<void()> action);
    // The connection-failed popup whose only button retries.
    static NetworkErrorPopup* ShowNetworkError(std::function<void()> retry) {
        return Show(MessageKey, ButtonKey, std::move(retry));
    }

    // The button: the action first, then the popup goes.
    void OnButtonClick();
};
