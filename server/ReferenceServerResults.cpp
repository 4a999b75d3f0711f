// Stage results: a play just finished, its difficulty, and plays kept on the device.
#include "server/AccountStore.h"
#include "server/EventStore.h"
#include "server/ApiCall.h"
#include "server/ReferenceServer.h"

#include <algorithm>
#include <set>

namespace server {
namespace {

// These two limits count bytes, not characters, so text outside ASCII reaches them sooner.
constexpr std::size_t kMaxStatus = 32;
constexpr std::size_t kMaxDifficulty = 32;
constexpr std::size_t kMaxPlaysPerCall = 1000;

// Members of a play that are not its trials.
const std::set<std::string> kPlayMembers = {"token", "lang", "userId", "createdAt", "questionId", "status", "difficulty"};

// Takes a JSON integer or a string of digits. A negative number passes only in the first form, so
// callers check the range themselves; fractions and other types give nullopt.
std::optional<std::int64_t> WholeNumber(const nlohmann::ordered_json& node) {
    if (node.is_number_integer()) return node.get<std::int64_t>();
    if (node.is_string()) {
        const std::string& text = node.get_ref<const std::string&>();
        // At most 18 digits always fit in 64 bits, whose largest value has 19, so stoll cannot
        // throw for overflow.
        if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

// A play object of the game (a live or a saved trial); nullopt when it is not one.
std::optional<AccountStore::Play> ReadPlay(const nlohmann::ordered_json& node) {
    if (!node.is_object()) return std::nullopt;
    AccountStore::Play play;
    // A missing "questionId" becomes null, which WholeNumber refuses like any wrong type. The
    // object check above has to come first, because value() throws on anything else.
    auto question = WholeNumber(node.value("questionId", nlohmann::ordered_json()));
    // The upper bound is the largest 32-bit int, so the narrowing below keeps the value.
    if (!question || *question <= 0 || *question > 2147483647) return std::nullopt;
    play.questionId = static_cast<int>(*question);
    auto status = node.find("status");
    if (status == node.end() || !status->is_string() || status->get<std::string>().empty() ||
        status->get<std::string>().size() > kMaxStatus)
        return std::nullopt;
    play.status = status->get<std::string>();
    // Difficulty is optional and kept as text: the number 2 becomes "2". A value of another type
    // is passed over, but an overlong one refuses the play.
    if (auto d = node.find("difficulty"); d != node.end()) {
        if (d->is_string())
            play.difficulty = d->get<std::string>();
        else if (d->is_number())
            play.difficulty = d->dump();
        if (play.difficulty.size() > kMaxDifficulty) return std::nullopt;
    }
    // The time may be absent, but one that is present and unreadable, null included, refuses the
    // whole play.
    if (auto c = node.find("createdAt"); c != node.end()) {
        play.createdAt = WholeNumber(*c);
        if (!play.createdAt) return std::nullopt;
    }
    // Whatever is not a known play member is kept as it came, so members this code does not know
    // still reach the stored trials.
    nlohmann::ordered_json trials = nlohmann::ordered_json::object();
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!kPlayMembers.count(it.key())) trials[it.key()] = it.value();
    // A play earns the stars of its best trial, not their sum, each held to 0 to 3: a
    // "starCollected" of 5 counts as 3 and -1 as 0. Trials without a whole number there are
    // skipped.
    for (const auto& trial : trials.value("trialsList", nlohmann::ordered_json::array()))
        if (trial.is_object() && trial.contains("starCollected") && trial["starCollected"].is_number_integer())
            play.stars = std::max(play.stars, std::clamp(trial["starCollected"].get<int>(), 0, 3));
    play.trialsJson = trials.dump();
    return play;
}

}  // namespace

// Shared by UserProgress and OfflineData, which authenticate first and pass the account id. Every
// play is read before the first is stored, so one unreadable play refuses the list with nothing
// kept. A call without "resultList" succeeds with no ids.
std::variant<std::vector<int>, Envelope> ReferenceServer::StorePlays(std::int64_t accountId, const ApiCall& call) {
    std::vector<AccountStore::Play> plays;
    if (call.json.contains("resultList")) {
        const auto& list = call.json["resultList"];
        if (!list.is_array() || list.size() > kMaxPlaysPerCall)
            return Envelope::Failure(ErrorCode::BadRequest, "The result list is not a list of plays.");
        for (const auto& node : list) {
            auto play = ReadPlay(node);
            if (!play) return Envelope::Failure(ErrorCode::BadRequest, "A play of the result list is not readable.");
            plays.push_back(std::move(*play));
        }
    }
    // Holds only the ids the store reports as inserted, so its size can be smaller than the list
    // sent.
    std::vector<int> newIds;
    // The plays belong to the token's account, whatever "userId" they carry.
    for (const auto& stored : store_->AddPlays(accountId, plays))
        if (stored.inserted) newIds.push_back(static_cast<int>(stored.id));
    return newIds;
}

// In the normal case the store checks the token and adds the play in one call. Authenticate runs
// only once the request has already failed, to decide which failure is reported.
Envelope ReferenceServer::EntireRoundAnswer(const ApiCall& call) {
    std::string token = call.Text("token");
    auto play = ReadPlay(call.json);
    if (token.empty() || !play) {
        // The token is answered for before the play.
        auto who = Authenticate(call);
        if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
        return Envelope::Failure(ErrorCode::BadRequest, "The play is not readable.");
    }
    auto added = store_->AddPlayWithToken(token, *play);
    // std::get throws if TokenAnswer holds an account id, so the store may leave `stored` empty
    // only for a token that TokenAnswer refuses.
    if (!added.stored) return std::get<Envelope>(TokenAnswer(added.check));  // a token that is not live
    return Envelope::Success({{"resultId", added.stored->id}});
}

Envelope ReferenceServer::UpdateDifficulty(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    std::string resultText = call.Text("resultId");
    std::string difficulty = call.Text("difficulty");
    // The same 18-digit limit as in WholeNumber keeps stoll below from overflowing.
    if (resultText.empty() || resultText.size() > 18 || !std::all_of(resultText.begin(), resultText.end(), ::isdigit) ||
        difficulty.size() > kMaxDifficulty)
        return Envelope::Failure(ErrorCode::BadRequest, "A result id and a difficulty are needed.");
    // The account id goes along with the result id, and a false answer becomes NotFound.
    if (!store_->SetDifficulty(std::get<std::int64_t>(who), std::stoll(resultText), difficulty))
        return Envelope::Failure(ErrorCode::NotFound, "No result of that id.");
    return Envelope::Success(nlohmann::ordered_json::object());
}

Envelope ReferenceServer::OfflineData(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    // Counts what was sent, while "stored" counts what was new: five plays of which the store
    // inserts two give 5 and 2. A list that is no array counts 0 here and is then refused by
    // StorePlays.
    std::size_t received = call.json.contains("resultList") && call.json["resultList"].is_array() ? call.json["resultList"].size() : 0;
    auto stored = StorePlays(std::get<std::int64_t>(who), call);
    if (auto* failure = std::get_if<Envelope>(&stored)) return *failure;
    return Envelope::Success({{"received", received}, {"stored", std::get<std::vector<int>>(stored).size()}});
}

}  // namespace server

namespace server {

// Records are taken without authentication and passed on with no account id. When both members are
// present, "batch" wins.
Envelope ReferenceServer::MicroBehaviour(const ApiCall& call) {
    static constexpr std::size_t kMaxRecords = 100;
    // Micro-behaviour records come as a "contentList", pixel events as a "batch".
    const auto list = call.json.contains("batch") ? call.json["batch"] : call.json.value("contentList", nlohmann::ordered_json());
    // With neither member present the list is null, which is no array and so fails here too.
    if (!list.is_array() || list.empty() || list.size() > kMaxRecords)
        return Envelope::Failure(ErrorCode::BadRequest, "The body needs a content list or a batch of 1 to 100 records.");
    // All records are checked and turned to text before the event store is touched, so one bad
    // record keeps the whole batch out.
    std::vector<std::string> records;
    for (const auto& record : list) {
        if (!record.is_object()) return Envelope::Failure(ErrorCode::BadRequest, "A record of the content list is not an object.");
        records.push_back(record.dump());
    }
    events_->Add(records);
    return Envelope::Success({{"stored", records.size()}});
}

}  // namespace server
