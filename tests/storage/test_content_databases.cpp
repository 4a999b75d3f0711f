// The schema sources of the packaged databases and the update scripts agree: a database at
// version i, after script i, has exactly the schema of a fresh database at version i + 1.

#include "StorageFixture.h"

using platform::Files;
using platform::SqliteDatabase;
namespace fs = std::filesystem;

namespace {
fs::path Db() { return testsupport::SourceDir() / "content/db"; }

void Build(SqliteDatabase& db, const std::string& schema) { db.ExecuteScript(Files::ReadText(Db() / schema).value()); }

// Line by line, as the game runs its scripts.
void RunScript(SqliteDatabase& db, const std::string& script) {
    const auto lines = Files::ReadLines(Db() / "LocalDBUpdateSql/coding.db" / script).value();
    for (const auto& line : lines)
        if (line.find_first_not_of(" \t") != std::string::npos) db.ExecuteScript(line);
}
}  // namespace

TEST(ContentDatabases, EachScriptTakesAVersionToTheFreshSchemaOfTheNext) {
    const std::vector<std::string> schemas = {"coding_v0.sql", "coding_v1.sql", "coding.sql"};
    const std::vector<std::string> scripts = {"update_from_0_to_1.sql", "update_from_1_to_2.sql"};
    for (size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(scripts[i]);
        testsupport::TempDir dir;
        SqliteDatabase migrated(dir / "migrated.db");
        Build(migrated, schemas[i]);
        RunScript(migrated, scripts[i]);
        SqliteDatabase fresh(dir / "fresh.db");
        Build(fresh, schemas[i + 1]);
        EXPECT_EQ(storagetest::SchemaOf(migrated), storagetest::SchemaOf(fresh));
    }
}

TEST(ContentDatabases, ThePackagedFilesAreBuiltFromTheLatestSchemasAtTheirVersions) {
    testsupport::TempDir dir;
    struct Case {
        std::string packaged, schema;
        int version;
    };
    for (const Case& c : {Case{"coding.db", "coding.sql", 2}, Case{"PLLog.db", "PLLog.sql", 0}}) {
        SCOPED_TRACE(c.packaged);
        SqliteDatabase packaged(storagetest::PackagedDir() / c.packaged, SqliteDatabase::Mode::ReadOnly);
        SqliteDatabase fresh(dir / c.packaged);
        Build(fresh, c.schema);
        EXPECT_EQ(storagetest::SchemaOf(packaged), storagetest::SchemaOf(fresh));
        EXPECT_EQ(packaged.UserVersion(), c.version);
        EXPECT_EQ(packaged.IntegrityCheck(), "ok");
    }
}
