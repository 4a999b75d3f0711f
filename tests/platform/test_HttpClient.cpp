/*
 * Runs the HTTP client against a real local server and checks what each request ends with. The
 * fixture registers routes that echo, stall, cut a body short, redirect or return a chosen size,
 * then starts the server. A test sends a request with callbacks that fill an Outcome, and pumps
 * engine frames until one of them has run. A reply with any tested status, even 500, counts as a
 * response, while timeouts, broken transfers and refused requests end as a failure of a certain
 * kind. Log lines are collected too, since what they show and hide is part of the contract.
 */
#include "HttpTestServer.h"
#include "support/TestDirs.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "platform/HttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

using platform::HttpClient;
using platform::HttpFailure;
using platform::HttpProgress;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::RedirectRule;
using Kind = HttpFailure::Kind;

namespace {

// What one request ended with, and how often each callback ran.
struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    std::vector<HttpProgress> progress;
    // Counts final callbacks only, response or failure, and not progress. A value of 1 therefore
    // proves that a request ended exactly once.
    int calls = 0;
    bool ended() const { return calls > 0; }
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The sink keeps each line in log_, so tests can search for what was logged and for what
        // must not be.
        client_.SetLogSink([this](const std::string& line, bool) { log_.push_back(line); });
        auto& s = server_.server();
        // Echoes what arrived: method, path, query and form fields, content type, body.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            // The parameters may hold a name more than once; the assignment keeps the last value.
            // For a form post they include the decoded form fields, so one check serves both query
            // and form.
            nlohmann::ordered_json fields = nlohmann::ordered_json::object();
            for (const auto& [k, v] : req.params) fields[k] = v;
            nlohmann::ordered_json out = {{"method", req.method},
                                          {"path", req.path},
                                          {"fields", fields},
                                          {"contentType", req.get_header_value("Content-Type")},
                                          {"appClient", req.get_header_value("App-Client")},
                                          {"body", req.body}};
            res.set_content(out.dump(), "application/json");
        };
        s.Get("/echo", echo);
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Delete("/echo", echo);
        s.Get("/html500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html><body>Internal Server Error</body></html>", "text/html");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the reply far longer than the timeouts used by the tests. Stopping the server
            // wakes the wait early, so an abandoned request does not delay the end of a test by
            // three seconds.
            server_.Hold(3.0);
            res.set_content("late", "text/plain");
        });
        s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            // The length announced is 1000 bytes, but the first call delivers 20 and the second
            // returns false. The client thus sees a good status line followed by a body that never
            // completes.
            res.set_content_provider(1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;  // the connection closes after 20 of 1000 bytes
                sink.write("{\"success\": true, \"r", 20);
                return true;
            });
        });
        // /hop/N answers 307 naming /hop/N-1 until N is 0; /loop names itself.
        s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            if (n == 0) return res.set_content("arrived by " + req.method + " body=" + req.body, "text/plain");
            res.status = 307;
            // The target travels in a header named redirection instead of the standard Location,
            // so a client follows it only when its rule names that header.
            res.set_header("redirection", "/hop/" + std::to_string(n - 1));
        });
        // A POST is sent back to the same address. If the client repeated it as a POST it would
        // circle here; only a change to GET reaches the counting route above.
        s.Post(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 301;
            res.set_header("redirection", "/hop/" + std::string(req.matches[1]));
        });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 307;
            res.set_header("redirection", "/loop");
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // The header is set only when the query has "to", so the same route can give a
            // redirect status with or without a target.
            if (req.has_param("to")) res.set_header("redirection", req.get_param_value("to"));
            res.set_content("status page", "text/plain");
        });
        s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
        });
        s.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.body.size()), "text/plain");
        });
        server_.Start();
    }
    void TearDown() override {
        // The Outcome objects of the test body are already gone here while pending callbacks may
        // still refer to them, so requests are dropped before the engine is reset.
        client_.DropAll();
        engine::Engine::Reset();
    }

    // The callbacks hold the outcome by reference, so it must outlive the request. Without an
    // owner the reply is delivered regardless of scene changes; with one, delivery depends on that
    // owner still being alive.
    HttpClient::RequestId Send(HttpRequest request, Outcome& outcome, const engine::Lifetime* owner = nullptr) {
        return client_.Send(
            std::move(request),
            {[&outcome](const HttpResponse& r) {
                 outcome.response = r;
                 ++outcome.calls;
             },
             [&outcome](const HttpFailure& f) {
                 outcome.failure = f;
                 ++outcome.calls;
             },
             [&outcome](const HttpProgress& p) { outcome.progress.push_back(p); }},
            owner);
    }
    HttpRequest Get(const std::string& path) {
        HttpRequest r;
        r.url = server_.Url(path);
        return r;
    }
    // Runs frames until a final callback has run or the time is up, and returns false in the
    // second case. The frames are needed because callbacks are delivered from the frame loop. The
    // optional counter receives how many frames went by.
    bool Wait(const Outcome& o, double seconds = 5.0, int* frames = nullptr) {
        return testsupport::PumpUntil([&] { return o.ended(); }, seconds, frames);
    }
    std::string AllLog() const {
        std::string all;
        for (const auto& line : log_) all += line + "\n";
        return all;
    }

    testsupport::HttpTestServer server_;
    HttpClient client_;
    std::vector<std::string> log_;
};

