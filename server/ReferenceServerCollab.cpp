// Collaboration groups: the game's "collaboration/getGroupDetails", and the internal endpoints
// the collaboration server calls with the shared secret (who a socket's token belongs to, a
// teacher's groups, the end of a group's question).
#include "server/AccountStore.h"
#include "server/ApiCall.h"
#include "server/Catalogue.h"
#include "server/GroupStore.h"
#include "server/ReferenceServer.h"

#include <set>

namespace server {
namespace {

// Limits for CollabCreateGroup; the name's length is counted in bytes, and the lists by their
// entries as sent.
constexpr std::size_t kMaxGroupName = 60;
constexpr std::size_t kMaxGroupQuestions = 20;
constexpr std::size_t kMaxGroupStudents = 4;

// Accepts an id as a JSON integer or as a string of digits: 42 and "42" both give 42, while "",
// "-5", "4.2" and the number 4.5 give nothing.
std::optional<std::int64_t> WholeNumber(const nlohmann::ordered_json& node) {
    if (node.is_number_integer()) return node.get<std::int64_t>();
    if (node.is_string()) {
        const auto& text = node.get_ref<const std::string&>();
        // 18 digits reach at most 999,999,999,999,999,999, below the 64-bit maximum of about 9.22
        // * 10^18, so stoll cannot overflow and throw.
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

// The stage and level a question of the catalogue belongs to.
struct Place {
    // The pointers lead into the catalogue and own nothing; they are all set or all null.
    const Catalogue::Level* level = nullptr;
    const Catalogue::Stage* stage = nullptr;
    const Catalogue::Question* question = nullptr;
};
// Walks the catalogue until the first match. A question that is not there gives three null
// pointers, so callers test a pointer before using it.
Place FindPlace(const Catalogue& catalogue, int questionId) {
    for (const auto& level : catalogue.levels())
        for (const auto& stage : level.stages)
            for (const auto& q : stage.questions)
                if (q.id == questionId) return {&level, &stage, &q};
    return {};
}

}  // namespace

// The group of one of its question ids, as the game walks it at the end of a stage: every
// question of the group in order, with its own room id and whether it has been played out.
Envelope ReferenceServer::GroupDetails(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    std::int64_t caller = std::get<std::int64_t>(who);
    // The id names one question of the group, but the answer covers the whole group.
    auto group = groups_->FindByQuestion(call.Text("groupUniqueId"));
    if (!group) return Envelope::Failure(ErrorCode::NotFound, "No such group.");
    // The teacher and the members may see the group; other accounts with a live token are refused.
    bool member = group->teacherId == caller;
    for (auto id : group->members) member = member || id == caller;
    if (!member) return Envelope::Failure(ErrorCode::NoAccess, "This group is not yours.");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& q : group->questions) {
        // A question the catalogue lacks stays in the list with an empty file name, so the group's
        // order keeps its entry.
        Place place = FindPlace(*catalogue_, q.questionId);
        // The end of a question is sent twice, as the text "over" or "open" and as 1 or 0;
        // GroupView sends true or false instead.
        list.push_back({{"group_id", group->id},
                        {"group_unique_id", q.uniqueId},
                        {"status", q.over ? "over" : "open"},
                        {"is_auto_start", q.autoStart ? 1 : 0},
                        {"question_id", q.questionId},
                        {"order", q.order},
                        {"filename_ref", place.question ? place.question->fileName : ""},
                        {"is_overed", q.over ? 1 : 0}});
    }
    return Envelope::Success(list);
}

// The group as the internal endpoints send it, read afresh from the stores. It checks no rights,
// which is left to the callers, and gives a JSON null for an unknown group.
nlohmann::ordered_json ReferenceServer::GroupView(std::int64_t groupId) {
    auto group = groups_->FindGroup(groupId);
    if (!group) return nullptr;
    auto teacher = store_->FindAccount(group->teacherId);
    // Made an array from the start, so that a group without members is sent as [] and not as null.
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (auto id : group->members) {
        auto account = store_->FindAccount(id);
        // A member whose account is not found is left out, whereas a teacher without one keeps the
        // id with an empty name below.
        if (!account) continue;
        members.push_back({{"id", id}, {"name", account->displayName}, {"username", account->username}, {"gender", account->gender}});
    }
    nlohmann::ordered_json questions = nlohmann::ordered_json::array();
    for (const auto& q : group->questions) {
        Place place = FindPlace(*catalogue_, q.questionId);
        questions.push_back({{"uniqueId", q.uniqueId},
                             {"questionId", q.questionId},
                             {"order", q.order},
                             {"autoStart", q.autoStart},
                             {"over", q.over},
                             {"mapName", place.stage ? place.stage->name : ""},
                             {"levelName", place.level ? Catalogue::Localized(place.level->levelName, "en") : ""},
                             {"mission", place.question ? place.question->order : ""}});
    }
    // The JSON library reads a braced list of pairs that begin with a string as an object, so this
    // and the inner teacher value become objects, while members and questions stay arrays.
    return {{"id", group->id},
            {"name", group->name},
            {"teacher", {{"id", group->teacherId}, {"name", teacher ? teacher->displayName : ""}}},
            {"members", members},
            {"questions", questions}};
}

// Whose token this is: the account, whether it is a teacher, and the groups it belongs to (or,
// for a teacher, the groups it leads).
Envelope ReferenceServer::CollabSession(const ApiCall& call) {
    // The token is the one a client gave the collaboration server, passed on in this call; the
    // shared secret was checked before, in Route.
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    std::int64_t id = std::get<std::int64_t>(who);
    auto account = store_->FindAccount(id);
    if (!account) return Envelope::Failure(ErrorCode::NotFound, "No such account.");
    bool teacher = groups_->IsTeacher(id);
    nlohmann::ordered_json groupIds = nlohmann::ordered_json::array();
    // The two lookups differ in what they return: groups for a teacher, bare ids for a member. A
    // teacher gets the groups it leads and no others, which fits CollabCreateGroup refusing
    // teachers as students.
    if (teacher)
        for (const auto& g : groups_->GroupsOfTeacher(id)) groupIds.push_back(g.id);
    else
        for (auto g : groups_->GroupsWithMember(id)) groupIds.push_back(g);
    return Envelope::Success({{"accountId", id},
                              {"displayName", account->displayName},
                              {"gender", account->gender},
                              {"role", teacher ? "teacher" : "student"},
                              {"groups", groupIds}});
}

Envelope ReferenceServer::CollabGroup(const ApiCall& call) {
    // value() needs an object and throws on anything else; the wrapper has made sure of one. An
    // absent groupId gives null, for which WholeNumber returns nothing. No token is asked for
    // here, so the shared secret is the sole check.
    std::optional<std::int64_t> id = WholeNumber(call.json.value("groupId", nlohmann::ordered_json()));
    // The question's id is used when groupId is absent or not a whole number. A whole number that
    // names no group is not tried again this way and ends as not found.
    if (!id) {
        auto group = groups_->FindByQuestion(call.Text("uniqueId"));
        if (group) id = group->id;
    }
    auto view = id ? GroupView(*id) : nlohmann::ordered_json();
    if (view.is_null()) return Envelope::Failure(ErrorCode::NotFound, "No such group.");
    return Envelope::Success(view);
}

Envelope ReferenceServer::CollabGroups(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    std::int64_t id = std::get<std::int64_t>(who);
    if (!groups_->IsTeacher(id)) return Envelope::Failure(ErrorCode::NoAccess, "Only a teacher has groups.");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Builds a full view for each group, with its own reads of the group and the accounts, so the
    // cost grows with the number of groups.
    for (const auto& g : groups_->GroupsOfTeacher(id)) list.push_back(GroupView(g.id));
    return Envelope::Success(list);
}

// A teacher's new group: a name, the questions in order, and two to four students named by
// their user names.
Envelope ReferenceServer::CollabCreateGroup(const ApiCall& call) {
    // Everything is checked before CreateGroup at the end, so a refused request leaves no partial
    // group behind.
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    std::int64_t teacher = std::get<std::int64_t>(who);
    if (!groups_->IsTeacher(teacher)) return Envelope::Failure(ErrorCode::NoAccess, "Only a teacher makes groups.");
    std::string name = call.Text("name");
    if (name.empty() || name.size() > kMaxGroupName) return Envelope::Failure(ErrorCode::BadRequest, "The group needs a name of 1 to 60 characters.");
    // value() returns a copy, which the reference keeps alive to the end of the method; the loops
    // below depend on that.
    const auto& questions = call.json.value("questionIds", nlohmann::ordered_json());
    const auto& students = call.json.value("students", nlohmann::ordered_json());
    // The type is tested first because size() also works on other JSON values. Twenty questions
    // pass and twenty-one are refused; a repeated question counts and is kept.
    if (!questions.is_array() || questions.empty() || questions.size() > kMaxGroupQuestions)
        return Envelope::Failure(ErrorCode::BadRequest, "The group needs 1 to 20 questions.");
    if (!students.is_array() || students.empty() || students.size() > kMaxGroupStudents)
        return Envelope::Failure(ErrorCode::BadRequest, "The group needs 1 to 4 students.");
    std::vector<int> questionIds;
    for (const auto& q : questions) {
        auto id = WholeNumber(q);
        if (!id || !catalogue_->FindQuestion(static_cast<int>(*id)))
            return Envelope::Failure(ErrorCode::BadRequest, "A question of the group is not in the catalogue.");
        questionIds.push_back(static_cast<int>(*id));
    }
    std::vector<std::int64_t> members;
    std::set<std::int64_t> seen;
    for (const auto& s : students) {
        // An entry that is not a string is treated like an unknown user name.
        auto account = s.is_string() ? store_->FindByUsername(s.get<std::string>()) : std::nullopt;
        if (!account) return Envelope::Failure(ErrorCode::BadRequest, "A student of the group has no account.");
        // Comparing with the caller first spares a lookup, as the caller is already known to be a
        // teacher.
        if (account->id == teacher || groups_->IsTeacher(account->id))
            return Envelope::Failure(ErrorCode::BadRequest, "A teacher is not a student of a group.");
        // insert reports false for an account already seen, so "ann", "bo", "ann" gives two
        // members in the order of first mention. The limit above was applied to the three entries
        // sent.
        if (seen.insert(account->id).second) members.push_back(account->id);
    }
    // An absent autoStart means false; the one value is passed for the whole group.
    bool autoStart = call.json.value("autoStart", false) == true;
    auto group = groups_->CreateGroup(teacher, name, questionIds, autoStart, members);
    Log("collaboration group " + std::to_string(group.id) + " of teacher " + std::to_string(teacher));
    // Read back through GroupView, so the answer carries the unique ids of the stored questions,
    // which the request did not contain.
    return Envelope::Success(GroupView(group.id));
}

Envelope ReferenceServer::CollabQuestionOver(const ApiCall& call) {
    auto id = WholeNumber(call.json.value("groupId", nlohmann::ordered_json()));
    // The test of id comes first, so MarkOver is not called without one. It takes both ids and its
    // false result ends as not found; on success the answer shows the group after the change.
    if (!id || !groups_->MarkOver(*id, call.Text("uniqueId"))) return Envelope::Failure(ErrorCode::NotFound, "No such question of a group.");
    return Envelope::Success(GroupView(*id));
}

// The catalogue's questions a teacher may choose from.
Envelope ReferenceServer::CollabQuestions(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    if (!groups_->IsTeacher(std::get<std::int64_t>(who))) return Envelope::Failure(ErrorCode::NoAccess, "Only a teacher chooses questions.");
    // One flat list in catalogue order, by level, then stage, then question. Its questionId is
    // what CollabCreateGroup expects in "questionIds", and the names use the same keys and the
    // same "en" texts as GroupView.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& level : catalogue_->levels())
        for (const auto& stage : level.stages)
            for (const auto& q : stage.questions)
                list.push_back({{"questionId", q.id},
                                {"levelName", Catalogue::Localized(level.levelName, "en")},
                                {"mapName", stage.name},
                                {"mission", q.order}});
    return Envelope::Success(list);
}

}  // namespace server
