/*
 * Drives a running server through its HTTP endpoints and checks the JSON answers, the life of
 * tokens, the refusal of bad input and what ends up in the store and the log. The fixture gives
 * each test a server over an empty store, so a test creates the guests and accounts it needs and
 * relies on no other test. Guests and logins come over HTTP and yield the token that later
 * requests carry, while named accounts are put straight into the server's store. A test that needs
 * other server options restarts the server, which also replaces the client.
 */
#include "ServerFixture.h"

#include "platform/Files.h"
#include "platform/SqliteDatabase.h"
#include "server/EventStore.h"

#include <regex>

namespace {

class AccountsTest : public ServerTest {};
// TEST_P bodies run only where their suite is instantiated, so a new suite needs this line too.
// The Postgres half skips itself in SetUp when the cluster is unavailable.
VELMORA_OVER_BOTH_STORES(AccountsTest);


TEST_P(AccountsTest, EveryAnswerCarriesTheWholeEnvelope) {
    std::string token = Guest();
    // Form and JSON requests, good and bad, are mixed on purpose: the envelope must not depend on
    // the endpoint or the outcome.
    const std::vector<Answer> answers = {
        PostForm("version", {{"appVersion", "0.1.0"}, {"platform", "android-google-play"}, {"lang", "en-US"}}),
        PostForm("user/login/guest", {}),
        PostForm("user/profile", {{"token", token}}),
        PostForm("user/profile", {{"token", "nonsense"}}),
        PostForm("user/login", {{"username", "nobody"}, {"password", "x"}}),
        PostForm("question/level/list", {{"token", token}, {"lang", "en-US"}, {"product", "lc"}}),
        PostForm("question/detail", {{"token", token}, {"questionId", "999999"}}),
        PostJson("global/userProgress", {{"token", token}, {"product", "lc"}}),
        PostJson("result/offlineData", {{"token", token}, {"resultList", "not a list"}}),
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.text);
        // Must be an ASSERT: the lines below index the body, which Read leaves null when there is
        // no reply or the text is not JSON.
        ASSERT_TRUE(a.body.is_object());
        EXPECT_TRUE(a.body["success"].is_boolean());
        EXPECT_TRUE(a.body.contains("result"));
        EXPECT_TRUE(a.body["messages"].is_array());
        EXPECT_TRUE(a.body["result_info"].is_object());
        // The list does not say which requests should succeed; this only checks that the HTTP
        // status agrees with the body's own success flag.
        if (a.success()) {
            EXPECT_EQ(a.status, 200);
        } else {
            EXPECT_TRUE(a.body["errors"]["code"].is_number_integer());
            EXPECT_TRUE(a.body["errors"]["message"].is_string());
            EXPECT_GE(a.status, 400);
        }
    }
}

TEST_P(AccountsTest, AGuestGetsARandomTokenAndItsOwnProfile) {
    auto a = PostForm("user/login/guest", {});
    ASSERT_TRUE(a.success()) << a.text;
    const auto& user = a.body["result"];
    // regex_match has to cover the whole string, so this means exactly 32 lowercase hex digits.
    EXPECT_TRUE(std::regex_match(user["userToken"].get<std::string>(), std::regex("[0-9a-f]{32}")));
    EXPECT_GT(user["userId"].get<int>(), 0);
    EXPECT_EQ(user["ams_user_id"], user["userId"]);
    EXPECT_EQ(user["preferredLevel"], 1);  // the catalogue's first level and stage until chosen
    EXPECT_EQ(user["preferredStage"], 11);
    EXPECT_FALSE(user.contains("levels"));
    std::string token = user["userToken"];
    EXPECT_NE(Guest(), token);

    auto profile = PostForm("user/profile", {{"token", token}});
    ASSERT_TRUE(profile.success());
    EXPECT_EQ(profile.body["result"]["ams_user_id"], user["userId"]);
    EXPECT_EQ(profile.body["result"]["displayName"], user["displayName"]);

    // The name goes out with a space on each side and is read back below as "Mei", so the server
    // trims it before storing.
    auto put = PutJson("user/profile", {{"token", token}, {"displayName", " Mei "}, {"gender", "female"}});
    ASSERT_TRUE(put.success()) << put.text;
    profile = PostForm("user/profile", {{"token", token}});
    EXPECT_EQ(profile.body["result"]["displayName"], "Mei");
    EXPECT_EQ(profile.body["result"]["gender"], "female");
    // Each body has one bad field and is otherwise valid, so the refusal can only come from that
    // field: an empty name, one of 51 characters, an unknown gender.
    for (const Json& bad : {Json{{"token", token}, {"displayName", ""}, {"gender", "male"}},
                            Json{{"token", token}, {"displayName", std::string(51, 'x')}, {"gender", "male"}},
                            Json{{"token", token}, {"displayName", "Bo"}, {"gender", "robot"}}}) {
        auto answer = PutJson("user/profile", bad);
        EXPECT_EQ(answer.errorCode(), server::ErrorCode::BadRequest) << bad.dump();
    }
}

