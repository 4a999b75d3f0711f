#pragma once

#include "config/GameConfigSet.h"

#include <vector>

// The environments a build offers and the one a release build uses.
class GameConfigSetManagerBase {
public:
    GameConfigSet productionGameConfigSet;
    std::vector<GameConfigSet> allGameConfigSets;

    GameConfigSetManagerBase() = default;
    virtual ~GameConfigSetManagerBase() = default;

    void SetAllGameConfigSets(const std::vector<GameConfigSet>& sets);
    void SetProductionGameConfigSet(const GameConfigSet& set);
    const GameConfigSet& GetProductionConfigSet() const;
    const std::vector<GameConfigSet>& GetAllConfigSets() const;
    GameConfigSet GetEmptyConfigSets() const;
    // Stores the set as the running configuration: the framework keys first, then the game's.
    void SetRuntimeGameConfig(const GameConfigSet& set) const;
};
