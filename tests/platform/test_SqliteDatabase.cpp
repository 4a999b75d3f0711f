/*
 * Checks the SQLite wrapper against real database files: values bound and read back, errors turned
 * into exceptions, transactions and scripts. Execute runs one statement with its bound values,
 * Query returns rows keyed by column name, and ExecuteScript takes several statements. Writes made
 * under a SqliteTransaction last only if Commit is called before it goes out of scope.
 */
#include "platform/SqliteDatabase.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::SqliteDatabase;
using platform::SqliteException;
using platform::SqliteTransaction;
using platform::SqliteValue;

namespace {
// Gives each test a fresh folder and database path. The folder must be declared before the path,
// which is initialized from it.
class SqliteDatabaseTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-sqlite"};
    std::filesystem::path file = dir / "test.db";
};
}  // namespace

TEST_F(SqliteDatabaseTest, RowsMapColumnNamesToValuesWithNullsDistinct) {
    SqliteDatabase db(file);
    db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, score REAL, note TEXT);");
    // The apostrophe needs no escaping, as the text is bound and not pasted into the statement.
    db.Execute("INSERT INTO t (name, score, note) VALUES (?, ?, ?);", {"it's", 2.5, nullptr});
    EXPECT_EQ(db.LastInsertRowId(), 1);
    db.Execute("INSERT INTO t (name, score, note) VALUES (?, ?, ?);", {"", 0, ""});

    auto rows = db.Query("SELECT * FROM t WHERE id >= ? ORDER BY id;", {int64_t{1}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"].type(), SqliteValue::Type::Integer);
    EXPECT_EQ(rows[0]["name"].ToString(), "it's");
    EXPECT_DOUBLE_EQ(rows[0]["score"].ToDouble(), 2.5);
    EXPECT_TRUE(rows[0]["note"].isNull());
    EXPECT_FALSE(rows[1]["note"].isNull());  // an empty text is not a null
    EXPECT_EQ(rows[1]["note"].ToString(), "");
    // An integer column can also be read as text; this is the id that SQLite gave to the second
    // row.
    EXPECT_EQ(rows[1]["id"].ToString(), "2");
}

TEST_F(SqliteDatabaseTest, BoundTextIsNeverReadAsSql) {
    SqliteDatabase db(file);
    db.Execute("CREATE TABLE t (v TEXT);");
    // Pasted into the statement, this text would end the literal and drop the table. The query
    // below works only if the table is still there.
    const std::string hostile = "x'); DROP TABLE t; --";
    db.Execute("INSERT INTO t (v) VALUES (?);", {hostile});
    auto rows = db.Query("SELECT v FROM t;");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["v"].ToString(), hostile);
}

TEST_F(SqliteDatabaseTest, ErrorsCarrySqlitesMessage) {
    SqliteDatabase db(file);
    try {
        db.Execute("SELECT * FROM missing_table;");
        // Without this, a call that throws nothing would let the test pass.
        FAIL() << "no exception";
    } catch (const SqliteException& e) {
        EXPECT_NE(std::string(e.what()).find("no such table: missing_table"), std::string::npos) << e.what();
        EXPECT_FALSE(e.isCorruption());
    }
    EXPECT_THROW(db.Execute("SELECT ?;", {}), SqliteException);                       // missing value
    EXPECT_THROW(db.Execute("SELECT 1; DROP TABLE x;"), SqliteException);              // two statements
    // ReadWrite does not create a missing file, whereas the default mode used by the other tests
    // does.
    EXPECT_THROW(SqliteDatabase(dir / "none.db", SqliteDatabase::Mode::ReadWrite), SqliteException);
}

TEST_F(SqliteDatabaseTest, ANonDatabaseFileIsReportedAsCorruption) {
    {
        // The scope closes the stream, so the bytes are on disk before the database is opened.
        std::ofstream out(file, std::ios::binary);
        out << std::string(4096, 'x');
    }
    // Opening succeeds even here, since SQLite does not read the header until it is needed; the
    // error appears with the first real access.
    SqliteDatabase db(file);
    try {
        db.UserVersion();
        FAIL() << "no exception";
    } catch (const SqliteException& e) {
        EXPECT_TRUE(e.isCorruption()) << e.what();
    }
}

TEST_F(SqliteDatabaseTest, TransactionsCommitOrRollBack) {
    SqliteDatabase db(file);
    db.Execute("CREATE TABLE t (v INTEGER);");
    {
        // Leaving the scope without Commit rolls back. The user version is stored in the database
        // header, so it is undone together with the row.
        SqliteTransaction tx(db);
        db.Execute("INSERT INTO t VALUES (1);");
        db.SetUserVersion(7);
    }  // not committed
    EXPECT_TRUE(db.Query("SELECT * FROM t;").empty());
    EXPECT_EQ(db.UserVersion(), 0);
    {
        SqliteTransaction tx(db);
        db.Execute("INSERT INTO t VALUES (2);");
        db.SetUserVersion(3);
        tx.Commit();
    }
    // Commit ends the transaction at once, and the object's later destruction must not undo it.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.Query("SELECT * FROM t;").size(), 1u);
    // A second connection sees the version, so the commit reached the file and not just the state
    // of the first connection.
    SqliteDatabase again(file);
    EXPECT_EQ(again.UserVersion(), 3);
    EXPECT_EQ(again.IntegrityCheck(), "ok");
}

TEST_F(SqliteDatabaseTest, ScriptsRunEveryStatement) {
    SqliteDatabase db(file);
    db.ExecuteScript("CREATE TABLE a (x); CREATE TABLE b (y);\nINSERT INTO a VALUES (1);");
    // The schema table has one row for each of the two tables; the INSERT adds none to it.
    EXPECT_EQ(db.Query("SELECT count(*) AS n FROM sqlite_master;")[0]["n"].ToInt64(), 2);
    // An error inside a script is thrown just as it is for a single statement.
    EXPECT_THROW(db.ExecuteScript("INSERT INTO nowhere VALUES (1);"), SqliteException);
}
