#pragma once

namespace Quorvane::UI::StandardUI {

struct StandardUIEnum {
    // The look of a standard button. Every popup of the app asks for General_LC.
    enum class StandardButtonStyle : int {
        General_LC = 0,
        GeneralBlack_RYX = 1,
        GeneralRed_RYX = 2,
        GeneralGreen_RYX = 3,
        GeneralBrown_RYX = 4,
    };
};

}  // namespace Quorvane::UI::StandardUI
