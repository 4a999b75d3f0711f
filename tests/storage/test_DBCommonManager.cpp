/*
 * Prepares the two local databases in a throwaway folder and then inspects what is left on disk
 * and in the error history. A test first arranges the files (a working database at some version, a
 * missing or rewritten script, damaged bytes), then calls PrepareDatabases, then reads versions,
 * schemas and rows. DBCommonManager keeps its connections between its static calls, so a test that
 * prepares twice closes them before it touches the files again. The schema of the packaged
 * coding.db is the yardstick for a finished migration.
 */
#include "StorageFixture.h"

using platform::Files;
using platform::SqliteDatabase;
using storagetest::ErrorLogged;
using storagetest::SchemaOf;
namespace fs = std::filesystem;

namespace {
class DBCommonManagerTest : public storagetest::StorageTest {
protected:
    // Only a path is built here: the base's streaming member already exists at this point, while
    // the folder itself is filled later, in SetUp.
    fs::path scripts = streaming / "LocalDBUpdateSql/coding.db";
    // Read from the packaged file on each call, and read-only, so that the expected schema follows
    // the packaged content without being spelled out in a test.
    std::map<std::string, std::string> PackagedSchema() {
        SqliteDatabase db(streaming / "coding.db", SqliteDatabase::Mode::ReadOnly);
        return SchemaOf(db);
    }
    // Goes through the manager's own open connection, so call it only after PrepareDatabases has
    // returned Ready.
    std::map<std::string, std::string> WorkingSchema() { return SchemaOf(*DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)); }
};
}  // namespace

TEST_F(DBCommonManagerTest, FirstStartCopiesBothDatabasesAtTheirLatestVersionWithoutRunningScripts) {
    Files::Delete(streaming / "LocalDBUpdateSql");  // no script may be needed
    EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
    // With the script folder gone, version 2 has to come from the packaged file, whose version
    // number travels with the copy.
    EXPECT_EQ(VersionOf(persistent / "coding.db"), 2);
    EXPECT_EQ(VersionOf(persistent / "PLLog.db"), 0);
    EXPECT_EQ(WorkingSchema(), PackagedSchema());
    // A version step would have looked for its script, missed it and logged this text, so its
    // absence shows that no step was attempted.
    EXPECT_FALSE(ErrorLogged("Fail to update DB"));
    // The ids of the queued results and micro-behaviour rows are given by the database.
    auto* game = DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB);
    game->Execute("INSERT INTO entire_trial_log (user_id, question_id, status) VALUES (1, 2, 'complete');");
    EXPECT_EQ(game->Query("SELECT id FROM entire_trial_log;")[0]["id"].ToInt64(), 1);
    auto* log = DBCommonManager::GetSqlDB(DBEnum::DBType::PLLog);
    log->Execute("INSERT INTO micro_behaviour (content_json) VALUES ('{}');");
    EXPECT_EQ(log->Query("SELECT id, is_sent_to_server FROM micro_behaviour;")[0]["id"].ToInt64(), 1);
}

TEST_F(DBCommonManagerTest, EveryVersionPathEndsAtTheLatestSchemaOrIsLeftAlone) {
    struct Case {
        std::string schema;
        int version;
        int expected;
    };
    // From 0 two steps are taken (0 to 1, 1 to 2), from 1 only the second, from 2 none. Version 5
    // is above the latest and must be neither lowered nor migrated; it is built from the newest
    // schema, so the schema comparison holds for it as well.
    for (const Case& c : {Case{"coding_v0.sql", 0, 2}, Case{"coding_v1.sql", 1, 2}, Case{"coding.sql", 2, 2},
                          Case{"coding.sql", 5, 5}}) {
        SCOPED_TRACE("from version " + std::to_string(c.version));
        // The connection of the previous round has to go before its file does; otherwise the
        // manager could stay bound to the deleted database.
        DBCommonManager::CloseConnections();
        Files::Delete(persistent / "coding.db");
        MakeGameDB(c.schema, c.version);
        // A row kept across the migration.
        {
            // The inner block closes this connection before PrepareDatabases opens the same file.
            // In SQL a doubled quote stands for one, so the stored value is it's.
            SqliteDatabase db(persistent / "coding.db");
            db.Execute("INSERT INTO stagemap (question_id, checksum) VALUES ('7', 'it''s');");
        }
        EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
        EXPECT_EQ(VersionOf(persistent / "coding.db"), c.expected);
        EXPECT_EQ(WorkingSchema(), PackagedSchema());
        auto rows = DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->Query("SELECT checksum FROM stagemap;");
        // Exactly one row shows that the working data went through the migration: a replacement by
        // the packaged file would have lost it, a repeated copy would have doubled it.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["checksum"].ToString(), "it's");
    }
}

