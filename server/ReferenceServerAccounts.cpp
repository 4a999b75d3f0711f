// Logins, the profile and logout.
#include "server/AccountStore.h"
#include "server/ApiCall.h"
#include "server/Catalogue.h"
#include "server/ReferenceServer.h"

namespace server {
namespace {

// Compared with std::string::size(), so it counts bytes.
constexpr std::size_t kMaxDisplayName = 50;

// For "  Ann \n" the first kept index is 2 and the last 4, so 4 - 2 + 1 = 3 characters remain.
// Text of blanks alone returns early, since substr would throw on npos.
std::string Trimmed(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

}  // namespace

// The account as the login endpoints send it, with the token the caller passes in. Callers come
// with an id they have just checked or created, so a missing account is an internal error and
// throws; the wrapper in Route answers it.
nlohmann::ordered_json ReferenceServer::UserRecord(std::int64_t accountId, const std::string& token, bool withLevels) {
    auto account = store_->FindAccount(accountId);
    if (!account) throw std::runtime_error("account " + std::to_string(accountId) + " is missing");
    int preferredLevel = account->preferredLevel;
    int preferredStage = account->preferredStage;
    // Until the player chooses, the first level and its first stage.
    if (preferredLevel < 0 && !catalogue_->levels().empty()) {
        // A negative number means not chosen. With -1 and -1 stored, a first level 3 whose first
        // stage is 31 gives 3 and 31. These defaults go into the answer and are not stored, so a
        // catalogue with another first level changes them. A stage already chosen is kept.
        const auto& level = catalogue_->levels().front();
        preferredLevel = level.id;
        if (preferredStage < 0 && !level.stages.empty()) preferredStage = level.stages.front().id;
    }
    nlohmann::ordered_json record = {{"userToken", token},
                                     {"displayName", account->displayName},
                                     {"userId", account->id},
                                     {"ams_user_id", account->id},
                                     {"preferredLevel", preferredLevel},
                                     {"preferredStage", preferredStage},
                                     {"gender", account->gender}};
    if (withLevels) record["levels"] = LevelsStatus(accountId);
    return record;
}

// Tries the username first: when one is given, a token in the same request is ignored.
Envelope ReferenceServer::Login(const ApiCall& call) {
    std::string username = call.Text("username");
    if (!username.empty()) {
        // An unknown name and a wrong password give the same empty result, so the answer does not
        // tell them apart.
        auto account = store_->CheckPassword(username, call.Text("password"));
        if (!account) return Envelope::Failure(ErrorCode::WrongCredentials, "Wrong username or password.");
        // After the password check, so that the refusal is shown just to someone who knows the
        // password, and before IssueToken, so that a refused login creates no token.
        if (account->noAccess) {
            Log("login of account " + std::to_string(account->id) + " refused: no access");
            return Envelope::Failure(ErrorCode::NoAccess, "This account has no access to the game.");
        }
        Log("login of account " + std::to_string(account->id));
        return Envelope::Success(UserRecord(account->id, store_->IssueToken(account->id), false));
    }
    // A token handed over by another app of ours: this device gets a token of its own, and the
    // handed-over one stops being live.
    std::string handedOver = call.Text("token");
    if (!handedOver.empty()) {
        auto check = store_->CheckToken(handedOver);
        // Unlike TokenAnswer, this gives one answer for replaced, logged-out and unknown tokens.
        if (check.outcome != AccountStore::TokenCheck::Outcome::Live)
            return Envelope::Failure(ErrorCode::TokenInvalid, "Token is invalid.");
        auto account = store_->FindAccount(check.accountId);
        if (account && account->noAccess) {
            Log("token login of account " + std::to_string(check.accountId) + " refused: no access");
            return Envelope::Failure(ErrorCode::NoAccess, "This account has no access to the game.");
        }
        Log("token login of account " + std::to_string(check.accountId));
        return Envelope::Success(UserRecord(check.accountId, store_->IssueToken(check.accountId), false));
    }
    return Envelope::Failure(ErrorCode::BadRequest, "A username and password are needed.");
}

// Reads nothing from the request: a repeated call makes another account, and a guest returns to an
// earlier one through its token.
Envelope ReferenceServer::GuestLogin(const ApiCall&) {
    std::int64_t id = store_->AddGuest();
    Log("new guest account " + std::to_string(id));
    return Envelope::Success(UserRecord(id, store_->IssueToken(id), false));
}

Envelope ReferenceServer::GetProfile(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    auto account = store_->FindAccount(std::get<std::int64_t>(who));
    // The token can be live while the account is not found, so both are checked.
    if (!account) return Envelope::Failure(ErrorCode::NotFound, "No such account.");
    return Envelope::Success({{"userId", account->id},
                              {"ams_user_id", account->id},
                              {"displayName", account->displayName},
                              {"gender", account->gender}});
}

Envelope ReferenceServer::PutProfile(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    // Trimmed before the length check: a name of blanks counts as empty and is refused, and outer
    // blanks do not use up the 50.
    std::string name = Trimmed(call.Text("displayName"));
    std::string gender = call.Text("gender");
    if (name.empty() || name.size() > kMaxDisplayName)
        return Envelope::Failure(ErrorCode::BadRequest, "The display name must have 1 to 50 characters.");
    if (gender != "male" && gender != "female") return Envelope::Failure(ErrorCode::BadRequest, "The gender is male or female.");
    std::int64_t id = std::get<std::int64_t>(who);
    store_->UpdateProfile(id, name, gender);
    // Built from the values just stored, so the client sees the trimmed name without a second
    // read.
    return Envelope::Success({{"userId", id}, {"ams_user_id", id}, {"displayName", name}, {"gender", gender}});
}

// The order matters: the plays sent along are stored while the token is still live. If StorePlays
// fails, its answer is returned and the token is not ended, so the client can send the same logout
// again.
Envelope ReferenceServer::Logout(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    auto stored = StorePlays(std::get<std::int64_t>(who), call);
    if (auto* failure = std::get_if<Envelope>(&stored)) return *failure;
    store_->EndToken(call.Text("token"));
    return Envelope::Success(nlohmann::ordered_json::object());
}

}  // namespace server