TEST_F(HttpClientTest, MethodsFieldsAndBodiesArriveAsSent) {
    struct Case {
        std::string method;
        std::vector<std::pair<std::string, std::string>> fields;
        std::optional<std::string> body;
        std::string contentType;  // what the server must see
        std::string sentBody;
    };
    // GET and DELETE fields travel in the query, so their body stays empty. POST fields become a
    // form in which "ann&bo" is sent as ann%26bo; a bare & would split it into two fields. An
    // explicit body wins over fields, as the fourth case shows.
    const std::vector<Case> cases = {
        {"GET", {{"levelId", "3"}, {"lang", "en us"}}, std::nullopt, "application/json", ""},
        {"POST", {{"username", "ann&bo"}, {"empty", ""}}, std::nullopt, "application/x-www-form-urlencoded",
         "username=ann%26bo&empty="},
        {"POST", {}, std::nullopt, "application/x-www-form-urlencoded", ""},
        {"POST", {{"ignored", "1"}}, R"({"a":1})", "application/json", R"({"a":1})"},
        {"PUT", {}, R"({"displayName":"Zoë"})", "application/json", R"({"displayName":"Zoë"})"},
        {"DELETE", {{"id", "7"}}, std::nullopt, "application/json", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.sentBody);
        HttpRequest r = Get("/echo");
        r.method = c.method;
        r.fields = c.fields;
        r.body = c.body;
        // JSON is asked for in each case, yet a POST without a body must arrive with the form
        // type. The client has to replace this header there, or the server would not read the
        // fields.
        r.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}, {"App-Client", "org.velmora"}};
        Outcome o;
        Send(r, o);
        ASSERT_TRUE(Wait(o));
        ASSERT_TRUE(o.response) << (o.failure ? o.failure->message : "");
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.response->statusCode, 200);
        EXPECT_EQ(o.response->Header("Content-Type").value_or(""), "application/json");
        auto echo = nlohmann::json::parse(o.response->body);
        EXPECT_EQ(echo["method"], c.method);
        EXPECT_EQ(echo["appClient"], "org.velmora");
        EXPECT_EQ(echo["contentType"], c.contentType);
        EXPECT_EQ(echo["body"], c.sentBody);
        // Fields are compared only when no explicit body was given, since a body takes their
        // place. The value "en us" checks that a space survives the encoding.
        if (!c.body) {
            for (const auto& [name, value] : c.fields) EXPECT_EQ(echo["fields"][name], value) << name;
        }
    }
}

