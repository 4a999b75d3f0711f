#pragma once

#include "shell/StandardUIEnum.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace Quorvane::UI::AlertPopup {

// One button of an alert popup.
struct AlertPopupButtonDetails {
    std::string textKey;  // key of the button's label; empty leaves the template's label as it is
    StandardUI::StandardUIEnum::StandardButtonStyle buttonStyle = StandardUI::StandardUIEnum::StandardButtonStyle::General_LC;
    bool isConfirmSFX = true;   // the confirm or the cancel sound hook
    bool isHideOnClick = true;  // the click also hides the popup
    std::function<void()> ButtonClick;  // the click action, or none

    AlertPopupButtonDetails() = default;
    AlertPopupButtonDetails(std::string textKey, StandardUI::StandardUIEnum::StandardButtonStyle buttonStyle,
                            bool isConfirmSFX, bool isHideOnClick, std::function<void()> onButtonClick = nullptr)
        : textKey(std::move(textKey)),
          buttonStyle(buttonStyle),
          isConfirmSFX(isConfirmSFX),
          isHideOnClick(isHideOnClick),
          ButtonClick(std::move(onButtonClick)) {}
};

// What one popup shows. An empty key hides its label; empty parameter lists mean none.
struct AlertPopupDetails {
    std::string titleStrKey;
    std::vector<std::string> titleStrParams;
    std::string contentStrKey;
    std::vector<std::string> contentStrParams;
    std::vector<AlertPopupButtonDetails> buttonDetailsList;
    std::vector<std::any> panelAdditionalInfo;  // handed to the panel frame
    std::vector<std::any> otherAdditionalInfo;  // handed to the popup itself

    AlertPopupDetails() = default;
    AlertPopupDetails(std::string titleStrKey, std::vector<std::string> titleStrParams, std::string contentStrKey,
                      std::vector<std::string> contentStrParams, std::vector<AlertPopupButtonDetails> buttonDetailsList,
                      std::vector<std::any> panelAdditionalInfo = {}, std::vector<std::any> otherAdditionalInfo = {})
        : titleStrKey(std::move(titleStrKey)),
          titleStrParams(std::move(titleStrParams)),
          contentStrKey(std::move(contentStrKey)),
          contentStrParams(std::move(contentStrParams)),
          buttonDetailsList(std::move(buttonDetailsList)),
          panelAdditionalInfo(std::move(panelAdditionalInfo)),
          otherAdditionalInfo(std::move(otherAdditionalInfo)) {}
};

}  // namespace Quorvane::UI::AlertPopup
