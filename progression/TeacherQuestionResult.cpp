/*
 * Converts the teacher's question list between JSON and the structs, in both directions. Text
 * enters through FromJsonText, which accepts only an object and hands it to the list reader, which
 * in turn reads each array element with the entry reader. Writing follows the same nesting the
 * other way.
 */
#include "progression/TeacherQuestionResult.h"

#include "engine/JsonText.h"

using nlohmann::ordered_json;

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
    // Clears whatever the target held, so a reused entry keeps no old values and a non-object
    // leaves plain defaults.
    v = TeacherQuestionsJSON{};
    if (!j.is_object()) return;
    v.group_id = engine::JsonMemberOr(j, "group_id", 0);
    v.group_unique_id = engine::JsonMemberOr(j, "group_unique_id", std::string());
    v.status = engine::JsonMemberOr(j, "status", std::string());
    v.is_auto_start = engine::JsonMemberOr(j, "is_auto_start", 0);
    v.question_id = engine::JsonMemberOr(j, "question_id", 0);
    v.order = engine::JsonMemberOr(j, "order", 0);
    v.filename_ref = engine::JsonMemberOr(j, "filename_ref", std::string());
    v.is_overed = engine::JsonMemberOr(j, "is_overed", 0);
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
    // A missing or non-array "result" counts as an empty list. An element that is not an object
    // still adds a default entry, so positions match the server's array.
    if (it == j.end() || !it->is_array()) return;
    for (const auto& entry : *it) v.result.push_back(entry.get<TeacherQuestionsJSON>());
}

std::optional<TeacherQuestionResult> TeacherQuestionResult::FromJsonText(std::string_view text) {
    ordered_json document = engine::ParseJsonText<ordered_json>(text);
    // The text "{}" gives an empty list, while "[]" or broken text gives nullopt, so a caller can
    // tell no questions from no answer.
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    return document.get<TeacherQuestionResult>();
}
