#pragma once

#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

// The general error message: label 0 takes the font only, then the message and its three buttons.
class GeneralErrorLanguageManager : public LabelLocalizer {
public:
    static std::vector<std::string> Keys() {
        return {"", WordKeys::ServerConnectionFailed, WordKeys::Back, WordKeys::TryAgain, WordKeys::Close};
    }

protected:
    std::vector<std::string> LabelKeys() const override { return Keys(); }
};
