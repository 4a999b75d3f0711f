#include "server/AccountStore.h"

#include "platform/Sha256.h"

#include <chrono>

namespace server {
namespace {

constexpr int kSchemaVersion = 1;

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY,
  username TEXT UNIQUE,
  password_hash TEXT,
  display_name TEXT NOT NULL DEFAULT '',
  gender TEXT NOT NULL DEFAULT '',
  is_guest INTEGER NOT NULL,
  preferred_level INTEGER NOT NULL DEFAULT -1,
  preferred_stage INTEGER NOT NULL DEFAULT -1,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(
  digest TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  state INTEGER NOT NULL,
  created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_account ON tokens(account_id, state);
CREATE TABLE IF NOT EXISTS results(
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  question_id INTEGER NOT NULL,
  status TEXT NOT NULL,
  difficulty TEXT NOT NULL DEFAULT '',
  trials_json TEXT NOT NULL,
  stars INTEGER NOT NULL,
  created_at INTEGER,
  received_at INTEGER NOT NULL,
  play_key TEXT NOT NULL,
  UNIQUE(account_id, play_key));
)SQL";

// Token states in the "state" column.
constexpr int kLive = 0;
constexpr int kReplaced = 1;
constexpr int kLoggedOut = 2;

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

AccountStore::Account ToAccount(const platform::SqliteRow& row) {
    AccountStore::Account a;
    a.id = row.at("id").ToInt64();
    a.username = row.at("username").ToString();
    a.displayName = row.at("display_name").ToString();
    a.gender = row.at("gender").ToString();
    a.isGuest = row.at("is_guest").ToInt64() != 0;
    a.preferredLevel = static_cast<int>(row.at("preferred_level").ToInt64());
    a.preferredStage = static_cast<int>(row.at("preferred_stage").ToInt64());
    return a;
}

}  // namespace

AccountStore::AccountStore(const std::filesystem::path& file, Secrets::HashCost cost) : db_(file), cost_(cost) {
    db_.ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    db_.ExecuteScript(kSchema);
    if (db_.UserVersion() < kSchemaVersion) db_.SetUserVersion(kSchemaVersion);
    dummyHash_ = Secrets::HashPassword("no account has this password", cost_).value_or("");
}

std::optional<std::int64_t> AccountStore::AddAccount(const std::string& username, const std::string& password) {
    if (username.empty() || username.size() > 64 || password.empty()) return std::nullopt;
    auto hash = Secrets::HashPassword(password, cost_);
    if (!hash) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!db_.Query("SELECT id FROM accounts WHERE username = ?", {username}).empty()) return std::nullopt;
    db_.Execute("INSERT INTO accounts(username, password_hash, display_name, is_guest, created_at) VALUES(?, ?, ?, 0, ?)",
                {username, *hash, username, NowMillis()});
    return db_.LastInsertRowId();
}

std::int64_t AccountStore::AddGuest() {
    std::lock_guard lock(mutex_);
    db_.Execute("INSERT INTO accounts(is_guest, created_at) VALUES(1, ?)", {NowMillis()});
    std::int64_t id = db_.LastInsertRowId();
    db_.Execute("UPDATE accounts SET display_name = ? WHERE id = ?", {"Guest " + std::to_string(id), id});
    return id;
}

std::optional<AccountStore::Account> AccountStore::CheckPassword(const std::string& username, const std::string& password) {
    std::string hash;
    std::optional<Account> account;
    {
        std::lock_guard lock(mutex_);
        auto rows = db_.Query("SELECT * FROM accounts WHERE username = ? AND is_guest = 0", {username});
        if (!rows.empty()) {
            hash = rows.front().at("password_hash").ToString();
            account = ToAccount(rows.front());
        }
    }
    // Hashing runs outside the lock; a name without account costs the same time.
    if (!account) {
        (void)Secrets::VerifyPassword(dummyHash_, password);
        return std::nullopt;
    }
    if (!Secrets::VerifyPassword(hash, password)) return std::nullopt;
    return account;
}

