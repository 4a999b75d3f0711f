#pragma once

#include "shell/LabelLocalizer.h"

// The game scene's fixed labels (block names, if conditions, buttons, pause and result texts).
class GameLanguageManager : public LabelLocalizer {
public:
    // The keys in label order; the leave question depends on single-player or collaborative play.
    static std::vector<std::string> Keys(bool singlePlayer);

protected:
    std::vector<std::string> LabelKeys() const override;
};