// The status does not decide between response and failure: the server answered, so the 500 goes to
// the response callback and is logged as a success. Callers have to look at statusCode themselves.
TEST_F(HttpClientTest, AnErrorStatusWithAnHtmlBodyIsAnAnswerAndItsBodyIsNotLogged) {
    Outcome o;
    Send(Get("/html500"), o);
    ASSERT_TRUE(Wait(o));
    ASSERT_TRUE(o.response);
    EXPECT_EQ(o.response->statusCode, 500);
    EXPECT_NE(o.response->body.find("Internal Server Error"), std::string::npos);
    EXPECT_NE(AllLog().find("[Response] Success, status code = 500"), std::string::npos);
    // The caller received the page in the response body, while the log holds the status without
    // that text.
    EXPECT_EQ(AllLog().find("Internal Server Error"), std::string::npos);
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOutWhileFramesGoOn) {
    HttpRequest r = Get("/slow");
    // 0.4 seconds against a reply held for 3 seconds, so the timeout comes first by a wide margin.
    r.timeoutSeconds = 0.4;
    Outcome o;
    Send(r, o);
    int frames = 0;
    ASSERT_TRUE(Wait(o, 5.0, &frames));
    ASSERT_TRUE(o.failure);
    EXPECT_EQ(o.failure->kind, Kind::Timeout);
    // No status line arrived, so the code stays 0, and the log line shows the same number.
    EXPECT_EQ(o.failure->statusCode, 0);
    EXPECT_GT(frames, 20);  // the frame loop kept running while the request waited
    EXPECT_NE(AllLog().find("[Response] Fail, status code = 0"), std::string::npos);
}

TEST_F(HttpClientTest, ABodyCutShortOrNoServerAtAllIsAFailure) {
    Outcome cut;
    Send(Get("/truncated"), cut);
    ASSERT_TRUE(Wait(cut));
    // The status and headers had arrived, but 20 of 1000 bytes are not an answer. The partial JSON
    // must not reach the response callback.
    ASSERT_TRUE(cut.failure);
    EXPECT_EQ(cut.failure->kind, Kind::Transport);

    int port = server_.port();
    // With the server stopped nothing listens on that port, so the connection itself fails. The
    // kind is Connect, which lets a caller tell an unreachable server from a transfer that broke
    // midway.
    server_.Stop();
    Outcome refused;
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/echo";
    Send(r, refused);
    ASSERT_TRUE(Wait(refused));
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->kind, Kind::Connect);
}