TEST_P(AccountsTest, PasswordsAreKeptAsArgon2idHashesAndTokensOnlyAsDigests) {
    ASSERT_TRUE(server_->store().AddAccount("ann", "correct horse"));
    EXPECT_FALSE(server_->store().AddAccount("ann", "another"));  // the name is taken

    auto wrong = PostForm("user/login", {{"username", "ann"}, {"password", "wrong horse"}});
    EXPECT_FALSE(wrong.success());
    EXPECT_EQ(wrong.errorCode(), server::ErrorCode::WrongCredentials);
    EXPECT_EQ(wrong.body["errors"].dump().find("Token"), std::string::npos);  // the game must not read it as expired
    // An unknown name gets the same code as a wrong password, so the code does not tell which
    // names exist. A login with neither name nor token is a malformed request instead.
    EXPECT_EQ(PostForm("user/login", {{"username", "nobody"}, {"password", "x"}}).errorCode(), server::ErrorCode::WrongCredentials);
    EXPECT_EQ(PostForm("user/login", {{"loginType", "1"}}).errorCode(), server::ErrorCode::BadRequest);

    std::string token = Login("ann", "correct horse");
    ASSERT_FALSE(token.empty());
    auto profile = PostForm("user/profile", {{"token", token}});
    EXPECT_EQ(profile.body["result"]["displayName"], "ann");

    // The server is stopped before the test opens the same store itself and reads its files.
    // TearDown stops it again, so Stop has to allow a second call.
    server_->Stop();
    {
        auto db = server::OpenStore(StoreAddress());
        auto rows = db->Run([](server::StoreSession& s) { return s.Query("SELECT password_hash FROM accounts WHERE username = ?", {"ann"}); });
        ASSERT_EQ(rows.size(), 1u);
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(rows[0].at("password_hash").ToString().rfind("$argon2id$", 0), 0u);
    }
    // Every file the store wrote: the SQLite file and its log, or the whole cluster once it has
    // written everything out (a stop checkpoints).
    std::vector<std::filesystem::path> files = {data_ / "server.db", data_ / "server.db-wal"};
    if (GetParam() == StoreKind::Postgres) {
        auto& cluster = testsupport::PostgresCluster::Shared();
        // Stop's default is the fast mode, which checkpoints; the immediate mode would not.
        // Listing the files while the server is down also keeps the folder from changing under the
        // iterator.
        ASSERT_TRUE(cluster.Stop());
        files.clear();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cluster.dataDir()))
            if (entry.is_regular_file()) files.push_back(entry.path());
        // The cluster is shared by the whole process, so later Postgres tests need it running
        // again.
        ASSERT_TRUE(cluster.Start());
    }
    bool hashWritten = false;  // the scan reads where the store writes
    for (const auto& file : files) {
        auto bytes = platform::Files::ReadText(file);
        // A listed file may be absent, such as the write-ahead log once SQLite has removed it;
        // hashWritten catches the case where nothing useful was read.
        if (!bytes) continue;
        hashWritten = hashWritten || bytes->find("$argon2id$") != std::string::npos;
        EXPECT_EQ(bytes->find("correct horse"), std::string::npos) << file;
        EXPECT_EQ(bytes->find(token), std::string::npos) << file;
    }
    EXPECT_TRUE(hashWritten);
    std::string log = AllLog();
    EXPECT_EQ(log.find("correct horse"), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
    // Shows that the log does record logins, so the two absences above are not those of an empty
    // log.
    EXPECT_NE(log.find("POST /api/user/login 200"), std::string::npos);
}

