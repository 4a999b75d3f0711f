// The app version and content packages, the catalogue's lists and the learner's progress.
#include "server/AccountStore.h"
#include "server/ApiCall.h"
#include "server/Catalogue.h"
#include "server/ContentPackages.h"
#include "server/ReferenceServer.h"

#include <sstream>

namespace server {
namespace {

// Dotted version numbers compared part by part ("0.10.1" is newer than "0.9").
bool IsOlder(const std::string& version, const std::string& than) {
    std::istringstream a(version), b(than);
    std::string pa, pb;
    while (true) {
        bool hasA = static_cast<bool>(std::getline(a, pa, '.'));
        bool hasB = static_cast<bool>(std::getline(b, pb, '.'));
        if (!hasA && !hasB) return false;
        // A part that one side lacks counts as 0, so "1.2" and "1.2.0" are equal. "0.10.1" against
        // "0.9" ties on 0, then compares 10 with 9 as numbers and is not older; compared as text,
        // "10" would come before "9".
        long va = hasA ? std::strtol(pa.c_str(), nullptr, 10) : 0;
        long vb = hasB ? std::strtol(pb.c_str(), nullptr, 10) : 0;
        if (va != vb) return va < vb;
    }
}

// Admits 1 to 255 characters of the kinds a host name, a port or a bracketed IPv6 address needs.
// The text goes straight into a URL in PackageBaseUrl, so a slash, space, quote or "@" must not
// get through.
bool IsSafeHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']')) return false;
    return true;
}

// Reads a request field as a whole number; a missing, empty or overlong text gives nullopt, which
// the callers answer like an unknown id.
std::optional<int> IntField(const ApiCall& call, const std::string& name) {
    auto text = call.Field(name);
    if (!text || text->empty() || text->size() > 10) return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text->c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12a" leaves `end` on the "a" and is
    // refused instead of being read as 12.
    if (*end != '\0') return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

// The result ends in a slash on both paths, so that Version can append "packages/" and a file name
// directly.
std::string ReferenceServer::PackageBaseUrl(const ApiCall& call) const {
    if (!options_.publicBaseUrl.empty()) {
        std::string base = options_.publicBaseUrl;
        if (base.back() != '/') base += '/';
        return base;
    }
    // Without a configured address, the links lead back to the host the client itself named. An
    // empty or refused header falls back to the server's own host with `port_`, since the port in
    // the options may be 0, which no client could connect to.
    std::string host = call.request.get_header_value("Host");
    if (!IsSafeHost(host)) host = options_.host + ":" + std::to_string(port_);
    return "http://" + host + "/";
}

// Answers without authenticating, so it needs no login token.
Envelope ReferenceServer::Version(const ApiCall& call) {
    std::string base = PackageBaseUrl(call) + "packages/";
    auto describe = [&](const ContentPackages::Package& p) {
        return nlohmann::ordered_json{{"checksum", p.checksum}, {"url", base + p.name}, {"size", p.size}};
    };
    // "question" starts as an explicit array, so a server without question packages sends [] and
    // not null.
    nlohmann::ordered_json content = {{"level", describe(packages_->levelDetails())}, {"question", nlohmann::ordered_json::array()}};
    for (const auto& p : packages_->questionPackages()) {
        auto entry = describe(p);
        entry["stageId"] = p.stageId;
        content["question"].push_back(entry);
    }
    // Without a terms package the "tncpp" member is left out altogether.
    if (const auto& terms = packages_->terms()) {
        content["tncpp"] = describe(*terms);
        content["tncpp"]["version"] = terms->version;
    }
    // An empty "appVersion" compares as all zeros, so it counts as older than any latest version
    // with a part above 0.
    bool update = !options_.latestAppVersion.empty() && IsOlder(call.Text("appVersion"), options_.latestAppVersion);
    // "isForce" is sent as 1 or 0, not as a boolean, and is 1 only when an update is due as well:
    // && binds tighter than ?:.
    return Envelope::Success({{"neeedToUpdate", update},
                              {"appUrl", update ? options_.appUrl : ""},
                              {"isForce", update && options_.forceAppUpdate ? 1 : 0},
                              {"content", content}});
}

// Joins the catalogue with the account's plays. Each level, stage and question gets an entry in
// catalogue order, even when never played, because LevelList and StageList look entries up by
// position; skipping or sorting any here would pair them with the wrong ones.
nlohmann::ordered_json ReferenceServer::LevelsStatus(std::int64_t accountId) {
    auto progress = store_->Progress(accountId);
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const auto& level : catalogue_->levels()) {
        nlohmann::ordered_json stages = nlohmann::ordered_json::array();
        bool previousDone = true;  // the first stage of a level is open
        for (const auto& stage : level.stages) {
            bool unlocked = previousDone;
            // Stays true for a stage without questions, so such a stage does not block the one
            // after it.
            bool allDone = true;
            bool nextGiven = false;
            int stars = 0;
            nlohmann::ordered_json questions = nlohmann::ordered_json::array();
            for (const auto& q : stage.questions) {
                auto it = progress.find(q.id);
                bool completed = it != progress.end() && it->second.completed;
                int best = it != progress.end() ? it->second.bestStars : 0;
                // Marks only the first uncompleted question of an unlocked stage: with question 1
                // completed and 2 and 3 open, 2 is next and 3 is not.
                bool next = unlocked && !completed && !nextGiven;
                nextGiven = nextGiven || next;
                allDone = allDone && completed;
                // Best stars count even for a question that is not completed.
                stars += best;
                questions.push_back({{"id", q.id}, {"nextActiveLevel", next}, {"completed", completed}, {"userStarsCollected", best}});
            }
            stages.push_back({{"id", stage.id}, {"unlocked", unlocked}, {"collectedStars", stars}, {"questions", questions}});
            // A stage opens only when all those before it in the level are done. If the first is
            // done and the second has an open question, the second is unlocked and the third
            // locked, even if the third's own questions are completed.
            previousDone = unlocked && allDone;
        }
        levels.push_back({{"id", level.id}, {"stages", stages}});
    }
    return levels;
}

