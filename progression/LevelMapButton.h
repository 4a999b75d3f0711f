#pragma once

#include "engine/UIGraphics.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>

// One planet of the older planet chooser: a tap plays it alone.
class LevelMapButton : public Quorvane::LogableMonoBahaviour {
public:
    engine::Ref<engine::Label> nameText;
    std::string planetName;

    void SetPlanet(const std::string& name);
    // The tap: the planet becomes the chosen one and the game scene opens for a single player.
    void SelectPlanet();
};
