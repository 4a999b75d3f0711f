/*
 * Turns the catalogue text into nested level, stage and question structs and answers lookups on
 * them by id. FromJsonText checks the outer shape and converts the levels; the from_json overloads
 * then call one another through Read, down to the popup texts. Lookups return pointers into the
 * vectors, so they hold only while the catalogue is left unchanged.
 */
#include "classroom/LCLevelDetails.h"

namespace {
using Json = nlohmann::json;

// Leaves the field untouched when the member is absent, null or of another type. Text fields also
// take whole numbers, so 7 becomes "7".
template <class T>
void Read(const Json& j, const char* name, T& into) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, int>) {
        if (it->is_number_integer()) into = it->get<int>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) into = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) into = it->get<std::string>();
        else if (it->is_number_integer()) into = std::to_string(it->get<long long>());
    } else {
        // An object found where a vector is expected passes this test, but get then throws;
        // FromJsonText catches that.
        if (it->is_object() || it->is_array()) into = it->get<T>();
    }
}
}  // namespace

const QuestionInLCStageDetails* LCStageDetails::GetQuestionById(int questionId) const {
    for (const auto& q : questions)
        if (q.id == questionId) return &q;
    return nullptr;
}

bool LCStageDetails::GetIsLastQuestion(int questionId) const {
    // Goes by position in the list, not by the order field.
    return !questions.empty() && questions.back().id == questionId;
}

const QuestionInLCStageDetails* LCStageDetails::GetNextQuestionByCurrentId(int questionId) const {
    if (GetIsLastQuestion(questionId)) return nullptr;
    // Writing i + 1 < size avoids the wrap-around that size - 1 would give on an empty list.
    for (std::size_t i = 0; i + 1 < questions.size(); ++i)
        if (questions[i].id == questionId) return &questions[i + 1];
    return nullptr;
}

const LCStageDetails* LCLevelDetails::GetStageDetails(int stageId) const {
    for (const auto& s : stages)
        if (s.id == stageId) return &s;
    return nullptr;
}

std::optional<LCLevelDetailsCollection> LCLevelDetailsCollection::FromJsonText(const std::string& text) {
    // With exceptions switched off, bad text yields a discarded value, tested next.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    auto it = root.find("levels");
    if (it == root.end() || !it->is_array()) return std::nullopt;
    LCLevelDetailsCollection collection;
    try {
        // Entries that are not objects are skipped, whereas a conversion error drops the whole
        // collection.
        for (const auto& level : *it)
            if (level.is_object()) collection.levels.push_back(level.get<LCLevelDetails>());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return collection;
}

void from_json(const Json& j, QuestionInStagePopupImageAndText& v) {
    Read(j, "image", v.image);
    Read(j, "text", v.text);
}

void from_json(const Json& j, QuestionInStagePopupInfo& v) {
    Read(j, "objective", v.objective);
    Read(j, "imagesAndText", v.imagesAndText);
}

void from_json(const Json& j, QuestionInLCStageDetails& v) {
    Read(j, "id", v.id);
    Read(j, "order", v.order);
    Read(j, "showTutorial", v.showTutorial);
    Read(j, "fileName", v.fileName);
    Read(j, "info", v.info);
}

void from_json(const Json& j, LCStageDetails& v) {
    Read(j, "id", v.id);
    Read(j, "name", v.name);
    Read(j, "order", v.order);
    Read(j, "learningObjective", v.learningObjective);
    Read(j, "totalStars", v.totalStars);
    Read(j, "questions", v.questions);
}

void from_json(const Json& j, LCLevelDetails& v) {
    Read(j, "id", v.id);
    Read(j, "order", v.order);
    Read(j, "levelName", v.levelName);
    Read(j, "stages", v.stages);
}
