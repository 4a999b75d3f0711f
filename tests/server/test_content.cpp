#include "ServerFixture.h"

#include "platform/Files.h"
#include "platform/Sha256.h"
#include "platform/ZipArchive.h"
#include "server/Catalogue.h"

#include <fstream>
#include <set>

namespace {

class ContentTest : public ServerTest {};
VELMORA_OVER_BOTH_STORES(ContentTest);


TEST_P(ContentTest, VersionListsEveryPackageWithAChecksumThatMatchesWhatIsServed) {
    auto a = PostForm("version", {{"os_ver", "Linux"}, {"appVersion", "0.1.0"}, {"platform", "android-google-play"},
                                  {"lang", "en-US"}, {"appBundleID", "org.velmora"}, {"isFirstTime", "true"}});
    ASSERT_TRUE(a.success()) << a.text;
    const auto& result = a.body["result"];
    EXPECT_EQ(result["neeedToUpdate"], false);
    EXPECT_EQ(result["isForce"], 0);
    const auto& content = result["content"];
    ASSERT_TRUE(content["level"].is_object());
    size_t chapters = 0;
    for (const auto& level : Shipped().levels()) chapters += level.stages.size();
    ASSERT_EQ(content["question"].size(), chapters);
    const auto& firstLevel = Shipped().levels().front();
    EXPECT_EQ(content["question"][0]["stageId"], firstLevel.stages.at(0).id);
    EXPECT_EQ(content["question"][1]["stageId"], firstLevel.stages.at(1).id);

    ASSERT_TRUE(content["tncpp"].is_object());
    EXPECT_EQ(content["tncpp"]["version"], "1");
    // The level details are known by the catalogue's checksum, as the packaged record has it.
    auto catalogueText = platform::Files::ReadText(testsupport::SourceDir() / "content" / "level_details" / "levelstage.json");
    ASSERT_TRUE(catalogueText);
    EXPECT_EQ(content["level"]["checksum"], platform::Sha256::Of(*catalogueText));

    std::vector<Json> packages = {content["level"], content["question"][0], content["question"][1], content["tncpp"]};
    for (const auto& p : packages) {
        std::string url = p["url"];
        std::string prefix = "http://127.0.0.1:" + std::to_string(server_->port()) + "/packages/";
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        auto got = client_->Get(url.substr(url.find("/packages/")).c_str());
        ASSERT_TRUE(got);
        ASSERT_EQ(got->status, 200);
        EXPECT_EQ(got->body.size(), p["size"].get<std::uint64_t>());
        if (p != content["level"]) {
            EXPECT_EQ(platform::Sha256::Of(got->body), p["checksum"]);
        }
    }
    // Byte for byte the packaged copies the build made.
    for (const std::string name : {"level_details.zip", "tncpp.zip"}) {
        auto packaged = platform::Files::ReadText(std::filesystem::path(VELMORA_STREAMING_DIR) / name);
        ASSERT_TRUE(packaged) << name;
        EXPECT_EQ(client_->Get(("/packages/" + name).c_str())->body, *packaged) << name;
    }
    // The level details hold the catalogue and every definition; a stage's package its own questions.
    std::ofstream(data_ / "level.zip", std::ios::binary) << client_->Get("/packages/level_details.zip")->body;
    auto entries = platform::ZipArchive::List(data_ / "level.zip");
    ASSERT_TRUE(entries);
    std::set<std::string> names;
    for (const auto& e : *entries) names.insert(e.name);
    EXPECT_EQ(entries->back().name, "levelstage.json");  // last: its presence means the rest is there
    EXPECT_TRUE(names.count("question_1008.json"));
    EXPECT_EQ(names.size(), Shipped().sources().size() + 1);
    const auto& second = firstLevel.stages.at(1);
    std::ofstream(data_ / "s2.zip", std::ios::binary)
        << client_->Get(("/packages/questions_stage_" + std::to_string(second.id) + ".zip").c_str())->body;
    auto stageEntries = platform::ZipArchive::List(data_ / "s2.zip");
    ASSERT_TRUE(stageEntries);
    ASSERT_EQ(stageEntries->size(), second.questions.size());
    EXPECT_EQ((*stageEntries)[0].name, "question_" + std::to_string(second.questions.front().id) + ".json");

    for (std::string path : {"/packages/server.db", "/packages/..%2Fserver.db", "/packages/", "/server.db"})
        EXPECT_EQ(client_->Get(path.c_str())->status, 404) << path;
}

TEST_P(ContentTest, PackagesKeepTheirChecksumsAcrossRestartsAndAnOlderAppIsToldToUpdate) {
    auto first = PostForm("version", {{"appVersion", "0.1.0"}}).body["result"]["content"];
    server::ServerOptions options;
    options.latestAppVersion = "0.10.0";
    options.appUrl = "https://example.org/velmora";
    StartServer(options);
    auto again = PostForm("version", {{"appVersion", "0.9.3"}});
    EXPECT_EQ(again.body["result"]["content"]["level"]["checksum"], first["level"]["checksum"]);
    EXPECT_EQ(again.body["result"]["content"]["question"][1]["checksum"], first["question"][1]["checksum"]);
    EXPECT_EQ(again.body["result"]["neeedToUpdate"], true);
    EXPECT_EQ(again.body["result"]["appUrl"], "https://example.org/velmora");
    EXPECT_EQ(PostForm("version", {{"appVersion", "0.10.0"}}).body["result"]["neeedToUpdate"], false);
}

TEST_P(ContentTest, ListsAndDetailsComeFromTheCatalogueInTheAskedLanguage) {
    std::string token = Guest();
    auto levels = PostForm("question/level/list", {{"token", token}, {"lang", "zh-HK"}, {"product", "lc"}});
    ASSERT_TRUE(levels.success()) << levels.text;
    const auto& shippedLevel = Shipped().levels().front();
    ASSERT_EQ(levels.body["result"].size(), Shipped().levels().size());
    const auto& level = levels.body["result"][0];
    EXPECT_EQ(level["id"], shippedLevel.id);
    EXPECT_EQ(level["levelName"], "1");
    EXPECT_EQ(level["levelNickname"], "第一個星球");
    EXPECT_EQ(level["collectedStars"], 0);
    int totalStars = 0;
    for (const auto& chapter : shippedLevel.stages) totalStars += chapter.totalStars;
    EXPECT_EQ(level["totalStars"], totalStars);

    auto stages = PostForm("question/stage/list", {{"token", token}, {"levelId", "1"}, {"lang", "es-MX"}, {"product", "lc"}});
    ASSERT_TRUE(stages.success()) << stages.text;
    ASSERT_EQ(stages.body["result"].size(), shippedLevel.stages.size());
    const auto& chapter = stages.body["result"][0];
    const auto& shippedChapter = shippedLevel.stages.front();
    EXPECT_EQ(chapter["stageId"], shippedChapter.id);
    EXPECT_EQ(chapter["learningObjective"], "Moverse");
    EXPECT_EQ(chapter["unlocked"], true);
    EXPECT_EQ(stages.body["result"][1]["unlocked"], false);
    ASSERT_EQ(chapter["stages"].size(), shippedChapter.questions.size());
    const auto& question = chapter["stages"][0];
    const auto& shippedQuestion = shippedChapter.questions.front();
    EXPECT_EQ(question["question_id"], shippedQuestion.id);
    EXPECT_EQ(question["name"], "1");
    EXPECT_EQ(question["showTutorial"], shippedQuestion.showTutorial);
    EXPECT_EQ(question["info"]["objective"], "Usa los bloques de flecha para llevar al robot a la bandera.");
    const std::string file = shippedQuestion.stageText;
    EXPECT_EQ(question["checksum"], platform::Sha256::Of(file));

    auto detail = PostForm("question/detail", {{"token", token}, {"questionId", std::to_string(shippedQuestion.id)}});
    ASSERT_TRUE(detail.success());
    EXPECT_EQ(detail.body["result"], Json::parse(file));

    EXPECT_EQ(PostForm("question/detail", {{"token", token}, {"questionId", "7"}}).errorCode(), server::ErrorCode::NotFound);
    EXPECT_EQ(PostForm("question/detail", {{"token", token}, {"questionId", "10x"}}).errorCode(), server::ErrorCode::NotFound);
    EXPECT_EQ(PostForm("question/stage/list", {{"token", token}, {"levelId", "9"}}).errorCode(), server::ErrorCode::NotFound);
    EXPECT_EQ(PostForm("question/detail", {{"questionId", "1001"}}).errorCode(), server::ErrorCode::TokenInvalid);
}

// The level list names each level's picture and the server serves it, as it serves each
// question's briefing picture: the pictures the game rendered of the stages.
TEST_P(ContentTest, TheLevelAndBriefingPicturesAreServed) {
    auto levels = PostForm("question/level/list", {{"token", Guest()}, {"lang", "en-US"}});
    ASSERT_TRUE(levels.success()) << levels.text;
    const auto& first = Shipped().levels().front();
    const std::string path = levels.body["result"][0]["imagePath"];
    EXPECT_EQ(path, "/images/level_" + std::to_string(first.id) + ".png");
    const int firstQuestion = first.stages.front().questions.front().id;
    auto rendered = platform::Files::ReadText(testsupport::SourceDir() / "content" / "pictures" /
                                              ("question_" + std::to_string(firstQuestion) + ".png"));
    ASSERT_TRUE(rendered);
    auto got = client_->Get(path.c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(got->body, *rendered);
    EXPECT_EQ(got->body.substr(1, 3), "PNG");

    const auto& last = Shipped().levels().back().stages.back().questions.back();
    const std::string briefing = server::Catalogue::Localized(last.info["imagesAndText"][0]["image"], "en-US");
    EXPECT_EQ(briefing, "/images/question_" + std::to_string(last.id) + ".png");
    EXPECT_EQ(client_->Get(briefing.c_str())->status, 200);

    for (std::string bad : {"/images/question_999999.png", "/images/level_9.png", "/images/question_1.jpg",
                            "/images/..%2Fpictures%2Fquestion_1.png", "/images/General_2.png"})
        EXPECT_EQ(client_->Get(bad.c_str())->status, 404) << bad;
}

TEST_P(ContentTest, ACatalogueThatNamesAFileOutsideItsFolderIsRefused) {
    testsupport::TempDir content;
    std::filesystem::create_directories(content / "level_details");
    std::ofstream(content / "stage.json") << R"({"players": []})";
    std::ofstream(content / "level_details" / "levelstage.json")
        << R"({"levels":[{"id":3,"order":1,"stages":[{"id":30,"questions":[{"id":301,"order":"1","fileName":"question_301.json"}]}]}]})";
    auto sources = [&](const std::string& line) {
        std::ofstream(content / "level_details" / "question_sources.txt", std::ios::trunc) << line << "\n";
    };
    std::string error;
    sources("301||stage.json");
    auto ok = server::Catalogue::Load(content.path(), &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->FindQuestion(301)->stageText, R"({"players": []})");
    for (std::string bad : {"301||../stage.json", "301||/etc/hostname", "301||missing.json", "302||stage.json", "x||stage.json"}) {
        sources(bad);
        EXPECT_FALSE(server::Catalogue::Load(content.path(), &error)) << bad;
    }
    sources("301||stage.json");
    std::ofstream(content / "level_details" / "levelstage.json", std::ios::trunc) << R"({"levels":[{"id":3,"stages":["x"]}]})";
    EXPECT_FALSE(server::Catalogue::Load(content.path(), &error));

    // Another catalogue is served with --content (without terms: no "tncpp" in the version answer).
    std::ofstream(content / "level_details" / "levelstage.json", std::ios::trunc)
        << R"({"levels":[{"id":3,"order":1,"stages":[{"id":30,"questions":[{"id":301,"order":"1","fileName":"question_301.json"}]}]}]})";
    server::ServerOptions options;
    options.contentDir = content.path();
    StartServer(options);
    auto detail = PostForm("question/detail", {{"token", Guest()}, {"questionId", "301"}});
    EXPECT_EQ(detail.body["result"], Json::parse(R"({"players": []})"));
    EXPECT_FALSE(PostForm("version", {}).body["result"]["content"].contains("tncpp"));
}

}  // namespace
