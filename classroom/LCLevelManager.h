#pragma once

#include "classroom/LCLevelDetails.h"
#include "classroom/LCStatus.h"
#include "net/LCStatusStore.h"
#include "telemetry/LogableClass.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class AccountManager;

// The learning centre's catalogue (from "levelstage.json" in the local JSON folder) and the
// learner's status of its stages and questions (from the server's progress answer, cached in
// two stored strings so that the screens work offline). Owned by the account
// (AccountManager::levelManager_LC) for the life of the process.
class LCLevelManager : public LCStatusStore, public Quorvane::LogableClass {
public:
    static constexpr char kRecordDelimiter = '|';
    static constexpr char kFieldDelimiter = ',';

    LCLevelManager();

    // The manager of the account of this process (created there when missing); none without an
    // account.
    static LCLevelManager* Current();
    // Makes the account create this manager and lets the game scene and the result screen reach
    // the catalogue. Called once by the program before the first scene.
    static void Install();

    // ---- catalogue ----
    void InitOrRefreshDetails() override;
    void LoadDetailsByJSONFile();
    bool GetIsInitialized() const { return isInitialized; }
    const std::vector<LCLevelDetails>& GetLevelDetailsList() const { return levelDetailsList; }
    const LCLevelDetails* GetLevelDetails(int levelId) const;
    int GetLevelIdByOrder(int order) const;
    int GetLevelOrderById(int levelId) const;
    const std::vector<LCStageDetails>* GetStageDetailsList(int levelId) const;
    const LCStageDetails* GetStageDetails(int levelId, int stageId) const;
    const QuestionInLCStageDetails* GetQuestionDetails(int levelId, int stageId, int questionId) const;
    std::optional<std::string> GetQuestionMapDataFileName(int levelId, int stageId, int questionId) const;

    // ---- status ----
    void UpdateStatus(const nlohmann::ordered_json& levelsNode) override;
    void SetStageStatus(int stageId, bool isUnlocked, int collectedStars);
    LCStageStatus& GetStageStatus(int stageId);
    void SetQuestionStatus(int questionId, bool isNextActiveLevel, bool isCompleted, int collectedStars);
    LCQuestionStatus& GetQuestionStatus(int questionId);
    void UpdateQuestionStatusAfterCompletedQuestion(int levelId, int stageId, int questionId, int collectedStars);
    void SaveStatus();
    bool ApplyCachedStatus() override;
    void ClearAllStatus(bool alsoStored) override;
    static void RemoveStoredStatus();
    bool HasSetStatus() const { return hasSetStatus; }

    // The stored forms ("12,1,3|13,0,0" and "105,0,1,2|..."); none when a record breaks the
    // format.
    std::string StageStatusText() const;
    std::string QuestionStatusText() const;
    static std::optional<std::vector<LCStageStatus>> ParseStageStatus(const std::string& text);
    static std::optional<std::vector<LCQuestionStatus>> ParseQuestionStatus(const std::string& text);

private:
    void UpdateLevelsStatus(const nlohmann::ordered_json& levelsNode);
    bool ConvertStageStatus(const std::string& text);
    bool ConvertQuestionStatus(const std::string& text);

    std::vector<LCLevelDetails> levelDetailsList;
    // In order of first insertion (the order of the stored strings), with an index by id; a
    // deque, so that a status handed out stays where it is when others are added.
    std::deque<LCStageStatus> stageStatusList;
    std::map<int, std::size_t> stageStatusIndex;
    std::deque<LCQuestionStatus> questionStatusList;
    std::map<int, std::size_t> questionStatusIndex;
    bool isInitialized = false;
    bool hasSetStatus = false;
};