Envelope ReferenceServer::UserProgress(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    std::int64_t id = std::get<std::int64_t>(who);
    // Plays sent along are stored before the record is built, and a refused list ends the call.
    // The new ids are not needed here, only the failure.
    auto stored = StorePlays(id, call);
    if (auto* failure = std::get_if<Envelope>(&stored)) return *failure;
    return Envelope::Success(UserRecord(id, call.Text("token"), true));
}

Envelope ReferenceServer::LevelList(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    std::string lang = call.Text("lang");
    auto status = LevelsStatus(std::get<std::int64_t>(who));
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // One index serves both the catalogue and the status, which LevelsStatus builds in the same
    // order.
    for (std::size_t i = 0; i < catalogue_->levels().size(); ++i) {
        const auto& level = catalogue_->levels()[i];
        int collected = 0, total = 0;
        for (const auto& s : status[i]["stages"]) collected += s["collectedStars"].get<int>();
        for (const auto& s : level.stages) total += s.totalStars;
        // "levelName" is the level's order number as text; the translated name goes out as
        // "levelNickname".
        list.push_back({{"id", level.id},
                        {"levelName", std::to_string(level.order)},
                        {"levelNickname", Catalogue::Localized(level.levelName, lang)},
                        {"collectedStars", collected},
                        {"totalStars", total},
                        {"imagePath", catalogue_->LevelImagePath(level)}});
    }
    return Envelope::Success(list);
}

Envelope ReferenceServer::StageList(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    auto levelId = IntField(call, "levelId");
    // An unreadable id and an unknown one both end as a null level and get the same NotFound
    // answer.
    const Catalogue::Level* level = levelId ? catalogue_->FindLevel(*levelId) : nullptr;
    if (!level) return Envelope::Failure(ErrorCode::NotFound, "No level of that id.");
    std::string lang = call.Text("lang");
    auto status = LevelsStatus(std::get<std::int64_t>(who));
    // The request names a level by id, so its status is searched for by id; the stages and
    // questions inside it are then matched by position.
    nlohmann::ordered_json levelStatus;
    for (const auto& l : status)
        if (l["id"] == level->id) levelStatus = l;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t si = 0; si < level->stages.size(); ++si) {
        const auto& stage = level->stages[si];
        // A const JSON value may only be indexed with keys that exist, so the names read from it
        // must stay those that LevelsStatus writes.
        const auto& stageStatus = levelStatus["stages"][si];
        nlohmann::ordered_json questions = nlohmann::ordered_json::array();
        for (std::size_t qi = 0; qi < stage.questions.size(); ++qi) {
            const auto& q = stage.questions[qi];
            questions.push_back({{"question_id", q.id},
                                 {"userStarsCollected", stageStatus["questions"][qi]["userStarsCollected"]},
                                 {"name", q.order},
                                 {"info", Catalogue::LocalizedInfo(q.info, lang)},
                                 {"checksum", q.checksum},
                                 {"showTutorial", q.showTutorial}});
        }
        // The member called "stages" holds this stage's questions.
        list.push_back({{"stageId", stage.id},
                        {"stageName", stage.name},
                        {"learningObjective", Catalogue::Localized(stage.learningObjective, lang)},
                        {"unlocked", stageStatus["unlocked"]},
                        {"stages", questions}});
    }
    return Envelope::Success(list);
}

Envelope ReferenceServer::QuestionDetail(const ApiCall& call) {
    auto who = Authenticate(call);
    if (auto* failure = std::get_if<Envelope>(&who)) return *failure;
    auto questionId = IntField(call, "questionId");
    const Catalogue::Question* q = questionId ? catalogue_->FindQuestion(*questionId) : nullptr;
    if (!q) return Envelope::Failure(ErrorCode::NotFound, "No question of that id.");
    // The stored text is parsed so that it goes out as JSON structure and not as one quoted
    // string. Parsing throws on malformed text, so the catalogue must hold valid JSON here.
    return Envelope::Success(nlohmann::ordered_json::parse(q->stageText));
}

}  // namespace server

namespace server {

// The developer's list of every question, filtered by level id and stage id ("" for all);
// only for the configured credential.
Envelope ReferenceServer::AllQuestions(const ApiCall& call) {
    const std::string given = call.request.get_header_value("Authorization");
    const std::string& expected = options_.developerCredential;
    bool same = given.size() == expected.size();
    unsigned char diff = 0;
    // Goes on through every byte after a mismatch, so the time taken does not tell how many
    // leading characters were right. `same` keeps the index inside both strings.
    for (std::size_t i = 0; same && i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    if (!same || diff != 0) return Envelope::Failure(ErrorCode::NoAccess, "This list needs the developer credential.");
    std::string levelFilter = call.Text("levelId");
    std::string stageFilter = call.Text("stageId");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& level : catalogue_->levels()) {
        // Filters are compared as text: "7" matches level 7 but "07" does not, and an unknown id
        // gives an empty list, not a failure.
        if (!levelFilter.empty() && levelFilter != std::to_string(level.id)) continue;
        for (const auto& stage : level.stages) {
            if (!stageFilter.empty() && stageFilter != std::to_string(stage.id)) continue;
            for (const auto& q : stage.questions) list.push_back({{"id", q.id}, {"filename_ref", q.fileName}});
        }
    }
    return Envelope::Success(list);
}

}  // namespace server
