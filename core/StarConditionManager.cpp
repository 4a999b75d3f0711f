/*
 * Keeps the condition texts of stars two and three and hands each test to the starconditions
 * functions, with a callback that logs their notes. SetStarCondition has to run for each stage
 * before CheckResultStarCondition, as the earlier texts stay until it replaces them.
 */
#include "core/StarConditionManager.h"

#include "model/AnswerJSON.h"
#include "model/StarConditionJSON.h"
#include "model/StarConditionRules.h"
#include "telemetry/LogableClass.h"

#include <nlohmann/json.hpp>

void StarConditionManager::Awake() { instance = this; }

void StarConditionManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void StarConditionManager::SetStarCondition(const std::string& presetConditionJson) {
    auto document = ParseJsonObject(presetConditionJson);
    StarConditionJSON conditions;
    if (document) conditions = document->get<StarConditionJSON>();
    // Without a document, conditions still has its defaults, so an earlier stage's texts are
    // overwritten too. star_1 is not kept, as StarCount takes only the other two.
    starCondition3String = conditions.star_3;
    starCondition2String = conditions.star_2;
}

int StarConditionManager::CheckResultStarCondition(const StarConditionCounts& counts) const {
    // The one-argument IsConditionMet is static, so the lambda can call it without capturing this.
    return starconditions::StarCount(starCondition2String, starCondition3String, counts, [](std::string_view note) { IsConditionMet(note); });
}

bool StarConditionManager::EvaluateConditions(std::string_view condition, const StarConditionCounts& counts) const {
    return starconditions::Evaluate(condition, counts, [](std::string_view note) { IsConditionMet(note); });
}

bool StarConditionManager::IsConditionMet(const StarConditionCounts& counts, int operationIndex,
                                          ConditionKeys condition, int conditionValue,
                                          std::string_view loopOrIfValue) const {
    return starconditions::IsMet(counts, operationIndex, condition, conditionValue, loopOrIfValue, [](std::string_view note) { IsConditionMet(note); });
}

void StarConditionManager::IsConditionMet(std::string_view note) {
    Quorvane::LogableClass::QVLOG_Normal(note, Log::Category::General);
}
