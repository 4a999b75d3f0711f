// The local queues of APICallHandler: stage results in the game database, micro-behaviour
// records in the event-log database.

#include "net/APICallHandler.h"

#include "platform/SqliteException.h"
#include "storage/DBCommonManager.h"
#include "storage/GameUtil.h"

#include <exception>
#include <stdexcept>

namespace {

// The shared connection once the databases are prepared (before that a connection would make an
// empty file where the working copy belongs).
platform::SqliteDatabase* Database(bool gameDB) {
    // The exception is caught by Execute, SelectIds and the reading methods below, so a database
    // that is not ready is logged like any other database error.
    if (DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::Ready)
        throw std::runtime_error("the local databases are not ready");
    return DBCommonManager::GetSqlDB(gameDB ? DBEnum::DBType::GameDB : DBEnum::DBType::PLLog);
}

// Ties the column names to the members of EntireTrial that ConvertToClass fills. The table is
// built on first use and then shared. The timestamp is not in it, because that column holds text
// and is read by TimestampOf.
const RowFieldTable<EntireTrial>& EntireTrialFields() {
    static const RowFieldTable<EntireTrial> fields = {
        RowFields::Integer("id", &EntireTrial::id),
        RowFields::Integer("user_id", &EntireTrial::user_id),
        RowFields::Integer("question_id", &EntireTrial::question_id),
        RowFields::Text("status", &EntireTrial::status),
        RowFields::Text("trials_json", &EntireTrial::trials_json),
        RowFields::Text("difficulty", &EntireTrial::difficulty),
        RowFields::Integer("is_sent_to_server", &EntireTrial::is_sent_to_server),
    };
    return fields;
}

// The timestamp column holds the decimal text of the number.
int64_t TimestampOf(const platform::SqliteRow& row) {
    auto it = row.find("timestamp");
    if (it == row.end() || it->second.isNull()) return 0;
    // std::stoll throws on text that does not start with a number and on one too large for its
    // type; both give 0, so one bad timestamp does not cost the whole list.
    try {
        return std::stoll(it->second.ToString());
    } catch (const std::exception&) {
        return 0;
    }
}

int StatusValue(APICallHandler::SendToServerStatus status) { return static_cast<int>(status); }

}  // namespace

// The ids are ints, so the text can go into a statement without quoting. An empty list would give
// "()"; the callers here return before that.
std::string APICallHandler::IdListText(const std::vector<int>& idList) {
    std::string text = "(";
    for (size_t i = 0; i < idList.size(); ++i) {
        if (i) text += ",";
        text += std::to_string(idList[i]);
    }
    return text + ")";
}

// Exceptions end here: the caller gets false and the log names the operation passed in. Most
// callers ignore the result, so for them a failed statement shows only in the log.
bool APICallHandler::Execute(bool gameDB, const std::string& sql, const char* operation) {
    try {
        Database(gameDB)->Execute(sql);
        return true;
    } catch (const std::exception& e) {
        QVLOG_Critical(std::string(operation) + " : database error : " + e.what(), Log::Category::Network);
        return false;
    }
}

// The statement must select a column named "id". On an error the list holds what was read up to
// then, which is nothing when the query itself failed, so an empty result can mean either no rows
// or an error.
std::vector<int> APICallHandler::SelectIds(bool gameDB, const std::string& sql, const char* operation) {
    std::vector<int> ids;
    try {
        for (auto& row : Database(gameDB)->Query(sql)) ids.push_back(static_cast<int>(row["id"].ToInt64()));
    } catch (const std::exception& e) {
        QVLOG_Critical(std::string(operation) + " : database error : " + e.what(), Log::Category::Network);
    }
    return ids;
}

// ---- stage results

bool APICallHandler::AddEntireTrialLog(const EntireTrial& entireTrial) {
    // Stores the status the play already carries, whereas AddInFlightEntireTrialLog sets its own.
    return InsertEntireTrialLog(entireTrial, entireTrial.is_sent_to_server, "AddEntireTrialLog").has_value();
}

// Storing the row as InProgress keeps it out of GetNotYetSentEntireTrialLogIdList, so the queue
// does not pick up a play that is already on its way.
std::optional<int> APICallHandler::AddInFlightEntireTrialLog(const EntireTrial& entireTrial) {
    return InsertEntireTrialLog(entireTrial, StatusValue(SendToServerStatus::InProgress), "AddInFlightEntireTrialLog");
}

// An id without a row is no error in SQL; the statement then deletes nothing.
void APICallHandler::DeleteEntireTrialLog(int id) {
    Execute(true, "DELETE FROM " + EntireTrialDetailsTableName + " WHERE id = " + std::to_string(id) + ";",
            "DeleteEntireTrialLog");
}