TEST_P(AccountsTest, ALoginElsewhereEndsTheOlderTokenWithCode1001AndLogoutEndsItsOwn) {
    ASSERT_TRUE(server_->store().AddAccount("bo", "pw"));
    // The account's token moves from first to second to third; each new login ends the one before.
    std::string first = Login("bo", "pw");
    std::string second = Login("bo", "pw");
    ASSERT_NE(first, second);

    auto old = PostForm("user/profile", {{"token", first}});
    EXPECT_EQ(old.errorCode(), server::ErrorCode::OtherDeviceLoggedIn);
    EXPECT_EQ(old.body["errors"].dump().find("Token"), std::string::npos);  // read as the other-device case, not expiry
    EXPECT_EQ(PostJson("global/userProgress", {{"token", first}}).errorCode(), server::ErrorCode::OtherDeviceLoggedIn);
    EXPECT_TRUE(PostForm("user/profile", {{"token", second}}).success());

    // A token handed over by another app logs this device in with a token of its own.
    auto handed = PostForm("user/login", {{"token", second}, {"loginType", "1"}, {"userType", "student"}});
    ASSERT_TRUE(handed.success()) << handed.text;
    std::string third = handed.body["result"]["userToken"];
    EXPECT_NE(third, second);
    EXPECT_EQ(PostForm("user/profile", {{"token", second}}).errorCode(), server::ErrorCode::OtherDeviceLoggedIn);

    ASSERT_TRUE(PostJson("user/logout", {{"token", third}}).success());
    auto after = PostForm("user/profile", {{"token", third}});
    // A token ended by its own logout is plainly invalid, whereas one replaced by a newer login
    // reports the other device.
    EXPECT_EQ(after.errorCode(), server::ErrorCode::TokenInvalid);
    EXPECT_NE(after.body["errors"].dump().find("Token"), std::string::npos);
    // An empty token, and one of the right form that was never issued.
    for (const std::string& token : {std::string(""), std::string("0123456789abcdef0123456789abcdef")}) {
        auto a = PostForm("user/profile", {{"token", token}});
        EXPECT_EQ(a.errorCode(), server::ErrorCode::TokenInvalid);
        EXPECT_NE(a.body["errors"].dump().find("Token"), std::string::npos);
    }
    // An ended token cannot be exchanged for a new one either.
    EXPECT_EQ(PostForm("user/login", {{"token", third}}).errorCode(), server::ErrorCode::TokenInvalid);
}

TEST_P(AccountsTest, OversizedDeepOrBrokenBodiesAreRefused) {
    std::string token = Guest();
    // 2 << 20 is 2,097,152 characters of padding. Only the HTTP status is checked here, not an
    // error code.
    auto huge = PostJson("result/offlineData", {{"token", token}, {"pad", std::string(2 << 20, 'x')}});
    EXPECT_EQ(huge.status, 413);
    // The brackets balance, so this is well-formed JSON, 201 levels deep with the outer object. It
    // is posted as raw text, as is the cut-off body below.
    std::string deep = R"({"token":")" + token + R"(","resultList":)" + std::string(200, '[') + std::string(200, ']') + "}";
    auto nested = Read(client_->Post("/api/result/offlineData", deep, "application/json"));
    EXPECT_EQ(nested.errorCode(), server::ErrorCode::BadRequest);
    auto broken = Read(client_->Post("/api/result/offlineData", R"({"token": "x", )", "application/json"));
    EXPECT_EQ(broken.errorCode(), server::ErrorCode::BadRequest);
    EXPECT_TRUE(PostForm("user/profile", {{"token", token}}).success());  // the server goes on
}

TEST_P(AccountsTest, ASecondServerCannotTakeThePortOfTheFirst) {
    testsupport::TempDir other;
    server::ServerOptions options;
    // A data folder of its own keeps the second server off the first one's files; the port is what
    // they contend for, and the error text confirms that reason.
    options.dataDir = other.path();
    options.contentDir = testsupport::SourceDir() / "content";
    options.port = server_->port();
    options.hashCost = server::Secrets::HashCost::Minimum();
    server::ReferenceServer second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
    EXPECT_TRUE(PostForm("user/login/guest", {}).success());
}

