#pragma once

#include "shell/LabelLocalizer.h"

// The general error message: label 0 takes the font only, then the message and its three buttons.
class GeneralErrorLanguageManager : public LabelLocalizer {
public:
    static std::vector<std::string> Keys() { return {"", "SERVER_CONNECTION_FAILED", "BACK", "TRY_AGAIN", "CLOSE"}; }

protected:
    std::vector<std::string> LabelKeys() const override { return Keys(); }
};
