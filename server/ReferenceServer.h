#pragma once

#include "server/AccountStore.h"
#include "server/Envelope.h"
#include "server/ServerOptions.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

class EventStore;
class GroupStore;
class Catalogue;
class ContentPackages;
struct ApiCall;

// The game's API server: accounts, progress, the question catalogue, results and the content
// packages, over cpp-httplib. Its data is in its store (a SQLite file, or a PostgreSQL database
// that several processes share behind a load balancer): a process keeps nothing of its own
// between requests. Start runs it on worker threads
// in the calling process (the tests, the embedded default); Run serves on the calling thread
// (the velmora-server executable). Paths live under "/api/" and "/packages/"; the event-log
// endpoint is "/api/v1/pixel" (the same server may be the event-log server). An endpoint that
// is not built is not offered (404); so is the developer's question list without a credential.
class ReferenceServer {
public:
    explicit ReferenceServer(ServerOptions options);
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    // Loads the catalogue, opens the database, builds the packages and binds the port.
    bool Open(std::string* error);
    // Open, then serve on a thread of its own until Stop.
    bool Start(std::string* error);
    // Open (when not yet), then serve on this thread until Stop.
    bool Run(std::string* error);
    void Stop();

    int port() const { return port_; }
    // "http://127.0.0.1:N/"; the game's API base address is this followed by "api/".
    std::string baseUrl() const;
    AccountStore& store();
    EventStore& events();
    GroupStore& groups();

private:
    struct Http;
    using Authenticated = std::variant<std::int64_t, Envelope>;  // the caller's account, or the answer

    void Route();
    void Log(const std::string& line) const;
    Authenticated Authenticate(const ApiCall& call);
    static Authenticated TokenAnswer(const AccountStore::TokenCheck& check);  // the account of a live token
    std::string PackageBaseUrl(const ApiCall& call) const;
    nlohmann::ordered_json UserRecord(std::int64_t accountId, const std::string& token, bool withLevels);
    nlohmann::ordered_json LevelsStatus(std::int64_t accountId);
    // The plays of a "resultList" (absent: none), or the failure answer.
    std::variant<std::vector<int>, Envelope> StorePlays(std::int64_t accountId, const ApiCall& call);

    // Endpoints (ReferenceServerAccounts.cpp, ReferenceServerContent.cpp, ReferenceServerResults.cpp).
    Envelope Version(const ApiCall& call);
    Envelope Login(const ApiCall& call);
    Envelope GuestLogin(const ApiCall& call);
    Envelope GetProfile(const ApiCall& call);
    Envelope PutProfile(const ApiCall& call);
    Envelope Logout(const ApiCall& call);
    Envelope UserProgress(const ApiCall& call);
    Envelope LevelList(const ApiCall& call);
    Envelope StageList(const ApiCall& call);
    Envelope QuestionDetail(const ApiCall& call);
    Envelope EntireRoundAnswer(const ApiCall& call);
    Envelope UpdateDifficulty(const ApiCall& call);
    Envelope OfflineData(const ApiCall& call);
    Envelope AllQuestions(const ApiCall& call);
    Envelope MicroBehaviour(const ApiCall& call);
    // Collaboration groups (ReferenceServerCollab.cpp): the game's group details, and the
    // internal endpoints of the collaboration server.
    Envelope GroupDetails(const ApiCall& call);
    nlohmann::ordered_json GroupView(std::int64_t groupId);
    Envelope CollabSession(const ApiCall& call);
    Envelope CollabGroup(const ApiCall& call);
    Envelope CollabGroups(const ApiCall& call);
    Envelope CollabCreateGroup(const ApiCall& call);
    Envelope CollabQuestionOver(const ApiCall& call);
    Envelope CollabQuestions(const ApiCall& call);

    ServerOptions options_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<ContentPackages> packages_;
    std::unique_ptr<AccountStore> store_;
    std::unique_ptr<EventStore> events_;
    std::unique_ptr<GroupStore> groups_;
    int port_ = 0;
    bool open_ = false;
};

}  // namespace server
