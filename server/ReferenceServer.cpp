/*
 * Brings the API server up and turns HTTP requests into endpoint calls. Open loads the catalogue,
 * builds the packages from it, opens the stores, registers the routes and binds the port, in that
 * order, so that the handlers find their data ready; Start and Run both go through Open and differ
 * in the thread that serves. An API request passes through the wrapper made in Route, which parses
 * the body where asked, calls the endpoint method and writes its Envelope as status and JSON.
 * Endpoints that need a caller use Authenticate for an account id or a ready failure. Handlers on
 * worker threads share the stores, so serving must end before these are destroyed.
 */
#include "server/ReferenceServer.h"

#include "server/AccountStore.h"
#include "server/ApiCall.h"
#include "server/Catalogue.h"
#include "server/ContentPackages.h"
#include "server/EventStore.h"
#include "server/GroupStore.h"
#include "server/HttpServer.h"
#include "server/JsonLimits.h"
#include "server/StoreDatabase.h"

#include "platform/Files.h"

#include <fstream>

#include <sys/socket.h>
#include <thread>

namespace server {
namespace {
// Connections the kernel may hold before they are accepted; the system's own limit can lower it.
constexpr int kListenBacklog = 512;
// 4u << 20 is 4,194,304 bytes, the limit handed to the file read of the picture route.
constexpr std::uint64_t kMaxPictureBytes = 4u << 20;  // a stage picture is some tens of kilobytes
}

// Defined here because the header only declares it, which keeps the HTTP library out of the
// header.
struct ReferenceServer::Http {
    HttpServer server;  // stops at once, whatever its connections are waiting for
    std::thread thread;
};

ReferenceServer::ReferenceServer(ServerOptions options) : options_(std::move(options)), http_(std::make_unique<Http>()) {}

// Stop must come first: members are destroyed in reverse order of declaration, so the stores and
// the catalogue go before http_, and a handler still running would use them after their end. The
// destructor also has to be in this file, where the types behind the unique_ptr members are
// complete.
ReferenceServer::~ReferenceServer() { Stop(); }

// These three dereference pointers that Open fills, so they may be called after a successful Open
// and not before.
AccountStore& ReferenceServer::store() { return *store_; }
EventStore& ReferenceServer::events() { return *events_; }
GroupStore& ReferenceServer::groups() { return *groups_; }

// port_ is the bound port, not the requested one: with options_.port 0 this gives the port the
// system picked, once Open has succeeded.
std::string ReferenceServer::baseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_) + "/"; }

void ReferenceServer::Log(const std::string& line) const {
    if (options_.log) options_.log(line);
}

