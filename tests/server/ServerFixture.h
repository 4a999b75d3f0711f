#pragma once

// The reference server started in the test's own process on 127.0.0.1, with a fresh data
// folder, the repository's content, and a client that speaks the game's forms. Every test runs
// once over each store: the SQLite files in the data folder, and a fresh database of a
// PostgreSQL cluster of the test process's own.

#include "PostgresCluster.h"
#include "support/TestDirs.h"

#include "server/AccountStore.h"
#include "server/Catalogue.h"
#include "server/ReferenceServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// Runs a suite of ServerTest over both stores.
#define VELMORA_OVER_BOTH_STORES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName)

class ServerTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // The repository's catalogue, as the server serves it: tests take their ids and counts from it.
    static const server::Catalogue& Shipped() {
        static const server::Catalogue catalogue = [] {
            std::string error;
            auto loaded = server::Catalogue::Load(testsupport::SourceDir() / "content", &error);
            if (!loaded) throw std::runtime_error("the shipped catalogue does not load: " + error);
            return std::move(*loaded);
        }();
        return catalogue;
    }
    // The ids of a chapter's questions, in order.
    static std::vector<int> QuestionIds(const server::Catalogue::Stage& chapter) {
        std::vector<int> ids;
        for (const auto& q : chapter.questions) ids.push_back(q.id);
        return ids;
    }
    using Json = nlohmann::ordered_json;
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Answer {
        int status = 0;
        std::string text;
        Json body;  // null when the text is not JSON
        int errorCode() const { return body.is_object() && body["errors"].is_object() ? body["errors"].value("code", 0) : 0; }
        bool success() const { return body.is_object() && body.value("success", false); }
    };

    void SetUp() override {
        if (GetParam() == StoreKind::Postgres) {
            auto& cluster = testsupport::PostgresCluster::Shared();
            if (!cluster.available()) GTEST_SKIP() << "PostgreSQL store not tested: " << cluster.whyUnavailable();
            storeAddress_ = cluster.NewDatabase();
        }
        StartServer();
    }
    // The store the server keeps its accounts in, as `--store` names it.
    std::string StoreAddress() const {
        return storeAddress_.empty() ? "sqlite:" + (data_ / "server.db").string() : storeAddress_;
    }
    void TearDown() override {
        if (server_) server_->Stop();
    }

    void StartServer(server::ServerOptions options = {}) {
        if (server_) server_->Stop();
        options.dataDir = data_.path();
        options.store = storeAddress_;
        if (options.contentDir.empty()) options.contentDir = testsupport::SourceDir() / "content";
        options.hashCost = server::Secrets::HashCost::Minimum();
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
        server_ = std::make_unique<server::ReferenceServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }

    static Answer Read(const httplib::Result& r) {
        Answer a;
        if (!r) return a;
        a.status = r->status;
        a.text = r->body;
        a.body = Json::parse(r->body, nullptr, false);
        if (a.body.is_discarded()) a.body = nullptr;
        return a;
    }
    Answer PostForm(const std::string& path, const Fields& fields) {
        httplib::Params params;
        for (const auto& [k, v] : fields) params.emplace(k, v);
        return Read(client_->Post(("/api/" + path).c_str(), params));
    }
    Answer PostJson(const std::string& path, const Json& body) {
        return Read(client_->Post(("/api/" + path).c_str(), body.dump(), "application/json"));
    }
    Answer PutJson(const std::string& path, const Json& body) {
        return Read(client_->Put(("/api/" + path).c_str(), body.dump(), "application/json"));
    }

    // A new guest's token.
    std::string Guest() {
        auto a = PostForm("user/login/guest", {});
        EXPECT_TRUE(a.success()) << a.text;
        return a.body["result"].value("userToken", "");
    }
    std::string Login(const std::string& user, const std::string& password) {
        auto a = PostForm("user/login", {{"username", user}, {"password", password}, {"loginType", "1"}, {"userType", "student"},
                                         {"guestToken", ""}});
        EXPECT_TRUE(a.success()) << a.text;
        return a.success() ? a.body["result"].value("userToken", "") : "";
    }
    // A play of a question as the game sends it just after the stage ends.
    static Json LivePlay(const std::string& token, int questionId, int stars, int timeSpend, const std::string& status = "complete") {
        return Json{{"token", token},
                    {"lang", "en"},
                    {"questionId", std::to_string(questionId)},
                    {"status", status},
                    {"trialsList",
                     Json::array({Json{{"answer", Json::array()}, {"starCollected", stars}, {"collectablesCollected", 1},
                                       {"timeSpend", timeSpend}, {"order", 1}}})}};
    }
    // The same play as a saved row of the device's queue sends it.
    static Json SavedPlay(int userId, long long createdAt, const Json& live) {
        Json saved = {{"userId", std::to_string(userId)}, {"createdAt", std::to_string(createdAt)}};
        for (auto it = live.begin(); it != live.end(); ++it)
            if (it.key() != "token" && it.key() != "lang") saved[it.key()] = it.value();
        return saved;
    }
    std::string AllLog() {
        std::lock_guard lock(logMutex_);
        std::string all;
        for (const auto& line : log_) all += line + "\n";
        return all;
    }

    testsupport::TempDir data_;
    std::string storeAddress_;  // empty: the SQLite files in data_
    std::unique_ptr<server::ReferenceServer> server_;
    std::unique_ptr<httplib::Client> client_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};