TEST_F(HttpClientTest, RedirectsFollowTheHeaderOnTheListedStatusesForAtMostFiveHops) {
    auto rule = RedirectRule::ByHeader("redirection");
    struct Case {
        std::string path;
        std::string method;
        std::optional<int> status;  // the answer reported, or nullopt for TooManyRedirects
        std::string body;
    };
    // From /hop/5 the path runs 4, 3, 2, 1, 0, which is five redirects and just allowed; /hop/6
    // would need a sixth. The POST to /hop/2 uses three: back to itself, then /hop/1 and /hop/0.
    // Statuses 302 and 308 are reported as they are even with a target, 303 is followed, and 301
    // without a target is reported too.
    const std::vector<Case> cases = {
        {"/hop/5", "GET", 200, "arrived by GET body="},
        {"/hop/6", "GET", std::nullopt, ""},
        {"/loop", "GET", std::nullopt, ""},
        {"/hop/2", "POST", 200, "arrived by GET body="},  // 301 to itself, then on as a GET without the body
        {"/status/302?to=/hop/0", "GET", 302, "status page"},
        {"/status/301", "GET", 301, "status page"},
        {"/status/303?to=/hop/0", "GET", 200, "arrived by GET body="},
        {"/status/308?to=/hop/0", "GET", 308, "status page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        HttpRequest r = Get(c.path);
        r.method = c.method;
        r.redirect = rule;
        // The final page repeats the body it received, so the expected empty "body=" proves that
        // the token was not carried along when the POST turned into a GET.
        if (c.method == "POST") r.body = R"({"token":"abc"})";
        Outcome o;
        Send(r, o);
        ASSERT_TRUE(Wait(o));
        EXPECT_EQ(o.calls, 1);
        if (c.status) {
            ASSERT_TRUE(o.response) << o.failure->message;
            EXPECT_EQ(o.response->statusCode, *c.status);
            EXPECT_EQ(o.response->body, c.body);
        } else {
            ASSERT_TRUE(o.failure);
            EXPECT_EQ(o.failure->kind, Kind::TooManyRedirects);
        }
    }
    // The log gathers the lines of all cases above, so these checks come after the loop.
    EXPECT_NE(AllLog().find("Handling status Code 307"), std::string::npos);
    EXPECT_NE(AllLog().find("[Request] Handling redirection Code /hop/0"), std::string::npos);
}

// Following redirects has to be asked for. With no rule the caller gets the 307 and its header,
// and the lookup by "Redirection" finds "redirection", as header names ignore case.
TEST_F(HttpClientTest, WithoutARuleARedirectIsReportedAsItIs) {
    Outcome o;
    Send(Get("/hop/1"), o);
    ASSERT_TRUE(Wait(o));
    ASSERT_TRUE(o.response);
    EXPECT_EQ(o.response->statusCode, 307);
    EXPECT_EQ(o.response->Header("Redirection").value_or(""), "/hop/0");
}

// An empty component that serves only as the owner whose lifetime decides whether a reply is
// delivered.
struct Holder : engine::Component {};

TEST_F(HttpClientTest, AReplyAfterItsOwnerWasDestroyedReachesNobody) {
    engine::SceneManager::RegisterScene("First", [] { engine::GameObject::Create("screen")->AddComponent<Holder>(); });
    engine::SceneManager::RegisterScene("Second", [] {});
    engine::SceneManager::LoadScene("First");
    // The frame lets the scene change take effect; before it the object "screen" could not be
    // relied on to exist.
    engine::Engine::Frame();
    auto* holder = engine::GameObject::Find("screen")->GetComponent<Holder>();
    ASSERT_NE(holder, nullptr);

    HttpRequest slow = Get("/slow");
    slow.timeoutSeconds = 0.3;  // would fail soon; its owner is gone before that
    Outcome lost, lostSlow, kept;
    Send(Get("/bytes/100"), lost, holder);
    Send(slow, lostSlow, holder);
    Send(Get("/bytes/100"), kept);  // no owner: always delivered

    engine::SceneManager::LoadScene("Second");  // the holder goes at the end of this frame
    // The request without an owner shows that replies are still being delivered, so the silence of
    // the other two comes from their lost owner and not from a stalled client.
    ASSERT_TRUE(Wait(kept));
    // The result is not checked here because inFlight is tested below. The extra frames after it
    // give a wrongly kept callback time to run and be counted.
    testsupport::PumpUntil([&] { return client_.inFlight() == 0; }, 2.0);
    engine::Engine::RunFrames(30);
    EXPECT_EQ(lost.calls, 0);
    EXPECT_EQ(lostSlow.calls, 0);
    EXPECT_TRUE(lost.progress.empty());
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(client_.inFlight(), 0);
    EXPECT_NE(AllLog().find("Dropped, its owner is gone"), std::string::npos);
}

TEST_F(HttpClientTest, CancelEndsARequestOnceWithACancelledFailure) {
    Outcome o;
    // Only the failure callback is set. The response and progress callbacks are null, which the
    // client must accept.
    auto id = client_.Send(Get("/slow"), {nullptr, [&](const HttpFailure& f) {
                                              o.failure = f;
                                              ++o.calls;
                                          },
                                          nullptr});
    // A few frames let the request get under way, and the held route makes sure that it has not
    // been answered when it is cancelled.
    engine::Engine::RunFrames(3);
    EXPECT_TRUE(client_.Cancel(id));
    EXPECT_FALSE(client_.Cancel(id));  // only once
    // A caller can therefore cancel in the middle of its own work without its failure callback
    // running underneath it.
    EXPECT_EQ(o.calls, 0);             // not inside Cancel: at the next pump
    engine::Engine::RunFrames(3);
    ASSERT_EQ(o.calls, 1);
    EXPECT_EQ(o.failure->kind, Kind::Cancelled);
    EXPECT_EQ(client_.inFlight(), 0);
    // An id that was never handed out is answered with false, just like one that was already
    // cancelled.
    EXPECT_FALSE(client_.Cancel(12345));
}

TEST_F(HttpClientTest, ProgressCountsTheUploadAndTheDownload) {
    HttpRequest up = Get("/upload");
    up.method = "POST";
    // 1 << 20 is 1048576 bytes. The server replies with the size it received, so the body check
    // confirms the arrival independently of the progress figures.
    up.body = std::string(1 << 20, 'u');
    Outcome sent;
    Send(up, sent);
    ASSERT_TRUE(Wait(sent));
    ASSERT_TRUE(sent.response);
    EXPECT_EQ(sent.response->statusCode, 200);
    EXPECT_EQ(sent.response->body, std::to_string(1 << 20));
    // Stops the test when no progress was reported, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(sent.progress.empty());
    EXPECT_EQ(sent.progress.back().uploaded, 1u << 20);
    EXPECT_EQ(sent.progress.back().uploadTotal, 1u << 20);

    Outcome got;
    Send(Get("/bytes/3000000"), got);
    ASSERT_TRUE(Wait(got));
    ASSERT_TRUE(got.response);
    EXPECT_EQ(got.response->body.size(), 3000000u);
    ASSERT_FALSE(got.progress.empty());
    EXPECT_EQ(got.progress.back().downloadTotal, 3000000u);
    // The last report must cover the whole body, so a progress bar driven by it ends full and not
    // slightly short.
    EXPECT_EQ(got.progress.back().downloaded, 3000000u);
    EXPECT_DOUBLE_EQ(got.progress.back().DownloadFraction(), 1.0);
    // Starts at 1 to compare each report with the one before it. Equal values are allowed, a
    // falling count is not.
    for (size_t i = 1; i < got.progress.size(); ++i) EXPECT_GE(got.progress[i].downloaded, got.progress[i - 1].downloaded);
}

TEST_F(HttpClientTest, ADownloadToAFileAppearsOnlyWhenComplete) {
    testsupport::TempDir dir;
    HttpRequest r = Get("/bytes/200000");
    // The folder "packages" does not exist yet, so the client has to create it before writing.
    r.downloadPath = dir / "packages" / "level.zip";
    Outcome ok;
    Send(r, ok);
    ASSERT_TRUE(Wait(ok));
    ASSERT_TRUE(ok.response);
    // The bytes went to the file, so they are not held in memory as well. Code that downloads to a
    // path must read the file and not the body.
    EXPECT_TRUE(ok.response->body.empty());
    EXPECT_EQ(std::filesystem::file_size(dir / "packages" / "level.zip"), 200000u);
    EXPECT_FALSE(std::filesystem::exists(dir / "packages" / "level.zip.part"));

    HttpRequest cut = Get("/truncated");
    // The same cut transfer as before, now to a file. Neither the final name nor the .part file
    // may remain, or a later run could take 20 bytes for a whole download.
    cut.downloadPath = dir / "cut.json";
    Outcome failed;
    Send(cut, failed);
    ASSERT_TRUE(Wait(failed));
    ASSERT_TRUE(failed.failure);
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.json.part"));

    // A regular file takes the place of the parent folder, so the folder cannot be created. The
    // server is fine, and the kind must say that the writing failed, not the transfer.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    HttpRequest blocked = Get("/bytes/10");
    blocked.downloadPath = dir / "blocker" / "x.zip";
    Outcome unwritable;
    Send(blocked, unwritable);
    ASSERT_TRUE(Wait(unwritable));
    ASSERT_TRUE(unwritable.failure);
    EXPECT_EQ(unwritable.failure->kind, Kind::WriteFailed);
}

// A file system that fills up: the process may write no file beyond 64 KiB (writes past it
// fail as they would on a full disk).
TEST_F(HttpClientTest, ADownloadThatCannotBeWrittenFailsAndLeavesNoFile) {
    testsupport::TempDir dir;
    struct sigaction ignore {}, saved {};
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignoring it makes
    // the write return an error instead, so it must be ignored before the limit is set.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit{}, before{};
    getrlimit(RLIMIT_FSIZE, &before);
    limit = before;
    // Only the soft limit is lowered. The hard limit stays, which is what allows the process to
    // raise the value again afterwards.
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    // 1000000 bytes against a limit of 65536, so the first part can be written and the failure
    // comes in the middle of the download.
    HttpRequest r = Get("/bytes/1000000");
    r.downloadPath = dir / "big.zip";
    Outcome o;
    Send(r, o);
    // The result is kept and not asserted at once. A failed ASSERT would leave the test with the
    // limit still in force and break file writes in the tests after it.
    bool ended = Wait(o);
    // The limit goes back first and the signal handling second, so at no moment can the limit be
    // hit while the signal would end the process.
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &saved, nullptr);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(o.failure);
    EXPECT_EQ(o.failure->kind, Kind::WriteFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "big.zip"));
    EXPECT_FALSE(std::filesystem::exists(dir / "big.zip.part"));
}