bool ReferenceServer::Open(std::string* error) {
    // Lets a caller Open first, for instance to learn the port, and then Start or Run without
    // binding twice.
    if (open_) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string why;
    auto catalogue = Catalogue::Load(options_.contentDir, &why);
    if (!catalogue) return fail("content: " + why);
    // Moved to the heap before the packages are built, since both the build and the later handlers
    // read it through catalogue_.
    catalogue_ = std::make_unique<Catalogue>(std::move(*catalogue));
    auto packages = ContentPackages::Build(*catalogue_, options_.contentDir, options_.dataDir / "packages", &why);
    if (!packages) return fail("packages: " + why);
    packages_ = std::make_unique<ContentPackages>(std::move(*packages));
    // OpenStore and the store constructors report trouble by throwing; this turns it into the
    // false and message that Open promises.
    try {
        std::string address = options_.store.empty() ? "sqlite:" + (options_.dataDir / "server.db").string() : options_.store;
        std::shared_ptr<StoreDatabase> db = OpenStore(address, options_.storeConnections);
        std::shared_ptr<StoreDatabase> eventsDb = db;
        std::shared_ptr<StoreDatabase> groupsDb = db;
        // With SQLite the events and the groups get files of their own beside the main one. A
        // SQLite file takes one writer at a time, so a burst of events does not hold up account
        // writes. With PostgreSQL the three stores share one StoreDatabase and its connections.
        if (db->dialect() == StoreDatabase::Dialect::Sqlite) {
            // 7 is the length of "sqlite:". For "sqlite:/data/server.db" the path is
            // "/data/server.db", its folder "/data", and the events go to "/data/events.db".
            auto folder = std::filesystem::path(address.substr(7)).parent_path();
            eventsDb = OpenStore("sqlite:" + (folder / "events.db").string());
            groupsDb = OpenStore("sqlite:" + (folder / "collab.db").string());
        }
        store_ = std::make_unique<AccountStore>(db, options_.hashCost);
        events_ = std::make_unique<EventStore>(eventsDb);
        groups_ = std::make_unique<GroupStore>(groupsDb);
    } catch (const std::exception& e) {
        return fail(std::string("database: ") + e.what());
    }
    // A larger body is refused by the library before an endpoint sees it.
    http_->server.set_payload_max_length(options_.maxBodyBytes);
    http_->server.set_keep_alive_max_count(100);
    // At least one worker: a pool of zero threads would answer nothing, and a negative count would
    // become a huge size_t.
    int workers = std::max(1, options_.workerThreads);
    // The library calls this when it begins to listen and takes ownership of the pool, hence the
    // bare new.
    http_->server.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
    // Before the bind, so that a client that gets through finds the routes in place.
    Route();
    // SO_REUSEADDR but not SO_REUSEPORT (cpp-httplib's default), so that a second server cannot
    // take the same port; and the listening socket is kept to lengthen its backlog below.
    int listening = -1;
    // Captures a local by reference, so the bind that runs this callback has to happen before Open
    // returns.
    http_->server.set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    // Port 0 asks for any free port. Both branches leave -1 in port_ on failure, so one test below
    // covers them.
    if (options_.port == 0)
        port_ = http_->server.bind_to_any_port(options_.host);
    else
        port_ = http_->server.bind_to_port(options_.host, options_.port) ? options_.port : -1;
    if (port_ <= 0) return fail("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    // cpp-httplib listens with a backlog of 5: clients that connect together (each request of
    // the game is a new connection) would have their connections dropped and retried a second
    // later. Listening again only changes the backlog.
    if (listening >= 0) ::listen(listening, kListenBacklog);
    // Set last, so that a failed Open leaves it false and the next call begins again with the
    // catalogue.
    open_ = true;
    return true;
}

bool ReferenceServer::Start(std::string* error) {
    if (!Open(error)) return false;
    // The wait below holds Start back until the loop runs, so a Stop straight after Start meets a
    // running server that it can end.
    http_->thread = std::thread([this] { http_->server.listen_after_bind(); });
    while (!http_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

bool ReferenceServer::Run(std::string* error) {
    if (!Open(error)) return false;
    // Blocks until Stop is called from elsewhere; http_->thread stays unused, so Stop has nothing
    // to join in this case.
    return http_->server.listen_after_bind();
}

// May be called repeatedly, as the destructor does after an explicit Stop: once joined, the thread
// is no longer joinable. It must not be called from a handler after Start, because the join waits
// for the serving thread, which in turn waits for its workers.
void ReferenceServer::Stop() {
    if (!http_) return;
    http_->server.stop();
    if (http_->thread.joinable()) http_->thread.join();
}

void ReferenceServer::Route() {
    auto& s = http_->server;
    using Endpoint = Envelope (ReferenceServer::*)(const ApiCall&);
    // Makes an HTTP handler of an endpoint method. With jsonBody false the body is not parsed and
    // call.json stays null; with true the endpoint can rely on an object.
    auto wrap = [this](Endpoint endpoint, bool jsonBody) {
        return [this, endpoint, jsonBody](const httplib::Request& req, httplib::Response& res) {
            Envelope answer;
            try {
                ApiCall call{req, nullptr};
                bool ok = true;
                if (jsonBody) {
                    call.json = JsonLimits::ParseObject(req.body, options_.maxJsonDepth);
                    if (call.json.is_null()) {
                        answer = Envelope::Failure(ErrorCode::BadRequest, "The body is not a JSON object.");
                        ok = false;
                    }
                }
                if (ok) answer = (this->*endpoint)(call);
            } catch (const std::exception& e) {
                // The reason goes to the log alone; the client gets a general message.
                // UserRecord's exception for a missing account ends here, for example.
                Log("internal error on " + req.path + " : " + e.what());
                answer = Envelope::Failure(ErrorCode::Internal, "Internal error.");
            }
            res.status = answer.httpStatus;
            res.set_content(answer.body.dump(), "application/json");
        };
    };
    s.Post("/api/version", wrap(&ReferenceServer::Version, false));
    s.Post("/api/user/login", wrap(&ReferenceServer::Login, false));
    s.Post("/api/user/login/guest", wrap(&ReferenceServer::GuestLogin, false));
    s.Post("/api/user/profile", wrap(&ReferenceServer::GetProfile, false));
    s.Put("/api/user/profile", wrap(&ReferenceServer::PutProfile, true));
    s.Post("/api/user/logout", wrap(&ReferenceServer::Logout, true));
    s.Post("/api/global/userProgress", wrap(&ReferenceServer::UserProgress, true));
    s.Post("/api/question/level/list", wrap(&ReferenceServer::LevelList, false));
    s.Post("/api/question/stage/list", wrap(&ReferenceServer::StageList, false));
    s.Post("/api/question/detail", wrap(&ReferenceServer::QuestionDetail, false));
    s.Post("/api/result/entireRoundAnswer", wrap(&ReferenceServer::EntireRoundAnswer, true));
    s.Post("/api/result/updateDifficulty", wrap(&ReferenceServer::UpdateDifficulty, false));
    s.Post("/api/result/offlineData", wrap(&ReferenceServer::OfflineData, true));
    s.Post("/api/v1/pixel", wrap(&ReferenceServer::MicroBehaviour, true));
    if (!options_.developerCredential.empty())
        s.Post("/api/privateUse/getAllQuestions", wrap(&ReferenceServer::AllQuestions, false));
    s.Post("/api/collaboration/getGroupDetails", wrap(&ReferenceServer::GroupDetails, false));
    // A missing header reads as an empty string, which would equal an empty secret, so without a
    // secret these routes are not registered at all.
    if (!options_.collabSecret.empty()) {
        // Only the collaboration server, which shows the shared secret, reaches these.
        auto internal = [this, wrap](Endpoint endpoint) {
            auto inner = wrap(endpoint, true);
            return [this, inner](const httplib::Request& req, httplib::Response& res) {
                const std::string given = req.get_header_value("X-Collab-Secret");
                const std::string& expected = options_.collabSecret;
                // The loop does not stop at the first difference, so its time does not tell how
                // many leading characters matched. A wrong length sets diff at once; a wrong
                // character sets it by XOR, as 'X' ^ 'c' = 0x3B, and OR keeps it set.
                unsigned char diff = given.size() == expected.size() ? 0 : 1;
                for (std::size_t i = 0; i < given.size() && i < expected.size(); ++i)
                    diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
                if (diff != 0) {
                    Envelope refused = Envelope::Failure(ErrorCode::NoAccess, "Only the collaboration server may call this.");
                    res.status = refused.httpStatus;
                    res.set_content(refused.body.dump(), "application/json");
                    return;
                }
                inner(req, res);
            };
        };
        s.Post("/internal/collab/session", internal(&ReferenceServer::CollabSession));
        s.Post("/internal/collab/group", internal(&ReferenceServer::CollabGroup));
        s.Post("/internal/collab/groups", internal(&ReferenceServer::CollabGroups));
        s.Post("/internal/collab/createGroup", internal(&ReferenceServer::CollabCreateGroup));
        s.Post("/internal/collab/questionOver", internal(&ReferenceServer::CollabQuestionOver));
        s.Post("/internal/collab/questions", internal(&ReferenceServer::CollabQuestions));
    }

    // Package files by name: only the packages built from the catalogue.
    s.Get(R"(/packages/([A-Za-z0-9_.\-]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const ContentPackages::Package* package = packages_->Find(req.matches[1]);
        if (!package) {
            res.status = 404;
            return;
        }
        // Shared because the provider below runs after this handler has returned, and because
        // std::function needs a copyable capture, which a stream is not.
        auto file = std::make_shared<std::ifstream>(packages_->PathOf(*package), std::ios::binary);
        if (!*file) {
            res.status = 500;
            return;
        }
        // The provider is called until package->size bytes are sent. A package of 614,400 bytes
        // goes out as 262,144, 262,144 and 90,112, so a worker holds one chunk and not the whole
        // file.
        res.set_content_provider(package->size, "application/zip",
                                 [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                     static constexpr size_t kChunk = 256 * 1024;
                                     std::string buffer(std::min(length, kChunk), '\0');
                                     // The offset is given anew with each call and need not start
                                     // at 0 when the client asks for a range.
                                     file->seekg(static_cast<std::streamoff>(offset));
                                     file->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                     std::streamsize got = file->gcount();
                                     // Nothing read, as when the file is shorter than the recorded
                                     // size, breaks off the transfer instead of asking for the
                                     // same bytes forever.
                                     if (got <= 0) return false;
                                     return sink.write(buffer.data(), static_cast<size_t>(got));
                                 });
    });

    // The stages' and levels' pictures (the level list's "imagePath", the briefings' images).
    s.Get(R"(/images/([A-Za-z0-9_]+\.png))", [this](const httplib::Request& req, httplib::Response& res) {
        // An unknown picture and a failed read both leave bytes empty and answer 404.
        auto file = catalogue_->PictureFile(req.matches[1]);
        auto bytes = file ? platform::Files::ReadText(*file, kMaxPictureBytes) : std::nullopt;
        if (!bytes) {
            res.status = 404;
            return;
        }
        res.set_content(*bytes, "image/png");
    });

    // The path only: never the query, a field or a body.
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        Log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

// Callers test the result for an Envelope first and return it as their answer; otherwise it holds
// the account id. An empty token is refused without asking the store.
ReferenceServer::Authenticated ReferenceServer::Authenticate(const ApiCall& call) {
    std::string token = call.Text("token");
    if (token.empty()) return Envelope::Failure(ErrorCode::TokenInvalid, "Token is missing.");
    return TokenAnswer(store_->CheckToken(token));
}

// A replaced token has its own error code, so the game can tell a login elsewhere from a token
// that ended or was not found. Unknown leaves the switch for the shared answer at the end.
ReferenceServer::Authenticated ReferenceServer::TokenAnswer(const AccountStore::TokenCheck& check) {
    switch (check.outcome) {
        case AccountStore::TokenCheck::Outcome::Live: return check.accountId;
        case AccountStore::TokenCheck::Outcome::Replaced:
            return Envelope::Failure(ErrorCode::OtherDeviceLoggedIn, "This account has logged in on another device.");
        case AccountStore::TokenCheck::Outcome::LoggedOut:
            return Envelope::Failure(ErrorCode::TokenInvalid, "Token has expired; please log in again.");
        case AccountStore::TokenCheck::Outcome::Unknown: break;
    }
    return Envelope::Failure(ErrorCode::TokenInvalid, "Token is invalid.");
}

}  // namespace server
