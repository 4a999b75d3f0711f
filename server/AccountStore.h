#pragma once

#include "server/Secrets.h"
#include "server/StoreDatabase.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The server's accounts, login tokens and stage results, in a store that may be shared by several
// server processes: nothing is kept in the object between calls. Safe to call from the server's
// worker threads. Tokens are kept only as digests; passwords only as argon2id hashes; every
// statement binds its values, and a call that writes more than one row does so in one
// transaction.
class AccountStore {
public:
    struct Account {
        std::int64_t id = 0;
        std::string username;  // "" for a guest
        std::string displayName;
        std::string gender;  // "male", "female" or ""
        bool isGuest = true;
        int preferredLevel = -1;
        int preferredStage = -1;
        bool noAccess = false;  // its logins are refused as having no access to the game
    };
    struct TokenCheck {
        enum class Outcome { Live, Unknown, Replaced, LoggedOut };
        Outcome outcome = Outcome::Unknown;
        std::int64_t accountId = 0;
    };
    // One whole play of a question as the game sends it.
    struct Play {
        int questionId = 0;
        std::string status;
        std::string difficulty;
        std::string trialsJson;  // the trial members of the play, as a JSON object text
        std::optional<std::int64_t> createdAt;
        int stars = 0;  // the most stars of its trials
    };
    struct StoredPlay {
        std::int64_t id = 0;
        bool inserted = false;  // false: the same play was stored before
    };
    struct QuestionProgress {
        int bestStars = 0;
        bool completed = false;
    };

    // Migrates the store's tables to the newest version.
    AccountStore(std::shared_ptr<StoreDatabase> db, Secrets::HashCost cost);
    // Over the SQLite file of a server's data folder.
    AccountStore(const std::filesystem::path& sqliteFile, Secrets::HashCost cost);
    static const StoreSchema& Schema();

    // A password account; nullopt when the name is taken or unusable.
    std::optional<std::int64_t> AddAccount(const std::string& username, const std::string& password);
    std::int64_t AddGuest();
    std::optional<Account> CheckPassword(const std::string& username, const std::string& password);
    std::optional<Account> FindAccount(std::int64_t id);
    // The password account of this user name.
    std::optional<Account> FindByUsername(const std::string& username);
    void UpdateProfile(std::int64_t id, const std::string& displayName, const std::string& gender);
    // Lets the account into the game or keeps it out.
    void SetNoAccess(std::int64_t id, bool noAccess);

    // A new token for the account; every token it had before stops being live (Replaced), also
    // when two processes log the account in at the same moment.
    std::string IssueToken(std::int64_t accountId);
    TokenCheck CheckToken(const std::string& token);
    void EndToken(const std::string& token);  // logout: LoggedOut

    // Stores plays in one transaction. A play already stored for the account (the same
    // question, status and trials, as when a queued copy of a play that did arrive is sent
    // again) is not stored twice: its earlier id is returned.
    std::vector<StoredPlay> AddPlays(std::int64_t accountId, const std::vector<Play>& plays);
    // A play sent with a token: stored for the token's account when the token is live (as
    // CheckToken then AddPlays would, in one statement when the play is new); `stored` is empty
    // when the token is not live.
    struct TokenPlay {
        TokenCheck check;
        std::optional<StoredPlay> stored;
    };
    TokenPlay AddPlayWithToken(const std::string& token, const Play& play);
    // Sets the difficulty of one of the account's own results; false when it has none of that id.
    bool SetDifficulty(std::int64_t accountId, std::int64_t resultId, const std::string& difficulty);
    std::map<int, QuestionProgress> Progress(std::int64_t accountId);
    std::int64_t CountPlays(std::int64_t accountId);

private:
    std::shared_ptr<StoreDatabase> db_;
    Secrets::HashCost cost_;
    // Verified against when a name has no account, so both take as long. Made by the first
    // password check, whatever its name (a hash costs a good part of a start's time and memory).
    const std::string& DummyHash();
    std::once_flag dummyHashMade_;
    std::string dummyHash_;
};

}  // namespace server
