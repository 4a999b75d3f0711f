// The store under the server, over both databases: the schema's versions, logins and plays from
// two processes at once, and (PostgreSQL) a database that restarts under a running server.
#include "ServerFixture.h"

#include "server/AccountStore.h"
#include "server/PostgresStoreDatabase.h"
#include "server/StoreDatabase.h"

#include <thread>

namespace {

// Gives each test an empty store of its own and keeps only its address. The tests open it
// themselves, more than once where they need to act as several server processes.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == StoreKind::Sqlite) {
            address_ = "sqlite:" + (dir_ / "server.db").string();
            return;
        }
        auto& cluster = testsupport::PostgresCluster::Shared();
        // The skip returns from SetUp, and GoogleTest then does not run the test body, so no test
        // sees an empty address_.
        if (!cluster.available()) GTEST_SKIP() << "PostgreSQL store not tested: " << cluster.whyUnavailable();
        address_ = cluster.NewDatabase();
    }
    // The query must return a row with a column named n, as in "SELECT COUNT(*) AS n"; at() throws
    // otherwise.
    static std::int64_t Count(server::StoreDatabase& db, const std::string& sql, const std::vector<server::StoreValue>& params = {}) {
        return db.Run([&](server::StoreSession& s) { return s.Query(sql, params).at(0).at("n").ToInt64(); });
    }

    testsupport::TempDir dir_;
    std::string address_;
};
VELMORA_OVER_BOTH_STORES(StoreTest);

TEST_P(StoreTest, AnOlderSchemaIsMigratedInPlaceAndANewerOneIsRefused) {
    std::shared_ptr<server::StoreDatabase> db = server::OpenStore(address_);
    const auto& schema = server::AccountStore::Schema();
    // Stops at version 1, which leaves the tables as an early server made them.
    db->Migrate(schema, 1);
    ASSERT_EQ(db->SchemaVersion(schema), 1);
    // Rows of the first version: an account with a live token.
    db->Run([](server::StoreSession& s) {
        // Written as plain SQL because opening an AccountStore would bring the tables to the
        // newest version first. Only columns of version 1 may be named here.
        s.Execute("INSERT INTO accounts(id, username, display_name, is_guest, created_at) VALUES(?, ?, ?, 0, ?)", {7, "old", "Old One", 1});
        s.Execute("INSERT INTO tokens(digest, account_id, state, created_at) VALUES(?, ?, 0, ?)", {"d1", 7, 1});
    });

    server::AccountStore store(db, server::Secrets::HashCost::Minimum());
    // The constructor did the migration: nothing else has called Migrate since version 1 was
    // checked.
    EXPECT_EQ(db->SchemaVersion(schema), schema.newest());
    ASSERT_TRUE(store.FindAccount(7));
    EXPECT_EQ(store.FindAccount(7)->displayName, "Old One");
    EXPECT_FALSE(store.FindAccount(7)->noAccess) << "an older account keeps its access";
    std::string token = store.IssueToken(7);
    EXPECT_EQ(store.CheckToken(token).outcome, server::AccountStore::TokenCheck::Outcome::Live);
    // The row "d1" was live before the migration, so 1 and not 2 shows that issuing a token ended
    // the older one.
    EXPECT_EQ(Count(*db, "SELECT COUNT(*) AS n FROM tokens WHERE account_id = ? AND state = 0", {7}), 1);
    // The new version's rule holds in the database itself: a second live token is refused.
    EXPECT_THROW(db->Run([](server::StoreSession& s) {
        // Goes around AccountStore on purpose, so the refusal has to come from the tables
        // themselves. Account 7 already has the live token issued above.
        s.Execute("INSERT INTO tokens(digest, account_id, state, created_at) VALUES(?, ?, 0, ?)", {"d2", 7, 2});
    }),
                 std::runtime_error);
    // Opening again changes nothing; a server older than the tables stops.
    server::AccountStore again(db, server::Secrets::HashCost::Minimum());
    EXPECT_EQ(again.CountPlays(7), 0);
    server::StoreSchema older = schema;
    // A schema without its last version stands for a server built before the tables were last
    // changed.
    older.versions.pop_back();
    EXPECT_THROW(db->Migrate(older), std::runtime_error);
}