std::optional<int> APICallHandler::InsertEntireTrialLog(const EntireTrial& entireTrial, int status,
                                                        const char* operation) {
    // Tested before Database() would throw, so a missing database is logged as a play that was not
    // queued, with its question and status, and not as a database error.
    if (DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::Ready) {
        QVLOG_Important(std::string(operation) + " : not queued, there is no game database to keep it in (question " +
                            std::to_string(entireTrial.question_id) + " , " + entireTrial.status + ")",
                        Log::Category::Network);
        return std::nullopt;
    }
    // The row's id is not among the values; it is read back after the insert. The timestamp goes
    // in as decimal text, the form TimestampOf expects. The status comes from the parameter and
    // not from entireTrial.is_sent_to_server, so the in-flight form can override it.
    const std::string sql = DBCommonManager::ConstructSimpleInsertStatement(
        EntireTrialDetailsTableName,
        {{"status", entireTrial.status},
         {"trials_json", entireTrial.trials_json},
         {"difficulty", entireTrial.difficulty},
         {"timestamp", std::to_string(entireTrial.timestamp)}},
        {{"user_id", entireTrial.user_id}, {"question_id", entireTrial.question_id}, {"is_sent_to_server", status}},
        {});
    if (!Execute(true, sql, operation)) return std::nullopt;
    QVLOG_Normal(std::string(operation) + " : question " + std::to_string(entireTrial.question_id) + " , " +
                     entireTrial.status,
                 Log::Category::Network);
    // SQLite keeps only the latest row id of a connection, so this must be read before anything
    // else inserts through the shared one.
    return static_cast<int>(Database(true)->LastInsertRowId());
}

std::vector<int> APICallHandler::GetNotYetSentEntireTrialLogIdList() {
    // Selects status 0 only. Once a caller marks the ids InProgress, the next call no longer
    // returns them. The statement sets no order.
    auto ids = SelectIds(true,
                         "SELECT id FROM " + EntireTrialDetailsTableName + " WHERE is_sent_to_server = " +
                             std::to_string(StatusValue(SendToServerStatus::NotYetSent)) + ";",
                         "GetNotYetSentEntireTrialLogIdList");
    QVLOG_Normal("No of not yet sent entire trial log : " + std::to_string(ids.size()), Log::Category::Network);
    return ids;
}

std::vector<EntireTrial> APICallHandler::GetEntireTrialLogList(const std::vector<int>& idList) {
    if (idList.empty()) {
        QVLOG_Normal("No id is provided for where clause.", Log::Category::Network);
        return {};
    }
    try {
        // The rows come in the database's order and not in that of idList. An id without a row is
        // missing and a repeated id gives one row, so the result can be shorter than the list;
        // match plays by their id and not by position.
        auto rows = Database(true)->Query("SELECT * FROM " + EntireTrialDetailsTableName + " WHERE id in " +
                                          IdListText(idList) + ";");
        auto trials = GameUtil::ConvertToClass(rows, EntireTrialFields());
        // Pairs the two lists by index, which relies on ConvertToClass giving one object per row
        // in the same order.
        for (size_t i = 0; i < trials.size(); ++i) trials[i].timestamp = TimestampOf(rows[i]);
        return trials;
    } catch (const std::exception& e) {
        QVLOG_Critical(std::string("GetEntireTrialLogList : database error : ") + e.what(), Log::Category::Network);
        return {};
    }
}

void APICallHandler::UpdateEntireTrialLogsStatus(const std::vector<int>& idList, SendToServerStatus updateToStatus) {
    if (idList.empty()) {
        QVLOG_Normal("No logs need to be updated status. Return.", Log::Category::Network);
        return;
    }
    // Sets the new status whatever the old one was; ids without a row are passed over.
    Execute(true,
            "UPDATE " + EntireTrialDetailsTableName + " SET is_sent_to_server = " +
                std::to_string(StatusValue(updateToStatus)) + " WHERE id in " + IdListText(idList) + ";",
            "UpdateEntireTrialLogsStatus");
}

void APICallHandler::ClearSentEntireTrialLogs() {
    // Removes rows with status 1 only; those waiting (0) or in progress (2) stay.
    Execute(true,
            "DELETE FROM " + EntireTrialDetailsTableName + " WHERE is_sent_to_server = " +
                std::to_string(StatusValue(SendToServerStatus::SentToServer)) + ";",
            "ClearSentEntireTrialLogs");
}

void APICallHandler::ClearAllEntireTrialLogs() {
    // There is no condition here, so plays that have not reached the server are deleted as well.
    Execute(true, "DELETE FROM " + EntireTrialDetailsTableName + ";", "ClearAllEntireTrialLogs");
}

