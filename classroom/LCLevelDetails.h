#pragma once

#include "shell/LocalizationJSONClass.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The learning-centre catalogue "levelstage.json": levels (planets) hold stages (chapters) hold
// questions (missions). Members not listed are ignored; a missing member keeps its default.

struct QuestionInStagePopupImageAndText {
    LocalizationJSONClass image;
    LocalizationJSONClass text;
};

struct QuestionInStagePopupInfo {
    LocalizationJSONClass objective;
    std::vector<QuestionInStagePopupImageAndText> imagesAndText;
};

struct QuestionInLCStageDetails {
    int id = 0;
    std::string order;  // the mission number shown on its button
    bool showTutorial = false;
    std::string fileName;  // the stage definition, in the local JSON folder
    QuestionInStagePopupInfo info;
};

struct LCStageDetails {
    int id = 0;
    std::string name;
    int order = 0;
    LocalizationJSONClass learningObjective;
    int totalStars = 0;
    std::vector<QuestionInLCStageDetails> questions;

    const QuestionInLCStageDetails* GetQuestionById(int questionId) const;
    bool GetIsLastQuestion(int questionId) const;
    // The question after the first one with that id; none for the last one or an unknown id.
    const QuestionInLCStageDetails* GetNextQuestionByCurrentId(int questionId) const;
};

struct LCLevelDetails {
    int id = 0;
    int order = 0;
    LocalizationJSONClass levelName;
    std::vector<LCStageDetails> stages;

    const LCStageDetails* GetStageDetails(int stageId) const;
};

struct LCLevelDetailsCollection {
    std::vector<LCLevelDetails> levels;

    // None when the text is not JSON or has no "levels" array.
    static std::optional<LCLevelDetailsCollection> FromJsonText(const std::string& text);
};

void from_json(const nlohmann::json& j, QuestionInStagePopupImageAndText& v);
void from_json(const nlohmann::json& j, QuestionInStagePopupInfo& v);
void from_json(const nlohmann::json& j, QuestionInLCStageDetails& v);
void from_json(const nlohmann::json& j, LCStageDetails& v);
void from_json(const nlohmann::json& j, LCLevelDetails& v);
