#pragma once

#include "shell/StandardPanelBase.h"

namespace Quorvane::UI::StandardUI {

// The learning-centre frame: showing activates it, hiding deactivates it and tells the
// after-hide listeners.
class LCGeneralPanel : public StandardPanelBase {
public:
    void SetAdditionalInfo(const std::vector<std::any>& additionalInfo) override {}
    void SetTitleActive(bool isShowTitle) override;
    void Show() override;
    void Hide() override;
};

}  // namespace Quorvane::UI::StandardUI
