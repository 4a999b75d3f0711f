/*
 * Finds neighbours by question id: with questions 4, 7, 9, the one after 7 is 9, and after 9 there
 * is none.
 */
#include "progression/LCStageInfo.h"

std::optional<LCQuestionInfo> LCStageInfo::GetNextQuestionByCurrentId(int questionId) const {
    if (questions.empty() || questions.back().id == questionId) return std::nullopt;
    for (size_t i = 0; i + 1 < questions.size(); ++i)
        if (questions[i].id == questionId) return questions[i + 1];
    return std::nullopt;
}

bool LCStageInfo::GetIsLastQuestion(int questionId) const {
    return !questions.empty() && questions.back().id == questionId;
}
