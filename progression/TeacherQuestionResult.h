#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One question of the list a teacher assigned to a collaboration group.
struct TeacherQuestionsJSON {
    int group_id = 0;
    std::string group_unique_id;
    std::string status;
    int is_auto_start = 0;  // 1: the next question starts without waiting for the teacher
    int question_id = 0;
    int order = 0;
    std::string filename_ref;
    int is_overed = 0;      // 1: the group has already played it

    bool operator==(const TeacherQuestionsJSON&) const = default;
};

// The teacher's question list as the server answers it: {"result": [ ... ]}.
struct TeacherQuestionResult {
    std::vector<TeacherQuestionsJSON> result;

    // Lenient: a missing or mistyped member reads as 0, "" or an empty list; empty unless the
    // text is a JSON object.
    static std::optional<TeacherQuestionResult> FromJsonText(std::string_view text);
};

void to_json(nlohmann::ordered_json& j, const TeacherQuestionsJSON& v);
void from_json(const nlohmann::ordered_json& j, TeacherQuestionsJSON& v);
void to_json(nlohmann::ordered_json& j, const TeacherQuestionResult& v);
void from_json(const nlohmann::ordered_json& j, TeacherQuestionResult& v);