std::optional<AccountStore::Account> AccountStore::FindAccountLocked(std::int64_t id) {
    auto rows = db_.Query("SELECT * FROM accounts WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return ToAccount(rows.front());
}

std::optional<AccountStore::Account> AccountStore::FindAccount(std::int64_t id) {
    std::lock_guard lock(mutex_);
    return FindAccountLocked(id);
}

void AccountStore::UpdateProfile(std::int64_t id, const std::string& displayName, const std::string& gender) {
    std::lock_guard lock(mutex_);
    db_.Execute("UPDATE accounts SET display_name = ?, gender = ? WHERE id = ?", {displayName, gender, id});
}

std::string AccountStore::IssueToken(std::int64_t accountId) {
    std::string token = Secrets::NewToken();
    std::lock_guard lock(mutex_);
    platform::SqliteTransaction tx(db_);
    db_.Execute("UPDATE tokens SET state = ? WHERE account_id = ? AND state = ?", {kReplaced, accountId, kLive});
    db_.Execute("INSERT INTO tokens(digest, account_id, state, created_at) VALUES(?, ?, ?, ?)",
                {Secrets::TokenDigest(token), accountId, kLive, NowMillis()});
    tx.Commit();
    return token;
}

AccountStore::TokenCheck AccountStore::CheckToken(const std::string& token) {
    TokenCheck check;
    if (token.empty()) return check;
    std::lock_guard lock(mutex_);
    auto rows = db_.Query("SELECT account_id, state FROM tokens WHERE digest = ?", {Secrets::TokenDigest(token)});
    if (rows.empty()) return check;
    check.accountId = rows.front().at("account_id").ToInt64();
    switch (rows.front().at("state").ToInt64()) {
        case kLive: check.outcome = TokenCheck::Outcome::Live; break;
        case kReplaced: check.outcome = TokenCheck::Outcome::Replaced; break;
        default: check.outcome = TokenCheck::Outcome::LoggedOut; break;
    }
    return check;
}

void AccountStore::EndToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    db_.Execute("UPDATE tokens SET state = ? WHERE digest = ? AND state = ?", {kLoggedOut, Secrets::TokenDigest(token), kLive});
}

std::vector<AccountStore::StoredPlay> AccountStore::AddPlays(std::int64_t accountId, const std::vector<Play>& plays) {
    std::vector<StoredPlay> stored;
    std::lock_guard lock(mutex_);
    platform::SqliteTransaction tx(db_);
    for (const auto& p : plays) {
        std::string key = platform::Sha256::Of(std::to_string(p.questionId) + "\n" + p.status + "\n" + p.trialsJson);
        platform::SqliteValue createdAt = p.createdAt ? platform::SqliteValue(*p.createdAt) : platform::SqliteValue();
        int changed = db_.Execute(
            "INSERT OR IGNORE INTO results(account_id, question_id, status, difficulty, trials_json, stars, created_at, "
            "received_at, play_key) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {accountId, p.questionId, p.status, p.difficulty, p.trialsJson, p.stars, createdAt, NowMillis(), key});
        auto rows = db_.Query("SELECT id FROM results WHERE account_id = ? AND play_key = ?", {accountId, key});
        stored.push_back({rows.empty() ? 0 : rows.front().at("id").ToInt64(), changed > 0});
    }
    tx.Commit();
    return stored;
}

bool AccountStore::SetDifficulty(std::int64_t accountId, std::int64_t resultId, const std::string& difficulty) {
    std::lock_guard lock(mutex_);
    return db_.Execute("UPDATE results SET difficulty = ? WHERE id = ? AND account_id = ?", {difficulty, resultId, accountId}) > 0;
}

std::map<int, AccountStore::QuestionProgress> AccountStore::Progress(std::int64_t accountId) {
    std::map<int, QuestionProgress> out;
    std::lock_guard lock(mutex_);
    auto rows = db_.Query(
        "SELECT question_id, MAX(stars) AS best, MAX(status = 'complete') AS completed FROM results WHERE account_id = ? "
        "GROUP BY question_id",
        {accountId});
    for (const auto& row : rows)
        out[static_cast<int>(row.at("question_id").ToInt64())] = {static_cast<int>(row.at("best").ToInt64()),
                                                                   row.at("completed").ToInt64() != 0};
    return out;
}

std::int64_t AccountStore::CountPlays(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    auto rows = db_.Query("SELECT COUNT(*) AS n FROM results WHERE account_id = ?", {accountId});
    return rows.empty() ? 0 : rows.front().at("n").ToInt64();
}

}  // namespace server
