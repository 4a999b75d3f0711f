#include "progression/TeacherQuestionResult.h"
#include "engine/JsonText.h"

using nlohmann::ordered_json;

namespace {

int Int(const ordered_json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::string Text(const ordered_json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void to_json(ordered_json& j, const TeacherQuestionsJSON& v) {
    j = ordered_json::object();
    j["group_id"] = v.group_id;
    j["group_unique_id"] = v.group_unique_id;
    j["status"] = v.status;
    j["is_auto_start"] = v.is_auto_start;
    j["question_id"] = v.question_id;
    j["order"] = v.order;
    j["filename_ref"] = v.filename_ref;
    j["is_overed"] = v.is_overed;
}

void from_json(const ordered_json& j, TeacherQuestionsJSON& v) {
    v = TeacherQuestionsJSON{};
    if (!j.is_object()) return;
    v.group_id = Int(j, "group_id");
    v.group_unique_id = Text(j, "group_unique_id");
    v.status = Text(j, "status");
    v.is_auto_start = Int(j, "is_auto_start");
    v.question_id = Int(j, "question_id");
    v.order = Int(j, "order");
    v.filename_ref = Text(j, "filename_ref");
    v.is_overed = Int(j, "is_overed");
}

void to_json(ordered_json& j, const TeacherQuestionResult& v) {
    ordered_json list = ordered_json::array();
    for (const auto& entry : v.result) list.push_back(entry);
    j = ordered_json::object();
    j["result"] = std::move(list);
}

void from_json(const ordered_json& j, TeacherQuestionResult& v) {
    v.result.clear();
    if (!j.is_object()) return;
    auto it = j.find("result");
    if (it == j.end() || !it->is_array()) return;
    for (const auto& entry : *it) v.result.push_back(entry.get<TeacherQuestionsJSON>());
}

std::optional<TeacherQuestionResult> TeacherQuestionResult::FromJsonText(std::string_view text) {
    ordered_json document = engine::ParseJsonText<ordered_json>(text);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    return document.get<TeacherQuestionResult>();
}