TEST_F(HttpClientTest, AnAnswerLargerThanTheCapFails) {
    HttpRequest r = Get("/bytes/5000");
    // The body has 5000 bytes, 904 more than allowed. The request must fail as a whole instead of
    // returning the first 4096.
    r.maxBodyBytes = 4096;
    Outcome o;
    Send(r, o);
    ASSERT_TRUE(Wait(o));
    ASSERT_TRUE(o.failure);
    EXPECT_EQ(o.failure->kind, Kind::TooLarge);
}

TEST_F(HttpClientTest, LogsMaskPasswordsAndTokensAndWithholdBodiesThatCarryThem) {
    // Seven numbered secrets are spread over the four requests: one in the query, three in form
    // fields, two in JSON and one in a raw body. The loop below can then name the one that leaked.
    HttpRequest form = Get("/echo?token=query-secret-1&lang=en");
    form.method = "POST";
    form.fields = {{"username", "ann"}, {"password", "pw-secret-2"}, {"guestToken", "guest-secret-3"}, {"token", "tok-secret-4"}};
    HttpRequest json = Get("/echo");
    json.method = "POST";
    // The second token sits in an object inside an array, so masking only the top level of the
    // JSON would miss it.
    json.body = R"({"token":"tok-secret-5","resultList":[{"questionId":"4","userToken":"tok-secret-6"}],"lang":"en"})";
    HttpRequest raw = Get("/echo");
    raw.method = "POST";
    // This body is not JSON, so single values cannot be masked by key. It mentions a password and
    // is withheld whole, with just its length of 24 bytes in the log.
    raw.body = "password=pw-secret-7&x=1";
    HttpRequest plain = Get("/echo");
    plain.method = "POST";
    // The counterpart: text without a sensitive name is logged in full, so the masking does not
    // make the log useless.
    plain.body = "nothing to hide";
    for (auto* r : {&form, &json, &raw, &plain}) {
        Outcome o;
        Send(*r, o);
        ASSERT_TRUE(Wait(o));
        ASSERT_TRUE(o.response);
    }
    std::string all = AllLog();
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(all.find("secret-" + std::to_string(i)), std::string::npos) << i;
    // Masking replaces only the values. Names, order and harmless values such as lang=en and ann
    // stay readable, in the address as well as in the fields.
    EXPECT_NE(all.find("[Request] Url = " + server_.Url("/echo?token=****&lang=en") +
                       " ; wwwParams : username = ann , password = **** , guestToken = **** , token = **** ; body = "),
              std::string::npos)
        << all;
    EXPECT_NE(all.find(R"(body = {"token":"****","resultList":[{"questionId":"4","userToken":"****"}],"lang":"en"})"),
              std::string::npos);
    EXPECT_NE(all.find("body = <withheld: 24 bytes>"), std::string::npos);
    EXPECT_NE(all.find("wwwParams : <null>  ; body = nothing to hide"), std::string::npos);
}

TEST_F(HttpClientTest, BadRequestsFailWithoutReachingTheNetwork) {
    HttpRequest method = Get("/echo");
    // A method outside the ones echoed above is refused as invalid rather than passed on to the
    // server.
    method.method = "PATCH";
    HttpRequest scheme;
    // Only the scheme is wrong here. Accepting it would let an address read local files through
    // the client.
    scheme.url = "file:///etc/passwd";
    HttpRequest header = Get("/echo");
    // The line break inside the value would end this header and begin a second one named Injected,
    // so the request must be refused, not sent with the value altered.
    header.headers = {{"X-Evil", "a\r\nInjected: 1"}};
    for (auto* r : {&method, &scheme, &header}) {
        Outcome o;
        Send(*r, o);
        ASSERT_TRUE(Wait(o));
        ASSERT_TRUE(o.failure);
        EXPECT_EQ(o.failure->kind, Kind::InvalidRequest);
    }
}

}  // namespace
