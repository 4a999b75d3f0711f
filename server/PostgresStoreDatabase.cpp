/*
 * Runs store work on a small pool of PostgreSQL connections and runs it again after conflicts or
 * lost connections. Transact borrows a Link, builds a session over it and calls the work; the
 * session rewrites the SQL, binds the values and reuses statements prepared on that link. Because
 * of the retries the work may run more than once, so it must not build on what an earlier run left
 * in memory. The idle links and the count of lent ones are shared between threads under one mutex.
 */
#include "server/PostgresStoreDatabase.h"

#include <pqxx/pqxx>

#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace server {
namespace {

// Whatever number the server's schemas are migrated under, one process at a time.
constexpr std::int64_t kMigrationLock = 0x76656c6d6f7261;

// Statements the store runs again and again: PostgreSQL parses and plans each of them once per
// connection. Schema changes (the migrations) are not preparable and run as they are.
bool Preparable(const std::string& sql) {
    for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
        if (sql.rfind(verb, 0) == 0) return true;
    return false;
}

}  // namespace

// Statement names exist only within one connection, so the map lives and dies with it: a new Link
// starts empty and prepares again.
struct PostgresStoreDatabase::Link {
    explicit Link(const std::string& conninfo) : connection(conninfo) {}
    pqxx::connection connection;
    std::unordered_map<std::string, std::string> prepared;  // numbered SQL -> statement name

    const std::string& Prepared(const std::string& sql) {
        auto found = prepared.find(sql);
        if (found != prepared.end()) return found->second;
        std::string name = "velmora_" + std::to_string(prepared.size() + 1);
        connection.prepare(name, sql);
        return prepared.emplace(sql, std::move(name)).first->second;
    }
};

namespace {

class PostgresSession : public StoreSession {
public:
    PostgresSession(pqxx::transaction_base& tx, PostgresStoreDatabase::Link& link) : tx_(tx), link_(link) {}

    std::vector<StoreRow> Query(const std::string& sql, const std::vector<StoreValue>& params) override {
        pqxx::result result = Run(sql, params);
        std::vector<StoreRow> rows;
        rows.reserve(result.size());
        for (const auto& row : result) {
            StoreRow out;
            for (const auto& field : row) {
                if (field.is_null())
                    out.emplace(field.name(), StoreValue());
                else
                    out.emplace(field.name(), StoreValue(std::string(field.c_str(), field.size())));
            }
            rows.push_back(std::move(out));
        }
        return rows;
    }
    int Execute(const std::string& sql, const std::vector<StoreValue>& params) override {
        return static_cast<int>(Run(sql, params).affected_rows());
    }

private:
    pqxx::result Run(const std::string& sql, const std::vector<StoreValue>& params) {
        // Every value goes as a bound text parameter (null as null); PostgreSQL types it from
        // where it stands in the statement.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const auto& p : params) texts.push_back(p.ToString());
        std::vector<const char*> values;
        values.reserve(params.size());
        // The pointers go into texts, which is filled completely first and lives until the call
        // returns; growing it later could leave them dangling.
        for (std::size_t i = 0; i < params.size(); ++i) values.push_back(params[i].isNull() ? nullptr : texts[i].c_str());
        std::string numbered = PostgresStoreDatabase::NumberedParameters(sql);
        if (Preparable(numbered))
            return tx_.exec_prepared(link_.Prepared(numbered), pqxx::prepare::make_dynamic_params(values));
        return tx_.exec_params(numbered, pqxx::prepare::make_dynamic_params(values));
    }

    pqxx::transaction_base& tx_;
    PostgresStoreDatabase::Link& link_;
};

// A failure that means the connection is gone rather than the statement wrong: the server shut
// down or crashed (class 57P), or the link broke (class 08).
bool ConnectionLost(const pqxx::sql_error& e) {
    // The first characters of the SQLSTATE give its class: 57P01 and 08006 count as lost, 23505
    // does not.
    const std::string& state = e.sqlstate();
    return state.rfind("57P", 0) == 0 || state.rfind("08", 0) == 0;
}

}  // namespace

PostgresStoreDatabase::PostgresStoreDatabase(std::string conninfo, std::size_t connections, std::chrono::milliseconds reconnectFor)
    : conninfo_(std::move(conninfo)), capacity_(std::max<std::size_t>(1, connections)), reconnectFor_(reconnectFor) {
    // Fail now, with the database's reason, when it cannot be reached at all.
    try {
        GiveBack(std::make_unique<Link>(conninfo_));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot connect to the PostgreSQL store: ") + e.what());
    }
}

PostgresStoreDatabase::~PostgresStoreDatabase() = default;

std::string PostgresStoreDatabase::NumberedParameters(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    bool quoted = false;
    for (char c : sql) {
        // A question mark inside single quotes is text: a = ? AND b = '?' AND c = ? becomes a = $1
        // AND b = '?' AND c = $2. A doubled quote flips the state twice and so leaves it
        // unchanged.
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted)
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

std::unique_ptr<PostgresStoreDatabase::Link> PostgresStoreDatabase::Borrow() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty() || lent_ < capacity_; });
    // The place is counted before the connection exists, so that threads connecting at the same
    // time cannot exceed the capacity.
    ++lent_;
    if (idle_.empty()) return nullptr;  // the borrower connects
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return connection;
}

