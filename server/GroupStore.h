#pragma once

#include "server/StoreDatabase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

// Teachers and their collaboration groups: a group has its students and an ordered list of
// questions, each with an id of its own (the room id the game is told). In a SQLite file of its
// own ("collab.db"), or beside the accounts in a shared PostgreSQL store; every statement binds
// its values and a call that writes more than one row does so in one transaction.
class GroupStore {
public:
    struct Question {
        std::string uniqueId;  // the room id of this question of the group
        int questionId = 0;
        int order = 0;  // 1-based
        bool autoStart = false;
        bool over = false;
    };
    struct Group {
        std::int64_t id = 0;
        std::int64_t teacherId = 0;
        std::string name;
        std::vector<Question> questions;      // in order
        std::vector<std::int64_t> members;    // account ids, in the order they were named
    };

    explicit GroupStore(std::shared_ptr<StoreDatabase> db);
    static const StoreSchema& Schema();

    void SetTeacher(std::int64_t accountId, bool teacher);
    bool IsTeacher(std::int64_t accountId);

    // A new group of the teacher; the ids of its questions are new random texts.
    Group CreateGroup(std::int64_t teacherId, const std::string& name, const std::vector<int>& questionIds, bool autoStart,
                      const std::vector<std::int64_t>& members);
    std::optional<Group> FindGroup(std::int64_t groupId);
    // The group one of whose questions has this id.
    std::optional<Group> FindByQuestion(const std::string& uniqueId);
    std::vector<Group> GroupsOfTeacher(std::int64_t teacherId);
    std::vector<std::int64_t> GroupsWithMember(std::int64_t accountId);
    // Marks the group's question as played to its end; false when the group has no such question.
    bool MarkOver(std::int64_t groupId, const std::string& uniqueId);

private:
    Group Read(StoreSession& s, const StoreRow& row);
    std::shared_ptr<StoreDatabase> db_;
};

}  // namespace server
