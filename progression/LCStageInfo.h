#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A learning-centre question as the result screen needs it.
struct LCQuestionInfo {
    int id = 0;
    std::string order;  // the mission number as the catalogue writes it; empty: none
    bool showTutorial = false;

    bool hasOrder() const { return !order.empty(); }
    bool operator==(const LCQuestionInfo&) const = default;
};

// A learning-centre stage (a chapter) with its questions in play order.
struct LCStageInfo {
    int id = 0;
    std::vector<LCQuestionInfo> questions;

    // The question after the first one with that id; none for the last question or an unknown id.
    std::optional<LCQuestionInfo> GetNextQuestionByCurrentId(int questionId) const;
    // Whether the stage has questions and the last one has that id.
    bool GetIsLastQuestion(int questionId) const;
};

// Where the game scene reaches the learning-centre catalogue and status. The learning-centre
// manager installs the operations; without it there is no catalogue (every lookup finds
// nothing, so questions come from the server) and completed questions are not recorded locally.
struct LCStageCatalogue {
    using StageLookup = std::function<std::optional<LCStageInfo>(int levelId, int stageId)>;
    using QuestionCompleted = std::function<void(int levelId, int stageId, int questionId, int collectedStars)>;
    // The file name of a question's stage definition in the local JSON folder, or none.
    using QuestionFileLookup = std::function<std::optional<std::string>(int levelId, int stageId, int questionId)>;

    static inline StageLookup getStageDetails;
    static inline QuestionCompleted updateQuestionStatusAfterCompletedQuestion;
    static inline QuestionFileLookup getQuestionMapDataFileName;

    static std::optional<LCStageInfo> GetStageDetails(int levelId, int stageId) {
        return getStageDetails ? getStageDetails(levelId, stageId) : std::nullopt;
    }
    static void UpdateQuestionStatusAfterCompletedQuestion(int levelId, int stageId, int questionId,
                                                           int collectedStars) {
        if (updateQuestionStatusAfterCompletedQuestion)
            updateQuestionStatusAfterCompletedQuestion(levelId, stageId, questionId, collectedStars);
    }
    static std::optional<std::string> GetQuestionMapDataFileName(int levelId, int stageId, int questionId) {
        return getQuestionMapDataFileName ? getQuestionMapDataFileName(levelId, stageId, questionId) : std::nullopt;
    }
    static void Reset() {
        getStageDetails = nullptr;
        updateQuestionStatusAfterCompletedQuestion = nullptr;
        getQuestionMapDataFileName = nullptr;
    }
};