TEST_F(DBCommonManagerTest, AMissingSecondScriptLeavesVersionOneAndTheDatabasesReady) {
    MakeGameDB("coding_v1.sql", 1);
    Files::Delete(scripts / "update_from_1_to_2.sql");
    // A script that is absent does not fail the preparation: the version stops at 1 and the error
    // is logged. A script that breaks while running ends in Failed instead, as the next test
    // shows.
    EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
    EXPECT_EQ(VersionOf(persistent / "coding.db"), 1);
    EXPECT_TRUE(ErrorLogged("Fail to update DB to version 2 . Update script file does not exist : "));
    EXPECT_TRUE(ErrorLogged("Failed to update local DB. DB Type : GameDB"));
}

TEST_F(DBCommonManagerTest, AFailingScriptLeavesNothingOfItselfAndRunsAgainAtTheNextStart) {
    // Starting at 0 puts a good step before the failing one: 0 to 1 must survive, while 1 to 2
    // must vanish as a whole.
    MakeGameDB("coding_v0.sql", 0);
    const std::string good = Files::ReadText(scripts / "update_from_1_to_2.sql").value();
    // Its first statement works, the second does not.
    ASSERT_TRUE(Files::WriteAtomic(scripts / "update_from_1_to_2.sql",
                                   "CREATE TABLE entire_trial_log (id INTEGER PRIMARY KEY);\nINSERT INTO no_such_table VALUES (1);\n"));
    EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Failed);
    EXPECT_TRUE(ErrorLogged("no such table: no_such_table"));
    // Closed so that the checks read the file as the next start would find it, and so that the
    // second PrepareDatabases opens it afresh.
    DBCommonManager::CloseConnections();
    EXPECT_EQ(VersionOf(persistent / "coding.db"), 1);
    {
        SqliteDatabase db(persistent / "coding.db");
        // The script's first statement succeeded in creating this table, so its absence shows that
        // the step is undone as one unit and not just stopped.
        EXPECT_TRUE(db.Query("SELECT name FROM sqlite_master WHERE name = 'entire_trial_log';").empty());
        EXPECT_EQ(db.IntegrityCheck(), "ok");
    }
    // Mended script, next start: from 1 to 2.
    ASSERT_TRUE(Files::WriteAtomic(scripts / "update_from_1_to_2.sql", good));
    EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
    EXPECT_EQ(VersionOf(persistent / "coding.db"), 2);
    EXPECT_EQ(WorkingSchema(), PackagedSchema());
}

TEST_F(DBCommonManagerTest, ScriptsRunOnlyTheirNonBlankLines) {
    MakeGameDB("coding_v1.sql", 1);
    // Two statements among empty, space-only and tab-only lines, one ended by a carriage return
    // and line feed, the other indented and followed by spaces. A blank line handed on as a
    // statement, or a stray end-of-line character, must not fail the step.
    ASSERT_TRUE(Files::WriteAtomic(scripts / "update_from_1_to_2.sql",
                                   "\n   \nCREATE TABLE a (x);\r\n\t\n  CREATE TABLE b (y);  \n\n"));
    EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
    EXPECT_EQ(VersionOf(persistent / "coding.db"), 2);
    // This script creates a and b in place of the real tables, so they are looked up by name and
    // not compared with the packaged schema.
    auto rows = DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->Query(
        "SELECT name FROM sqlite_master WHERE name IN ('a', 'b') ORDER BY name;");
    ASSERT_EQ(rows.size(), 2u);
}

