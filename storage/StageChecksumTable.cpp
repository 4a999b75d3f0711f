/*
 * Reads and writes checksum rows of the game database, with DBCommonManager building each SQL
 * statement and GameDB() looking up the connection on each call.
 */
#include "storage/StageChecksumTable.h"

#include "storage/DBCommonManager.h"

namespace {
// The pointer is dereferenced untested, so the game database must be available before any method
// here is called.
platform::SqliteDatabase& GameDB() { return *DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB); }
}  // namespace

std::vector<StageChecksumTable::Row> StageChecksumTable::GetChecksumByQuestionId(int stageId) {
    std::vector<Row> out;
    for (auto& row : GameDB().Query(DBCommonManager::ConstructSimpleSelectAllStatement(
             TableName, {{"question_id", std::to_string(stageId)}}, {}, {}))) {
        Row r;
        r.id = static_cast<int>(row["id"].ToInt64());
        r.question_id = row["question_id"].ToString();
        // A null checksum leaves the field as an empty string.
        if (!row["checksum"].isNull()) r.checksum = row["checksum"].ToString();
        out.push_back(std::move(r));
    }
    return out;
}

void StageChecksumTable::InsertChecksum(int question_id, const std::string& checksum) {
    GameDB().Execute(DBCommonManager::ConstructSimpleInsertStatement(
        TableName, {{"question_id", std::to_string(question_id)}, {"checksum", checksum}}, {}, {}));
}

// Matches on question_id, not on the row's own id, despite the method's name.
void StageChecksumTable::UpdateChecksumById(int question_id, const std::string& checksum) {
    GameDB().Execute(DBCommonManager::ConstructSimpleUpdateStatement(
        TableName, {{"checksum", checksum}}, {}, {}, {{"question_id", std::to_string(question_id)}}, {}, {}));
}
