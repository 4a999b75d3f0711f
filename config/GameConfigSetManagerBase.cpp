/*
 * Keeps copies of the offered environments and the production one, and writes a chosen set to the
 * preferences. The two are set independently: nothing here checks that the production set is in
 * the list.
 */
#include "config/GameConfigSetManagerBase.h"

#include "config/GameConfig.h"

void GameConfigSetManagerBase::SetAllGameConfigSets(const std::vector<GameConfigSet>& sets) {
    // Clearing first makes a second call replace the list instead of extending it.
    allGameConfigSets.clear();
    allGameConfigSets.insert(allGameConfigSets.end(), sets.begin(), sets.end());
}

void GameConfigSetManagerBase::SetProductionGameConfigSet(const GameConfigSet& set) { productionGameConfigSet = set; }

const GameConfigSet& GameConfigSetManagerBase::GetProductionConfigSet() const { return productionGameConfigSet; }

const std::vector<GameConfigSet>& GameConfigSetManagerBase::GetAllConfigSets() const { return allGameConfigSets; }

GameConfigSet GameConfigSetManagerBase::GetEmptyConfigSets() const { return GameConfigSet(); }

void GameConfigSetManagerBase::SetRuntimeGameConfig(const GameConfigSet& set) const {
    GameConfig::SetRuntimeQVGameConfig(set);
    GameConfig::SetRuntimeGameConfig(set);
}
