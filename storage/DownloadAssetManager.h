#pragma once

#include "storage/DownloadAssetManagerBase.h"

#include <functional>

// The game's content packages: the level details ("level", one object, unpacked into the JSON
// folder), one question package per stage ("question", an array keyed by "stageId", into the
// JSON folder) and the terms and privacy texts ("tncpp", one object with its "version", into
// the writable data folder).
class DownloadAssetManager : public DownloadAssetManagerBase {
public:
    static inline const std::string QuestionsByStageStageIdString = "stageId";
    static inline const std::string TNCVersionString = "version";

    // Called after new level details are in place (the learning centre refreshes its lists);
    // without one there is nothing to refresh.
    void SetLevelDetailsRefresher(std::function<void()> refresher) { levelDetailsRefresher_ = std::move(refresher); }

protected:
    NodeTypeOnAPI GetNodeTypeOnAPI(DownloadAssetType type) override;
    std::string GetNodeNameOnAPI(DownloadAssetType type) override;
    std::vector<std::string> GetAdditionalInfoKeyList(DownloadAssetType type) override;
    std::optional<std::string> ConvertWholeAdditionalInfoToString(const UpdateItem& item) override;
    std::string GetItemDestPath(const UpdateItem& item) override;
    bool GetIsNeedUnzip(const UpdateItem&) override { return true; }
    bool PostUpdateAction(const UpdateItem& item) override;

private:
    std::function<void()> levelDetailsRefresher_;
};
