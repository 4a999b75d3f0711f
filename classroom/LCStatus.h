/*
 * Plain value records of a learner's progress, one for a stage and one for a question, told apart
 * by id. The update methods overwrite one field and check nothing, so star ranges and agreement
 * between the flags are up to the caller.
 */
#pragma once

#include <cstdint>

// A learner's status of one learning-centre stage (chapter).
struct LCStageStatus {
    std::int32_t stageId = 0;
    bool isUnlocked = false;
    std::int32_t collectedStars = 0;

    // Starts the stage locked with no stars; explicit keeps a bare integer from silently turning
    // into a status.
    explicit LCStageStatus(std::int32_t id) : stageId(id) {}
    LCStageStatus(std::int32_t id, bool unlocked, std::int32_t stars) : stageId(id), isUnlocked(unlocked), collectedStars(stars) {}
    void UpdateIsUnlocked(bool value) { isUnlocked = value; }
    void UpdateCollectedStars(int value) { collectedStars = value; }
};

// A learner's status of one question (mission).
struct LCQuestionStatus {
    std::int32_t questionId = 0;
    bool isNextActiveLevel = false;  // the next question the learner may play
    bool isCompleted = false;
    std::int32_t collectedStars = 0;

    explicit LCQuestionStatus(std::int32_t id) : questionId(id) {}
    LCQuestionStatus(std::int32_t id, bool next, bool completed, std::int32_t stars)
        : questionId(id), isNextActiveLevel(next), isCompleted(completed), collectedStars(stars) {}
    void UpdateIsNextActiveLevel(bool value) { isNextActiveLevel = value; }
    void UpdateIsCompleted(bool value) { isCompleted = value; }
    void UpdateCollectedStars(int value) { collectedStars = value; }
};