TEST_P(AccountsTest, EndpointsThatAreNotBuiltAreNotOffered) {
    std::string token = Guest();
    // The server runs with default options here; the question list answers only once a developer
    // credential is configured, as in the next test.
    for (std::string path : {"collaboration/getGroupDetails", "privateUse/getAllQuestions"}) {
        auto a = PostForm(path, {{"token", token}});
        EXPECT_EQ(a.status, 404) << path;
        EXPECT_FALSE(a.success()) << path;
    }
}

TEST_P(AccountsTest, TheDevelopersQuestionListOpensOnlyToTheConfiguredCredential) {
    server::ServerOptions options;
    options.developerCredential = "ZGD2UTwwiNBkQwL0";
    // Replaces the server and client made by SetUp; the data folder and store address stay the
    // same.
    StartServer(options);
    // PostForm sends no headers, hence this helper. An empty authorization leaves the header out
    // altogether.
    auto ask = [&](const std::string& authorization, const Fields& fields) {
        httplib::Headers headers;
        if (!authorization.empty()) headers.emplace("Authorization", authorization);
        httplib::Params params(fields.begin(), fields.end());
        return Read(client_->Post("/api/privateUse/getAllQuestions", headers, params));
    };
    EXPECT_EQ(ask("", {{"levelId", ""}, {"stageId", ""}}).errorCode(), server::ErrorCode::NoAccess);
    // Differs from the configured credential in its last character only.
    EXPECT_EQ(ask("ZGV2ZWxvcGVyOnB4", {}).errorCode(), server::ErrorCode::NoAccess);
    auto all = ask("ZGD2UTwwiNBkQwL0", {{"levelId", ""}, {"stageId", ""}});
    ASSERT_TRUE(all.success()) << all.text;
    // Empty filters select everything. The ASSERT also guards the index into the result below.
    ASSERT_EQ(all.body["result"].size(), Shipped().sources().size());
    const auto& first = Shipped().levels().front().stages.front().questions.front();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(all.body["result"][0], (Json{{"id", first.id}, {"filename_ref", first.fileName}}));
    const auto& second = Shipped().levels().front().stages.at(1);
    EXPECT_EQ(ask("ZGD2UTwwiNBkQwL0", {{"levelId", "1"}, {"stageId", std::to_string(second.id)}}).body["result"].size(),
              second.questions.size());
    // A chapter of another level is not the first level's.
    const std::string otherChapter = std::to_string(Shipped().levels().at(1).stages.front().id);
    // Both filters must match, so a chapter that exists but belongs to another level gives an
    // empty list.
    EXPECT_EQ(ask("ZGD2UTwwiNBkQwL0", {{"levelId", "1"}, {"stageId", otherChapter}}).body["result"].size(), 0u);
    EXPECT_EQ(ask("ZGD2UTwwiNBkQwL0", {{"levelId", "9"}, {"stageId", ""}}).body["result"].size(), 0u);
}

TEST_P(AccountsTest, EventLogBatchesAreStoredAsReceived) {
    Json batch = {{"contentList", Json::array({Json{{"event", "SelectLevel"}, {"isManuallyClicked", true}}, Json{{"event", "Run"}}})}};
    auto a = PostJson("v1/pixel", batch);
    ASSERT_TRUE(a.success()) << a.text;
    // Events are counted, not batches: one request with two entries gives 2.
    EXPECT_EQ(server_->events().Count(), 2);
    // An empty list, entries that are not objects, and no contentList at all.
    for (const Json& bad : {Json{{"contentList", Json::array()}}, Json{{"contentList", Json::array({1, 2})}}, Json{{"other", 1}}})
        EXPECT_EQ(PostJson("v1/pixel", bad).errorCode(), server::ErrorCode::BadRequest) << bad.dump();
    // The count is still 2, so a refused batch leaves nothing behind.
    EXPECT_EQ(server_->events().Count(), 2);
}

}  // namespace