TEST_P(StoreTest, AStatementRunBeforeAnotherProcessMigratesReadsTheNewColumnsAfterIt) {
    // One connection, so the second read runs on the connection that ran the first.
    std::shared_ptr<server::StoreDatabase> running = server::OpenStore(address_, 1);
    const auto& schema = server::AccountStore::Schema();
    running->Migrate(schema, 1);
    // The text of the query is the same at both calls. A statement kept prepared on the connection
    // would still expect the old columns, and PostgreSQL refuses to run such a one once its result
    // columns have changed.
    auto read = [&] {
        return running->Run([](server::StoreSession& s) { return s.Query("SELECT * FROM accounts WHERE id = ?", {7}); },
                            server::StoreDatabase::Scope::Statements);
    };
    running->Run([](server::StoreSession& s) {
        s.Execute("INSERT INTO accounts(id, username, display_name, is_guest, created_at) VALUES(?, ?, ?, 0, ?)", {7, "old", "Old One", 1});
    });
    // Proves that the first read really saw the old table, so the check after the migration means
    // something.
    ASSERT_EQ(read().at(0).count("last_login_at"), 0u);

    // Opens a connection of its own, so the running one is not told of the change.
    server::OpenStore(address_)->Migrate(schema);  // a newer server starting beside it

    auto after = read();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].count("last_login_at"), 1u);
    EXPECT_EQ(after[0].at("display_name").ToString(), "Old One");
}

TEST_P(StoreTest, TwoProcessesLoggingInAndStoringTheSamePlayAtOnce) {
    // Two server processes: each with its own connection to the same store.
    server::AccountStore a(server::OpenStore(address_), server::Secrets::HashCost::Minimum());
    server::AccountStore b(server::OpenStore(address_), server::Secrets::HashCost::Minimum());
    auto id = a.AddAccount("kim", "pw");
    ASSERT_TRUE(id);
    // The name was taken through the other store, so the check must be made in the shared database
    // and not in one process's memory.
    EXPECT_FALSE(b.AddAccount("kim", "other"));

    server::AccountStore::Play play;
    play.questionId = 1001;
    play.status = "complete";
    play.trialsJson = R"({"trialsList":[{"starCollected":2}]})";
    play.stars = 2;
    // Sized before the threads start: each thread writes just its own slot, so no lock is needed
    // and no element moves.
    std::vector<std::string> tokens(8);
    std::vector<std::int64_t> resultIds(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // Odd threads use a and even ones b, four each, so the calls compete both within a
            // store and between the two.
            auto& store = i % 2 ? a : b;
            tokens[static_cast<std::size_t>(i)] = store.IssueToken(*id);
            resultIds[static_cast<std::size_t>(i)] = store.AddPlays(*id, {play}).at(0).id;
        });
    for (auto& t : threads) t.join();

    int live = 0;
    // Each outcome adds 0 or 1. Eight tokens were issued for one account, and a must judge those
    // from b as well; just one may be left live.
    for (const auto& t : tokens) live += a.CheckToken(t).outcome == server::AccountStore::TokenCheck::Outcome::Live;
    EXPECT_EQ(live, 1);
    EXPECT_EQ(a.CountPlays(*id), 1);
    // Seven of the eight calls found the play already stored and must return the id of that row.
    for (auto r : resultIds) EXPECT_EQ(r, resultIds[0]);
}

TEST(StoreAddress, NamesOneOfTheTwoStoresAndMarksValuesForPostgres) {
    // An unknown kind of store, a kind without a path and a path without a kind are each refused.
    EXPECT_THROW(server::OpenStore("mysql:db"), std::runtime_error);
    EXPECT_THROW(server::OpenStore("sqlite:"), std::runtime_error);
    EXPECT_THROW(server::OpenStore("server.db"), std::runtime_error);
    struct Case {
        const char* sql;
        const char* numbered;
    };
    // A question mark inside quotes is text and takes no number. In 'it''s ?' the doubled quote
    // does not end the string, so the mark in it stays and the one after y becomes $1.
    for (const Case& c : {Case{"SELECT ? , ?", "SELECT $1 , $2"}, Case{"a = '?' AND b = ?", "a = '?' AND b = $1"},
                          Case{"x = 'it''s ?' OR y = ?", "x = 'it''s ?' OR y = $1"}, Case{"SELECT 1", "SELECT 1"}})
        EXPECT_EQ(server::PostgresStoreDatabase::NumberedParameters(c.sql), c.numbered) << c.sql;
}

TEST(PostgresStore, ATransactionWaitsOutADatabaseRestart) {
    auto& cluster = testsupport::PostgresCluster::Shared();
    if (!cluster.available()) GTEST_SKIP() << "PostgreSQL store not tested: " << cluster.whyUnavailable();
    server::AccountStore store(server::OpenStore(cluster.NewDatabase()), server::Secrets::HashCost::Minimum());
    std::int64_t before = store.AddGuest();
    ASSERT_TRUE(cluster.Stop(/*immediate=*/true));
    // Started from another thread because the AddGuest below keeps this one waiting until the
    // database is back.
    std::thread restart([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cluster.Start();
    });
    std::int64_t during = store.AddGuest();  // on a new connection once the database is back
    restart.join();
    EXPECT_GT(during, before);
    // The guest added before the stop was committed, so it must survive even an immediate
    // shutdown.
    EXPECT_TRUE(store.FindAccount(before));
    EXPECT_EQ(store.FindAccount(during)->displayName, "Guest " + std::to_string(during));
}

}  // namespace
