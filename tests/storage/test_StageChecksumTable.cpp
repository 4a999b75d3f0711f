/*
 * Checks that inserting, updating and reading a checksum touch only the question asked for. The
 * ids 7 and 70 share their first digit, so a match by prefix would show up.
 */
#include "StorageFixture.h"

#include "storage/StageChecksumTable.h"

using storagetest::StorageTest;

namespace {

TEST_F(StorageTest, QuestionChecksumsAreKeptByQuestionIdAsText) {
    ASSERT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
    EXPECT_TRUE(StageChecksumTable::GetChecksumByQuestionId(7).empty());
    StageChecksumTable::InsertChecksum(7, "it's one");
    StageChecksumTable::InsertChecksum(70, "other");
    auto rows = StageChecksumTable::GetChecksumByQuestionId(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].question_id, "7");
    EXPECT_EQ(rows[0].checksum, "it's one");  // a quote in the value survives the statement
    StageChecksumTable::UpdateChecksumById(7, "two");
    EXPECT_EQ(StageChecksumTable::GetChecksumByQuestionId(7)[0].checksum, "two");
    EXPECT_EQ(StageChecksumTable::GetChecksumByQuestionId(70)[0].checksum, "other");
    // SQLite's typeof reports how the value is stored: the integer 7 passed in must have become
    // text.
    auto typed = DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->Query("SELECT typeof(question_id) AS t FROM stagemap;");
    EXPECT_EQ(typed[0]["t"].ToString(), "text");
}

}  // namespace