void PostgresStoreDatabase::GiveBack(std::unique_ptr<Link> link) {
    {
        std::lock_guard lock(mutex_);
        if (lent_ > 0) --lent_;
        // A null or closed link is dropped while its place is still freed, so a later borrower can
        // connect in its stead. The test on lent_ covers the constructor, which hands in a link it
        // never borrowed.
        if (link && link->connection.is_open()) idle_.push_back(std::move(link));
    }
    returned_.notify_one();
}

void PostgresStoreDatabase::Transact(const std::function<void(StoreSession&)>& work, Scope scope) {
    const auto deadline = std::chrono::steady_clock::now() + reconnectFor_;
    auto pause = std::chrono::milliseconds(20);
    for (int conflicts = 0;;) {
        std::unique_ptr<Link> link = Borrow();
        // Gives the place back on every way out of the round: return, continue or exception. It
        // refers to link, so it sees one that was replaced or reset, and it is declared after link
        // so that it is destroyed first.
        struct Lease {
            PostgresStoreDatabase& db;
            std::unique_ptr<Link>& link;
            ~Lease() { db.GiveBack(std::move(link)); }
        } lease{*this, link};
        bool lost = false;
        std::string why;
        try {
            if (!link || !link->connection.is_open()) link = std::make_unique<Link>(conninfo_);
            if (scope == Scope::Statements) {
                // Statements take effect one by one here; a later failure does not undo earlier
                // ones.
                pqxx::nontransaction statements(link->connection);
                PostgresSession session(statements, *link);
                work(session);
                return;
            }
            pqxx::work tx(link->connection);
            PostgresSession session(tx, *link);
            work(session);
            tx.commit();
            return;
        } catch (const pqxx::in_doubt_error& e) {
            // The commit may have taken effect, so running the work again could write twice; the
            // caller gets an error instead.
            link.reset();
            throw std::runtime_error(std::string("the PostgreSQL store was lost during a commit: ") + e.what());
        } catch (const pqxx::statement_completion_unknown& e) {
            link.reset();
            throw std::runtime_error(std::string("the PostgreSQL store was lost during a statement: ") + e.what());
        } catch (const pqxx::feature_not_supported& e) {
            // A prepared statement whose result columns another process's migration changed
            // ("cached plan must not change result type"): a new connection prepares it anew.
            link.reset();
            // Eight retries are allowed, counted together with the rollbacks below; the ninth
            // conflict is an error.
            if (++conflicts > 8) throw std::runtime_error(e.what());
            continue;
        } catch (const pqxx::transaction_rollback& e) {
            // Two transactions met (a deadlock or a serialization failure): ours was undone.
            if (++conflicts > 8) throw std::runtime_error(e.what());
            continue;
        } catch (const pqxx::broken_connection& e) {
            lost = true;
            why = e.what();
        } catch (const pqxx::sql_error& e) {
            if (!ConnectionLost(e)) throw std::runtime_error(e.what());
            lost = true;
            why = e.what();
        }
        if (lost) {
            link.reset();
            // The coming pause is included, so the thread does not sleep past the deadline just to
            // give up.
            if (std::chrono::steady_clock::now() + pause > deadline)
                throw std::runtime_error("the PostgreSQL store cannot be reached: " + why);
        }
        std::this_thread::sleep_for(pause);
        // Pauses double up to a ceiling: 20, 40, 80, 160, 320, then 500 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(500));
    }
}

void PostgresStoreDatabase::LockForMigration(StoreSession& session) {
    // The lock is held until the transaction ends, so this must run in the transaction that
    // migrates. It comes before the table is created, since two processes creating it together
    // could collide.
    session.Query("SELECT pg_advisory_xact_lock(?)", {kMigrationLock});
    session.Execute("CREATE TABLE IF NOT EXISTS store_schema(name TEXT PRIMARY KEY, version BIGINT NOT NULL)");
}

int PostgresStoreDatabase::VersionOf(StoreSession& session, const std::string& schema) {
    // to_regclass gives null for a missing table, where a plain SELECT would raise an error and
    // abort the surrounding transaction.
    if (session.Query("SELECT to_regclass('store_schema') AS t").front().at("t").isNull()) return 0;
    auto rows = session.Query("SELECT version FROM store_schema WHERE name = ?", {schema});
    return rows.empty() ? 0 : static_cast<int>(rows.front().at("version").ToInt64());
}

void PostgresStoreDatabase::SetVersion(StoreSession& session, const std::string& schema, int version) {
    session.Execute("INSERT INTO store_schema(name, version) VALUES(?, ?) ON CONFLICT(name) DO UPDATE SET version = excluded.version",
                    {schema, version});
}

}  // namespace server
