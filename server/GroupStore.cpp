/*
 * Keeps teachers, groups, questions and members in four tables and rebuilds a Group value from
 * them when one is read. CreateGroup writes its rows in one transaction and then goes through
 * FindGroup, so its result has the form that later lookups give. FindGroup and GroupsOfTeacher
 * share Read, and FindByQuestion first turns a question's id into a group id. No state is held
 * between calls apart from the database handle, so a returned Group is a snapshot that later
 * changes do not reach.
 */
#include "server/GroupStore.h"

#include "server/Secrets.h"

#include <chrono>

namespace server {
namespace {

using Type = StoreColumn::Type;

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

const StoreSchema& GroupStore::Schema() {
    // collab_groups stands before the questions and members because they reference its id. The
    // separate index on account_id serves GroupsWithMember, since the unique key on members starts
    // with group_id and does not help a search by account alone.
    static const StoreSchema schema{
        "collab",
        {
            // 1: teachers, their groups, the groups' questions and students.
            {StoreStep::Table("collab_teachers", {{"account_id", Type::Integer, "PRIMARY KEY"}, {"created_at", Type::Integer, "NOT NULL"}}),
             StoreStep::Table("collab_groups", {{"id", Type::Key, ""},
                                                {"teacher_id", Type::Integer, "NOT NULL"},
                                                {"name", Type::Text, "NOT NULL"},
                                                {"created_at", Type::Integer, "NOT NULL"}}),
             StoreStep::Index("collab_groups_by_teacher", "collab_groups", "teacher_id"),
             StoreStep::Table("collab_group_questions", {{"unique_id", Type::Text, "PRIMARY KEY"},
                                                         {"group_id", Type::Integer, "NOT NULL REFERENCES collab_groups(id)"},
                                                         {"position", Type::Integer, "NOT NULL"},
                                                         {"question_id", Type::Integer, "NOT NULL"},
                                                         {"is_auto_start", Type::Integer, "NOT NULL DEFAULT 0"},
                                                         {"is_overed", Type::Integer, "NOT NULL DEFAULT 0"}},
                               "UNIQUE(group_id, position)"),
             StoreStep::Table("collab_group_members", {{"group_id", Type::Integer, "NOT NULL REFERENCES collab_groups(id)"},
                                                       {"account_id", Type::Integer, "NOT NULL"},
                                                       {"position", Type::Integer, "NOT NULL"}},
                               "UNIQUE(group_id, account_id)"),
             StoreStep::Index("collab_members_by_account", "collab_group_members", "account_id")},
        }};
    return schema;
}

GroupStore::GroupStore(std::shared_ptr<StoreDatabase> db) : db_(std::move(db)) { db_->Migrate(Schema()); }

// Both directions can be repeated: a second insert keeps the first created_at, and deleting an
// absent teacher changes nothing. Groups of a removed teacher stay, because teacher_id has no
// foreign key and is not touched here.
void GroupStore::SetTeacher(std::int64_t accountId, bool teacher) {
    db_->Run([&](StoreSession& s) {
        if (teacher)
            s.Execute("INSERT INTO collab_teachers(account_id, created_at) VALUES(?, ?) ON CONFLICT(account_id) DO NOTHING",
                      {accountId, NowMillis()});
        else
            s.Execute("DELETE FROM collab_teachers WHERE account_id = ?", {accountId});
    });
}

bool GroupStore::IsTeacher(std::int64_t accountId) {
    return db_->Run([&](StoreSession& s) { return !s.Query("SELECT account_id FROM collab_teachers WHERE account_id = ?", {accountId}).empty(); },
                    StoreDatabase::Scope::Statements);
}

GroupStore::Group GroupStore::CreateGroup(std::int64_t teacherId, const std::string& name, const std::vector<int>& questionIds,
                                          bool autoStart, const std::vector<std::int64_t>& members) {
    std::vector<std::string> uniqueIds;
    // The ids are drawn before the transaction because the store may run the work again after a
    // conflict; a rerun then writes the same ids. Each is cut to the first 16 characters of a
    // token.
    for (std::size_t i = 0; i < questionIds.size(); ++i) uniqueIds.push_back(Secrets::NewToken().substr(0, 16));
    std::int64_t id = db_->Run([&](StoreSession& s) {
        // RETURNING hands back the generated key in the same statement, and the rows below need it
        // as their group_id.
        std::int64_t groupId = s.Query("INSERT INTO collab_groups(teacher_id, name, created_at) VALUES(?, ?, ?) RETURNING id",
                                       {teacherId, name, NowMillis()})
                                   .front()
                                   .at("id")
                                   .ToInt64();
        for (std::size_t i = 0; i < questionIds.size(); ++i)
            s.Execute("INSERT INTO collab_group_questions(unique_id, group_id, position, question_id, is_auto_start) VALUES(?, ?, ?, ?, ?)",
                      {uniqueIds[i], groupId, static_cast<std::int64_t>(i + 1), questionIds[i], autoStart ? 1 : 0});
        // Declared inside the work so that a rerun counts from 1 again. A repeated member keeps
        // its first place but still uses up a number: members 7, 7, 9 give 7 at 1 and 9 at 3,
        // which leaves the order right.
        std::int64_t position = 0;
        for (std::int64_t member : members)
            s.Execute("INSERT INTO collab_group_members(group_id, account_id, position) VALUES(?, ?, ?) ON CONFLICT(group_id, account_id) DO NOTHING",
                      {groupId, member, ++position});
        return groupId;
    });
    // The group is committed by now and this class deletes no groups, so the lookup has a value to
    // dereference.
    return *FindGroup(id);
}

// Runs inside the caller's session, so it takes no second connection from the pool while one is in
// use.
GroupStore::Group GroupStore::Read(StoreSession& s, const StoreRow& row) {
    Group g;
    g.id = row.at("id").ToInt64();
    g.teacherId = row.at("teacher_id").ToInt64();
    g.name = row.at("name").ToString();
    for (const auto& q : s.Query("SELECT * FROM collab_group_questions WHERE group_id = ? ORDER BY position", {g.id}))
        g.questions.push_back({q.at("unique_id").ToString(), static_cast<int>(q.at("question_id").ToInt64()),
                               static_cast<int>(q.at("position").ToInt64()), q.at("is_auto_start").ToInt64() != 0,
                               q.at("is_overed").ToInt64() != 0});
    for (const auto& m : s.Query("SELECT account_id FROM collab_group_members WHERE group_id = ? ORDER BY position", {g.id}))
        g.members.push_back(m.at("account_id").ToInt64());
    return g;
}

std::optional<GroupStore::Group> GroupStore::FindGroup(std::int64_t groupId) {
    return db_->Run(
        [&](StoreSession& s) -> std::optional<Group> {
            auto rows = s.Query("SELECT * FROM collab_groups WHERE id = ?", {groupId});
            if (rows.empty()) return std::nullopt;
            return Read(s, rows.front());
        },
        StoreDatabase::Scope::Statements);
}

std::optional<GroupStore::Group> GroupStore::FindByQuestion(const std::string& uniqueId) {
    auto rows = db_->Run([&](StoreSession& s) { return s.Query("SELECT group_id FROM collab_group_questions WHERE unique_id = ?", {uniqueId}); },
                         StoreDatabase::Scope::Statements);
    if (rows.empty()) return std::nullopt;
    // The first session has ended here, so FindGroup does not ask for a second one while holding
    // it.
    return FindGroup(rows.front().at("group_id").ToInt64());
}

std::vector<GroupStore::Group> GroupStore::GroupsOfTeacher(std::int64_t teacherId) {
    return db_->Run(
        [&](StoreSession& s) {
            std::vector<Group> groups;
            for (const auto& row : s.Query("SELECT * FROM collab_groups WHERE teacher_id = ? ORDER BY id", {teacherId}))
                groups.push_back(Read(s, row));
            return groups;
        },
        StoreDatabase::Scope::Statements);
}

std::vector<std::int64_t> GroupStore::GroupsWithMember(std::int64_t accountId) {
    auto rows = db_->Run(
        [&](StoreSession& s) { return s.Query("SELECT group_id FROM collab_group_members WHERE account_id = ? ORDER BY group_id", {accountId}); },
        StoreDatabase::Scope::Statements);
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) ids.push_back(row.at("group_id").ToInt64());
    return ids;
}

bool GroupStore::MarkOver(std::int64_t groupId, const std::string& uniqueId) {
    return db_->Run([&](StoreSession& s) {
        // Both ids must match, so a question of another group is left alone and gives false. A
        // question already over matches again and still gives true.
        return s.Execute("UPDATE collab_group_questions SET is_overed = 1 WHERE group_id = ? AND unique_id = ?", {groupId, uniqueId}) > 0;
    });
}

}  // namespace server
