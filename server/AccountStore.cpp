/*
 * Keeps accounts, login tokens and play results in a SQL store, each operation going through
 * StoreDatabase::Run. The constructor brings the tables up to date before anything else can use
 * them. A token is stored as a digest, and an account has at most one live token: a new login
 * marks the older one replaced, so CheckToken can tell a replaced login from an ended one. Results
 * are unique per account and play key, which lets a client send the same play again without a
 * second row.
 */
#include "server/AccountStore.h"

#include "platform/Sha256.h"

#include <chrono>

namespace server {
namespace {

using Type = StoreColumn::Type;

// Token states in the "state" column.
constexpr int kLive = 0;
// These numbers are stored in rows, and the tokens_one_live index in Schema spells the live state
// as a literal 0, so changing one of them here alone would no longer fit the stored data.
constexpr int kReplaced = 1;
constexpr int kLoggedOut = 2;

// Wall-clock time, which can step back when the clock is adjusted, so these stamps are no proof of
// the order of events.
std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Needs a complete account row, as from SELECT *, because it reads the columns by name. The
// password hash is deliberately not part of the result.
AccountStore::Account ToAccount(const StoreRow& row) {
    AccountStore::Account a;
    a.id = row.at("id").ToInt64();
    a.username = row.at("username").ToString();
    a.displayName = row.at("display_name").ToString();
    a.gender = row.at("gender").ToString();
    a.isGuest = row.at("is_guest").ToInt64() != 0;
    a.preferredLevel = static_cast<int>(row.at("preferred_level").ToInt64());
    a.preferredStage = static_cast<int>(row.at("preferred_stage").ToInt64());
    a.noAccess = row.at("no_access").ToInt64() != 0;
    return a;
}

// What makes two plays the same play (a queued copy sent again).
std::string PlayKey(const AccountStore::Play& p) {
    // The line breaks keep the parts apart: question 1 with status "2x" and question 12 with
    // status "x" would otherwise run together. Difficulty, stars and creation time are left out,
    // so a copy that differs in these alone is the same play. A change to this formula would make
    // plays sent again look new beside the stored keys.
    return platform::Sha256::Of(std::to_string(p.questionId) + "\n" + p.status + "\n" + p.trialsJson);
}

std::optional<AccountStore::Account> FindIn(StoreSession& s, std::int64_t id) {
    auto rows = s.Query("SELECT * FROM accounts WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return ToAccount(rows.front());
}

}  // namespace

const StoreSchema& AccountStore::Schema() {
    // Steps build on one another: the second and third add columns to the table the first creates,
    // so their order matters. A column added to a table that already has rows needs a default, as
    // no_access has, or must allow null, as last_login_at does. The username allows null too,
    // because guests have none, and nulls do not collide under UNIQUE.
    static const StoreSchema schema{
        "accounts",
        {
            // 1: accounts, tokens and results.
            {StoreStep::Table(
                 "accounts",
                 {{"id", Type::Key, ""},
               {"username", Type::Text, "UNIQUE"},
               {"password_hash", Type::Text, ""},
               {"display_name", Type::Text, "NOT NULL DEFAULT ''"},
               {"gender", Type::Text, "NOT NULL DEFAULT ''"},
               {"is_guest", Type::Integer, "NOT NULL"},
               {"preferred_level", Type::Integer, "NOT NULL DEFAULT -1"},
               {"preferred_stage", Type::Integer, "NOT NULL DEFAULT -1"},
               {"created_at", Type::Integer, "NOT NULL"}}),
             StoreStep::Table(
                 "tokens",
              {{"digest", Type::Text, "PRIMARY KEY"},
               {"account_id", Type::Integer, "NOT NULL REFERENCES accounts(id)"},
               {"state", Type::Integer, "NOT NULL"},
               {"created_at", Type::Integer, "NOT NULL"}}),
             StoreStep::Index("tokens_by_account", "tokens", "account_id, state"),
             StoreStep::Table(
                 "results",
              {{"id", Type::Key, ""},
               {"account_id", Type::Integer, "NOT NULL REFERENCES accounts(id)"},
               {"question_id", Type::Integer, "NOT NULL"},
               {"status", Type::Text, "NOT NULL"},
               {"difficulty", Type::Text, "NOT NULL DEFAULT ''"},
               {"trials_json", Type::Text, "NOT NULL"},
               {"stars", Type::Integer, "NOT NULL"},
               {"created_at", Type::Integer, ""},
               {"received_at", Type::Integer, "NOT NULL"},
               {"play_key", Type::Text, "NOT NULL"}},
                 "UNIQUE(account_id, play_key)")},
            // 2: logins of one account take its row in turn (several processes may log it in at
            // once), and the store itself refuses a second live token.
            {StoreStep::Column("accounts", {"last_login_at", Type::Integer, ""}),
             StoreStep::Index("tokens_one_live", "tokens", "account_id", true, "state = 0")},
            // 3: an account its school has not let into the game: its login is refused.
            {StoreStep::Column("accounts", {"no_access", Type::Integer, "NOT NULL DEFAULT 0"})},
        }};
    return schema;
}

AccountStore::AccountStore(std::shared_ptr<StoreDatabase> db, Secrets::HashCost cost) : db_(std::move(db)), cost_(cost) {
    // The parameter was moved from, so db_ is used here, and it must not be null.
    db_->Migrate(Schema());
}

const std::string& AccountStore::DummyHash() {
    // Made once, on first use, even when several threads ask together. It uses the same cost as
    // real passwords, so checking against it takes as long as checking a real hash.
    std::call_once(dummyHashMade_, [this] {
        dummyHash_ = Secrets::HashPassword("no account has this password", cost_).value_or("");
    });
    return dummyHash_;
}

AccountStore::AccountStore(const std::filesystem::path& sqliteFile, Secrets::HashCost cost)
    : AccountStore(OpenStore("sqlite:" + sqliteFile.string()), cost) {}

std::optional<std::int64_t> AccountStore::AddAccount(const std::string& username, const std::string& password) {
    // The length is counted in bytes, so a name with accented or non-Latin letters reaches the
    // limit of 64 with fewer characters.
    if (username.empty() || username.size() > 64 || password.empty()) return std::nullopt;
    // Hashing is slow on purpose and is done before the store is entered, so that it holds up no
    // other writer.
    auto hash = Secrets::HashPassword(password, cost_);
    if (!hash) return std::nullopt;
    return db_->Run([&](StoreSession& s) -> std::optional<std::int64_t> {
        // The database decides whether the name is free. Of two simultaneous requests for one
        // name, one inserts and gets an id back, and the other gets no row; a separate lookup
        // first would leave a gap between them.
        auto rows = s.Query(
            "INSERT INTO accounts(username, password_hash, display_name, is_guest, created_at) VALUES(?, ?, ?, 0, ?) "
            "ON CONFLICT(username) DO NOTHING RETURNING id",
            {username, *hash, username, NowMillis()});
        if (rows.empty()) return std::nullopt;  // the name is taken
        return rows.front().at("id").ToInt64();
    });
}

std::int64_t AccountStore::AddGuest() {
    return db_->Run([&](StoreSession& s) {
        std::int64_t id = s.Query("INSERT INTO accounts(is_guest, created_at) VALUES(1, ?) RETURNING id", {NowMillis()})
                              .front()
                              .at("id")
                              .ToInt64();
        // The name contains the id, which exists only after the insert, so it takes a second
        // statement: id 42 becomes "Guest 42". Run's default scope keeps both together.
        s.Execute("UPDATE accounts SET display_name = ? WHERE id = ?", {"Guest " + std::to_string(id), id});
        return id;
    });
}

std::optional<AccountStore::Account> AccountStore::CheckPassword(const std::string& username, const std::string& password) {
    // Fetched before the lookup, so the one-time work of making it does not fall on unknown names
    // alone, where it would show in the timing.
    const std::string& dummyHash = DummyHash();
    std::string hash;
    auto account = db_->Run([&](StoreSession& s) -> std::optional<Account> {
        auto rows = s.Query("SELECT * FROM accounts WHERE username = ? AND is_guest = 0", {username});
        if (rows.empty()) return std::nullopt;
        // Carried out through the captured variable, since ToAccount leaves the hash out.
        hash = rows.front().at("password_hash").ToString();
        return ToAccount(rows.front());
    });
    // Hashing runs outside the transaction; a name without account costs the same time.
    if (!account) {
        (void)Secrets::VerifyPassword(dummyHash, password);
        return std::nullopt;
    }
    if (!Secrets::VerifyPassword(hash, password)) return std::nullopt;
    // An account marked noAccess still gets this far with the right password; the flag is in the
    // result for the caller to act on.
    return account;
}

std::optional<AccountStore::Account> AccountStore::FindAccount(std::int64_t id) {
    // A single read, so it asks for no transaction of its own.
    return db_->Run([&](StoreSession& s) { return FindIn(s, id); }, StoreDatabase::Scope::Statements);
}

std::optional<AccountStore::Account> AccountStore::FindByUsername(const std::string& username) {
    return db_->Run(
        [&](StoreSession& s) -> std::optional<Account> {
            // Guests are excluded here as in CheckPassword.
            auto rows = s.Query("SELECT * FROM accounts WHERE username = ? AND is_guest = 0", {username});
            if (rows.empty()) return std::nullopt;
            return ToAccount(rows.front());
        },
        StoreDatabase::Scope::Statements);
}

void AccountStore::UpdateProfile(std::int64_t id, const std::string& displayName, const std::string& gender) {
    db_->Run([&](StoreSession& s) {
        // An id that matches no account changes nothing and is not reported.
        s.Execute("UPDATE accounts SET display_name = ?, gender = ? WHERE id = ?", {displayName, gender, id});
    });
}

void AccountStore::SetNoAccess(std::int64_t id, bool noAccess) {
    db_->Run([&](StoreSession& s) {
        s.Execute("UPDATE accounts SET no_access = ? WHERE id = ?", {static_cast<std::int64_t>(noAccess ? 1 : 0), id});
    });
}

std::string AccountStore::IssueToken(std::int64_t accountId) {
    // The plain token exists only in this function and in its return value; the table gets the
    // digest, so a lost token cannot be read back from the store.
    std::string token = Secrets::NewToken();
    db_->Run([&](StoreSession& s) {
        // Writing the account's row first makes a concurrent login of the same account wait
        // here until this one is committed, so it then replaces this token.
        s.Execute("UPDATE accounts SET last_login_at = ? WHERE id = ?", {NowMillis(), accountId});
        // Must come before the insert: the tokens_one_live index refuses a second row with state 0
        // for the account. On a second login the first token goes from 0 to 1, and the new one
        // enters with 0.
        s.Execute("UPDATE tokens SET state = ? WHERE account_id = ? AND state = ?", {kReplaced, accountId, kLive});
        s.Execute("INSERT INTO tokens(digest, account_id, state, created_at) VALUES(?, ?, ?, ?)",
                  {Secrets::TokenDigest(token), accountId, kLive, NowMillis()});
    });
    return token;
}

AccountStore::TokenCheck AccountStore::CheckToken(const std::string& token) {
    TokenCheck check;
    // An empty or unknown token gives the default TokenCheck.
    if (token.empty()) return check;
    auto rows = db_->Run(
        [&](StoreSession& s) { return s.Query("SELECT account_id, state FROM tokens WHERE digest = ?", {Secrets::TokenDigest(token)}); },
        StoreDatabase::Scope::Statements);
    if (rows.empty()) return check;
    // Filled in for replaced and logged-out tokens too, so a caller must look at the outcome
    // before relying on the account id.
    check.accountId = rows.front().at("account_id").ToInt64();
    switch (rows.front().at("state").ToInt64()) {
        case kLive: check.outcome = TokenCheck::Outcome::Live; break;
        case kReplaced: check.outcome = TokenCheck::Outcome::Replaced; break;
        default: check.outcome = TokenCheck::Outcome::LoggedOut; break;
    }
    return check;
}

void AccountStore::EndToken(const std::string& token) {
    db_->Run([&](StoreSession& s) {
        // The condition on the live state leaves a replaced token as it is, so CheckToken goes on
        // reporting it as replaced. Ending a token twice has no further effect.
        s.Execute("UPDATE tokens SET state = ? WHERE digest = ? AND state = ?", {kLoggedOut, Secrets::TokenDigest(token), kLive});
    });
}

std::vector<AccountStore::StoredPlay> AccountStore::AddPlays(std::int64_t accountId, const std::vector<Play>& plays) {
    // One play is one row, and storing it again changes nothing: it needs no transaction.
    auto scope = plays.size() > 1 ? StoreDatabase::Scope::Transaction : StoreDatabase::Scope::Statements;
    return db_->Run(
        [&](StoreSession& s) {
            // Gets one entry per play in the order given, so a caller can match them by index.
            std::vector<StoredPlay> stored;
            for (const auto& p : plays) {
                std::string key = PlayKey(p);
                // A play without its own time is stored with a null created_at; received_at is
                // this server's clock in either case.
                StoreValue createdAt = p.createdAt ? StoreValue(*p.createdAt) : StoreValue();
                // A copy stored by another process at the same moment makes this one wait for
                // it, then do nothing; the stored copy's id is then read.
                auto added = s.Query(
                    "INSERT INTO results(account_id, question_id, status, difficulty, trials_json, stars, created_at, received_at, "
                    "play_key) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(account_id, play_key) DO NOTHING RETURNING id",
                    {accountId, p.questionId, p.status, p.difficulty, p.trialsJson, p.stars, createdAt, NowMillis(), key});
                // RETURNING gives a row only when the insert took place, which tells a new play
                // from a known one. If a list holds the same play twice and the first is stored
                // with id 17, the entries are 17 with true and 17 with false.
                if (!added.empty()) {
                    stored.push_back({added.front().at("id").ToInt64(), true});
                    continue;
                }
                auto rows = s.Query("SELECT id FROM results WHERE account_id = ? AND play_key = ?", {accountId, key});
                // The flag false marks a play that was already stored. An id of 0 means that the
                // row was not found on the second look.
                stored.push_back({rows.empty() ? 0 : rows.front().at("id").ToInt64(), false});
            }
            return stored;
        },
        scope);
}

AccountStore::TokenPlay AccountStore::AddPlayWithToken(const std::string& token, const Play& play) {
    TokenPlay out;
    if (token.empty()) return out;
    // The usual case, a live token and a new play, is one statement and one round trip.
    auto added = db_->Run(
        [&](StoreSession& s) {
            // The account comes from the token's own row, so checking the token and storing the
            // play are one step: a token that is not live selects no row, and nothing is inserted.
            return s.Query(
                "INSERT INTO results(account_id, question_id, status, difficulty, trials_json, stars, created_at, received_at, play_key) "
                "SELECT account_id, ?, ?, ?, ?, ?, ?, ?, ? FROM tokens WHERE digest = ? AND state = ? "
                "ON CONFLICT(account_id, play_key) DO NOTHING RETURNING id, account_id",
                {play.questionId, play.status, play.difficulty, play.trialsJson, play.stars,
                 play.createdAt ? StoreValue(*play.createdAt) : StoreValue(), NowMillis(), PlayKey(play), Secrets::TokenDigest(token),
                 kLive});
        },
        StoreDatabase::Scope::Statements);
    if (!added.empty()) {
        out.check = {TokenCheck::Outcome::Live, added.front().at("account_id").ToInt64()};
        out.stored = StoredPlay{added.front().at("id").ToInt64(), true};
        return out;
    }
    // Nothing stored: a token that is not live, or a play stored before.
    out.check = CheckToken(token);
    // One play in gives one entry out, so front() is valid. For a known play AddPlays returns the
    // stored id with false. When the token is not live, stored stays empty and check says why.
    if (out.check.outcome == TokenCheck::Outcome::Live) out.stored = AddPlays(out.check.accountId, {play}).front();
    return out;
}

bool AccountStore::SetDifficulty(std::int64_t accountId, std::int64_t resultId, const std::string& difficulty) {
    return db_->Run([&](StoreSession& s) {
        // The account is part of the condition, so a result belonging to another account is not
        // changed and the answer is false. Difficulty is not in the play key, so a later copy of
        // the play is still recognised.
        return s.Execute("UPDATE results SET difficulty = ? WHERE id = ? AND account_id = ?", {difficulty, resultId, accountId}) > 0;
    });
}

std::map<int, AccountStore::QuestionProgress> AccountStore::Progress(std::int64_t accountId) {
    auto rows = db_->Run([&](StoreSession& s) {
        // Stars and completion are gathered separately and may come from different plays: one
        // completed with 1 star and one not completed with 3 give 3 stars and completed. A
        // question without plays has no entry in the map.
        return s.Query(
            "SELECT question_id, MAX(stars) AS best, MAX(CASE WHEN status = 'complete' THEN 1 ELSE 0 END) AS completed "
            "FROM results WHERE account_id = ? GROUP BY question_id",
            {accountId});
    }, StoreDatabase::Scope::Statements);
    std::map<int, QuestionProgress> out;
    for (const auto& row : rows)
        out[static_cast<int>(row.at("question_id").ToInt64())] = {static_cast<int>(row.at("best").ToInt64()),
                                                                   row.at("completed").ToInt64() != 0};
    return out;
}

std::int64_t AccountStore::CountPlays(std::int64_t accountId) {
    // Counts stored rows, so a play sent several times counts once.
    auto rows = db_->Run([&](StoreSession& s) { return s.Query("SELECT COUNT(*) AS n FROM results WHERE account_id = ?", {accountId}); },
                         StoreDatabase::Scope::Statements);
    return rows.empty() ? 0 : rows.front().at("n").ToInt64();
}

}  // namespace server
