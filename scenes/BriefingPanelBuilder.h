#pragma once

#include <functional>
#include <string>

class StageDescriptionPanel;
namespace engine {
class GameObject;
}

// The mission briefing of the chapter screens: a dimmed backdrop with the frame, the mission's
// number, objective, picture (large panel only) and tips, a start and a close button. Built
// hidden.
class BriefingPanelBuilder {
public:
    struct Options {
        std::string name;             // "StageDescriptionPanel" or "StageDescriptionPanelSmall"
        bool large = true;
        std::string startButtonName;  // the start button's object name
        std::function<void()> onStart, onClose;
        bool showsGoals = true;       // the "collect" and "reach" lines are shown
    };
    struct Built {
        StageDescriptionPanel* panel = nullptr;
        engine::GameObject* startButton = nullptr;
        engine::GameObject* closeButton = nullptr;
    };
    static Built Build(engine::GameObject* root, const Options& options);
};
