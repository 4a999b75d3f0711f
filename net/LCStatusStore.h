#pragma once

#include <nlohmann/json.hpp>

// What the account asks of the learning-centre catalogue and status it owns: the progress
// answer's "levels" go in, the cache comes back when the server cannot be reached, logout clears
// it, and a content update reloads the catalogue. The learning-centre folder provides the object
// (AccountManager::makeLevelManager_LC).
class LCStatusStore {
public:
    virtual ~LCStatusStore() = default;
    virtual void UpdateStatus(const nlohmann::ordered_json& levelsNode) = 0;
    // Whether a status is there to go on with: already set, or restored from the stored strings.
    virtual bool ApplyCachedStatus() = 0;
    virtual void ClearAllStatus(bool alsoStored) = 0;
    virtual void InitOrRefreshDetails() = 0;
};
