#pragma once

#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

// The words on the tutorial pictures of the game scene: nine labels, in the scene's order.
class InGameTutorialLanguageManager : public LabelLocalizer {
public:
    static std::vector<std::string> Keys() {
        return {WordKeys::North,    WordKeys::South,    WordKeys::Forward,  WordKeys::TurnRight, WordKeys::TurnRight,
                WordKeys::Forward,  WordKeys::TurnLeft, WordKeys::TurnLeft, WordKeys::TurnRight};
    }

protected:
    std::vector<std::string> LabelKeys() const override { return Keys(); }
};