TEST_F(DBCommonManagerTest, ADamagedWorkingCopyIsKeptAsideAndThePackagedOneUsed) {
    const std::string packaged = Files::ReadText(streaming / "coding.db").value();
    struct Case {
        std::string name;
        std::string bytes;
    };
    // The first has no SQLite header at all. The second keeps a valid header and loses the later
    // pages, so a look at the header string alone would not reveal the damage.
    for (const Case& c : {Case{"not a database", std::string(3000, 'x')},
                          Case{"cut short", packaged.substr(0, packaged.size() / 2)}}) {
        SCOPED_TRACE(c.name);
        DBCommonManager::CloseConnections();
        // This also removes the file set aside in the previous round; with it the count of one
        // below would not hold.
        for (const auto& name : Files::List(persistent)) Files::Delete(persistent / name);
        engine::Debug::ClearHistory();
        ASSERT_TRUE(Files::WriteAtomic(persistent / "coding.db", c.bytes));
        // SQLite looks for a rollback journal under this name beside the database, so one left
        // over from the damaged file could be applied to the fresh copy.
        ASSERT_TRUE(Files::WriteAtomic(persistent / "coding.db-journal", "a journal of the damaged file"));
        EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
        EXPECT_TRUE(ErrorLogged("coding.db is damaged"));
        std::vector<std::string> aside;
        // rfind with position 0 is a starts-with test. Names containing "journal" are left out, so
        // that a journal kept under the same prefix is not counted as a second database.
        for (const auto& name : Files::List(persistent))
            if (name.rfind("coding.db.corrupt-", 0) == 0 && name.find("journal") == std::string::npos) aside.push_back(name);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Files::ReadText(persistent / aside[0]), c.bytes);  // kept as it was
        EXPECT_FALSE(Files::Exists(persistent / "coding.db-journal"));  // never paired with the fresh copy
        EXPECT_EQ(VersionOf(persistent / "coding.db"), 2);
        EXPECT_EQ(WorkingSchema(), PackagedSchema());
        EXPECT_EQ(DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->IntegrityCheck(), "ok");
    }
}

TEST_F(DBCommonManagerTest, AMissingPackagedDatabaseFailsThePreparation) {
    Files::Delete(streaming / "coding.db");
    EXPECT_EQ(PrepareDatabases(), DBEnum::DBStatus::Failed);
    EXPECT_TRUE(ErrorLogged("GameDB cannot be initialized. Please check."));
    EXPECT_TRUE(Files::IsFile(persistent / "PLLog.db"));  // prepared before it
    // An empty file must not be left either: SQLite reads one as a valid database of version 0,
    // and the next start could take it for a working copy.
    EXPECT_FALSE(Files::Exists(persistent / "coding.db"));
}

TEST_F(DBCommonManagerTest, StatementBuilders) {
    struct Case {
        std::string got, want;
    };
    // Columns are passed in three maps by value type and come out in that order: text, int, long.
    // Text is quoted with its apostrophes doubled, numbers stand bare, and 9000000000 needs the
    // long map because it exceeds 32 bits. The update takes three maps to set, then three to
    // match. Empty maps drop their clause entirely.
    const std::vector<Case> cases = {
        {DBCommonManager::ConstructSimpleSelectAllStatement("asset_checksum", {}, {}, {}), "SELECT * FROM asset_checksum;"},
        {DBCommonManager::ConstructSimpleSelectAllStatement("asset_checksum", {{"asset_type", "TNCPP"}}, {}, {}),
         "SELECT * FROM asset_checksum WHERE asset_type = 'TNCPP';"},
        {DBCommonManager::ConstructSimpleSelectAllStatement("t", {{"a", "x"}}, {{"b", 2}}, {{"c", 9000000000LL}}),
         "SELECT * FROM t WHERE a = 'x' AND b = 2 AND c = 9000000000;"},
        {DBCommonManager::ConstructSimpleInsertStatement("t", {}, {}, {}), "INSERT INTO t;"},
        {DBCommonManager::ConstructSimpleInsertStatement("t", {{"s", "it's"}}, {{"i", -1}}, {{"l", 5}}),
         "INSERT INTO t (s, i, l) VALUES ('it''s', -1, 5);"},
        {DBCommonManager::ConstructSimpleUpdateStatement("t", {}, {}, {}, {}, {}, {}), "UPDATE t;"},
        {DBCommonManager::ConstructSimpleUpdateStatement("t", {{"s", "v"}}, {{"i", 1}}, {}, {}, {{"id", 3}}, {{"ts", 4}}),
         "UPDATE t SET s = 'v', i = 1 WHERE id = 3 AND ts = 4;"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(DBCommonManagerTest, AnApostropheIsStoredAndReadBackUnchanged) {
    ASSERT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
    auto* db = DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB);
    // A lone apostrophe, a pair that is already doubled, and a fragment that would close the
    // literal and drop the table: each apostrophe has to be doubled on its own, whatever stands
    // beside it.
    const std::string text = "O'Neil's ''quoted'' '); DROP TABLE stagemap; --";
    db->Execute(DBCommonManager::ConstructSimpleInsertStatement("stagemap", {{"question_id", "1"}, {"checksum", text}}, {}, {}));
    // The same text now goes through the WHERE clause, so the row is found only if the insert and
    // the select builder escape it alike.
    auto rows = db->Query(DBCommonManager::ConstructSimpleSelectAllStatement("stagemap", {{"checksum", text}}, {}, {}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["checksum"].ToString(), text);
}