void APICallHandler::ResetInProgressEntireTrialLogs() {
    // Moves each row from 2 back to 0 without knowing whether its request is still open. Run
    // during a live send, it would put that play back among the unsent ones, so it belongs where
    // no send is under way.
    Execute(true,
            "UPDATE " + EntireTrialDetailsTableName + " SET is_sent_to_server = " +
                std::to_string(StatusValue(SendToServerStatus::NotYetSent)) + " WHERE is_sent_to_server = " +
                std::to_string(StatusValue(SendToServerStatus::InProgress)) + ";",
            "ResetInProgressEntireTrialLogs");
}

std::vector<EntireTrial> APICallHandler::entireTrialLogs() {
    try {
        // Sorting by id gives the plays in row order, which the queries by status and by id list
        // do not promise.
        auto rows = Database(true)->Query("SELECT * FROM " + EntireTrialDetailsTableName + " ORDER BY id;");
        auto trials = GameUtil::ConvertToClass(rows, EntireTrialFields());
        for (size_t i = 0; i < trials.size(); ++i) trials[i].timestamp = TimestampOf(rows[i]);
        return trials;
    } catch (const std::exception& e) {
        QVLOG_Critical(std::string("entireTrialLogs : database error : ") + e.what(), Log::Category::Network);
        return {};
    }
}

// ---- micro-behaviour records

void APICallHandler::AddMicroBebaviourLog(const std::string& content, SendToServerStatus status) {
    // Passing false chooses the event-log database. A failed insert is only logged, so the caller
    // does not learn that the record was lost.
    Execute(false,
            DBCommonManager::ConstructSimpleInsertStatement(MicroBehaviourTableName, {{"content_json", content}},
                                                            {{"is_sent_to_server", StatusValue(status)}}, {}),
            "AddMicroBebaviourLog");
}

std::vector<int> APICallHandler::GetNotYetSentMicroBehaviourLogIdList() {
    // These ids belong to the event-log database. The same number can also be a stage result's id
    // in the game database, so the two kinds of list must not be mixed.
    auto ids = SelectIds(false,
                         "SELECT id FROM " + MicroBehaviourTableName + " WHERE is_sent_to_server = " +
                             std::to_string(StatusValue(SendToServerStatus::NotYetSent)) + ";",
                         "GetNotYetSentMicroBehaviourLogIdList");
    QVLOG_Normal("No of not yet sent micro behaviour log : " + std::to_string(ids.size()), Log::Category::Network);
    return ids;
}

std::vector<std::string> APICallHandler::GetMicroBehaviourContentJSONStrList(const std::vector<int>& idList) {
    if (idList.empty()) {
        QVLOG_Normal("No id is provided for where clause.", Log::Category::Network);
        return {};
    }
    std::vector<std::string> contents;
    try {
        // Only the content is returned, without its id, and in the database's order, so an entry
        // cannot be matched to idList by position. An error part way keeps the contents read so
        // far, whereas GetEntireTrialLogList gives up its whole list.
        for (auto& row : Database(false)->Query("SELECT * FROM " + MicroBehaviourTableName + " WHERE id in " +
                                                IdListText(idList) + ";"))
            contents.push_back(row["content_json"].ToString());
    } catch (const std::exception& e) {
        QVLOG_Critical(std::string("GetMicroBehaviourContentJSONStrList : database error : ") + e.what(),
                       Log::Category::Network);
    }
    return contents;
}

void APICallHandler::UpdateMicroBehaviourLogsStatus(const std::vector<int>& idList, SendToServerStatus updateToStatus) {
    if (idList.empty()) {
        QVLOG_Normal("No logs need to be updated status. Return.", Log::Category::Network);
        return;
    }
    // Touches only the listed ids, so records added since the list was read keep their own status.
    Execute(false,
            "UPDATE " + MicroBehaviourTableName + " SET is_sent_to_server = " +
                std::to_string(StatusValue(updateToStatus)) + " WHERE id in " + IdListText(idList) + ";",
            "UpdateMicroBehaviourLogsStatus");
}

void APICallHandler::ClearSentMicroBehaviourLogs() {
    // Works on status alone, so a batch has to be marked SentToServer before this call removes it.
    Execute(false,
            "DELETE FROM " + MicroBehaviourTableName + " WHERE is_sent_to_server = " +
                std::to_string(StatusValue(SendToServerStatus::SentToServer)) + ";",
            "ClearSentMicroBehaviourLogs");
}

void APICallHandler::ResetInProgressMicroBehaviourLogs() {
    // Without this step, records left at 2 by an interrupted send would stay in the table unsent,
    // since the queue query looks for 0 and the clearing for 1.
    Execute(false,
            "UPDATE " + MicroBehaviourTableName + " SET is_sent_to_server = " +
                std::to_string(StatusValue(SendToServerStatus::NotYetSent)) + " WHERE is_sent_to_server = " +
                std::to_string(StatusValue(SendToServerStatus::InProgress)) + ";",
            "ResetInProgressMicroBehaviourLogs");
}
