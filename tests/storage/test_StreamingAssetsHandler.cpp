/*
 * Runs the complete bootstrap over a writable folder and a set of packaged assets, then compares
 * the unpacked files, the checksum rows and the preferences with the packages. Several tests first
 * damage or remove a package, or change the game mode, and some start again over the same folder
 * to see what a later start repairs or leaves alone. The rule behind them is that a checksum row
 * may exist only for a package that was fully unpacked. The last test skips the bootstrap and
 * hands checksum lines straight to the handler.
 */
#include "ContentChecks.h"
#include "StorageFixture.h"
#include "config/GameDataConstant.h"
#include "platform/ZipWriter.h"
#include "storage/AssetChecksumTable.h"

using platform::Files;
using storagetest::ErrorLogged;
namespace fs = std::filesystem;

namespace {
class BootstrapTest : public storagetest::StorageTest {
protected:
    // Counts the rows of one asset type with a direct query, independent of the table class that
    // wrote them.
    size_t Records(const std::string& type) {
        return DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)
            ->Query("SELECT * FROM asset_checksum WHERE asset_type = ?;", {type})
            .size();
    }
    // Every path under the writable folder with its last change.
    std::map<std::string, fs::file_time_type> Stamps() {
        // Comparing two of these maps reveals added, removed and rewritten files alike. Folders
        // are included, and a folder's time changes when an entry is created or deleted in it, so
        // even a short-lived file in a subfolder leaves a trace.
        std::map<std::string, fs::file_time_type> out;
        for (auto& e : fs::recursive_directory_iterator(persistent)) out[e.path().string()] = e.last_write_time();
        return out;
    }
};
}  // namespace

TEST_F(BootstrapTest, FirstStartUnpacksEveryPackageAndRecordsItsChecksums) {
    EXPECT_EQ(Bootstrap(), true);
    std::string missing;
    EXPECT_TRUE(storagetest::FullyUnpacked(streaming / "stage_images.zip", persistent, &missing)) << missing;
    EXPECT_TRUE(storagetest::FullyUnpacked(streaming / "tncpp.zip", persistent, &missing)) << missing;
    // This package unpacks below "JSON", whereas the two above go straight into the persistent
    // folder.
    EXPECT_TRUE(storagetest::FullyUnpacked(streaming / "level_details.zip", persistent / "JSON", &missing)) << missing;
    EXPECT_TRUE(Files::IsFile(persistent / "images/General_1.png"));
    for (const char* code : {"en_US", "zh_HK", "zh_CN", "es_MX", "th_TH"})
        EXPECT_TRUE(Files::IsFile(persistent / "tncpp" / (std::string(code) + ".txt"))) << code;

    EXPECT_EQ(storagetest::ClaimProblems(persistent, streaming), "");
    EXPECT_EQ(Records("TNCPP"), 1u);
    EXPECT_EQ(Records("LevelDetails"), 1u);
    // This type gets one row per entry of its checksum file, unlike the two above, which get a
    // single row for the whole package.
    EXPECT_EQ(Records("QuestionsByStage"), storagetest::ChecksumLines(streaming / "level_details_questionsbystage_checksum").size());
    EXPECT_EQ(AssetChecksumTable::GetAssetChecksum("QuestionsByStage", "1003"),
              storagetest::ChecksumLines(streaming / "level_details_questionsbystage_checksum")["1003"]);
    // The part before the checksum in this file is the version, and it goes to the preferences
    // rather than into the table.
    EXPECT_EQ(engine::Preferences::GetString(GameDataConstant::CachedTNCPPVersionKey),
              storagetest::ChecksumLines(streaming / "tncpp_version_and_checksum").begin()->first);
    // Nothing temporary stays behind.
    EXPECT_FALSE(Files::Exists(persistent / "Temp/file.zip"));
    // Looks for leftovers of unfinished file writes, whose names would carry the temporary marker.
    for (auto& e : fs::recursive_directory_iterator(persistent))
        EXPECT_EQ(e.path().filename().string().find(Files::kTempMarker), std::string::npos) << e.path();
}

TEST_F(BootstrapTest, SecondStartCopiesNothingAndWritesNoChecksum) {
    ASSERT_EQ(Bootstrap(), true);
    // Puts a value in every row that no package contains. If the second start wrote its checksums
    // again, this text would be lost.
    DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->Execute("UPDATE asset_checksum SET checksum = 'downloaded since';");
    // Closed before the stamps are taken, so that the test's own update is not counted as a change
    // made by the second start.
    DBCommonManager::CloseConnections();
    auto before = Stamps();
    engine::Debug::ClearHistory();
    EXPECT_EQ(Bootstrap(), true);
    EXPECT_EQ(Stamps(), before);
    EXPECT_EQ(AssetChecksumTable::GetAssetChecksum("TNCPP", std::nullopt), "downloaded since");
}

TEST_F(BootstrapTest, OutsideTheLearningCentreTheLevelDetailsAreNeverUnpacked) {
    // The second mode starts over the files and rows left by the first, so the single TNCPP row
    // also shows that nothing was recorded twice.
    for (auto mode : {GameConfigEnum::GameMode::ZUDA, GameConfigEnum::GameMode::Kestrin}) {
        GameConfig::SetGameMode(mode);
        EXPECT_EQ(Bootstrap(), true);
        EXPECT_FALSE(Files::Exists(persistent / "JSON"));
        EXPECT_EQ(Records("LevelDetails") + Records("QuestionsByStage"), 0u);
        EXPECT_EQ(Records("TNCPP"), 1u);
    }
    // ZUDA's root language is Traditional Chinese: its terms file is the presence mark.
    Files::Delete(persistent / "tncpp/zh_HK.txt");
    // The loop ended in the other mode, so this one has to be set again before the start that
    // should restore the deleted file.
    GameConfig::SetGameMode(GameConfigEnum::GameMode::ZUDA);
    EXPECT_EQ(Bootstrap(), true);
    EXPECT_TRUE(Files::IsFile(persistent / "tncpp/zh_HK.txt"));
}

TEST_F(BootstrapTest, ABrokenPackageFailsTheBootstrapAndIsNeitherUnpackedNorRecorded) {
    const std::string good = Files::ReadText(streaming / "tncpp.zip").value();
    // Cutting the last 30 bytes removes the record at the end of a zip that leads to its directory
    // (22 bytes when it has no comment), so the file still starts like an archive but cannot be
    // read as one.
    ASSERT_TRUE(Files::WriteAtomic(streaming / "tncpp.zip", good.substr(0, good.size() - 30)));
    EXPECT_EQ(Bootstrap(), false);
    EXPECT_TRUE(ErrorLogged("Failed to initialize TNCPP"));
    EXPECT_FALSE(Files::Exists(persistent / "tncpp"));
    EXPECT_FALSE(Files::Exists(persistent / "Temp/file.zip"));
    EXPECT_EQ(Records("TNCPP"), 0u);
    EXPECT_FALSE(Files::Exists(persistent / "JSON"));  // the bootstrap stopped there

    // A sound package at the next start.
    ASSERT_TRUE(Files::WriteAtomic(streaming / "tncpp.zip", good));
    // Runs over the folder the failed start left behind: the failure must not have left anything
    // that makes this start skip the package.
    EXPECT_EQ(Bootstrap(), true);
    EXPECT_EQ(Records("TNCPP"), 1u);
    EXPECT_EQ(storagetest::ClaimProblems(persistent, streaming), "");
}

TEST_F(BootstrapTest, AHostilePackageWritesNothingOutsideItsFolder) {
    {
        platform::ZipWriter w(streaming / "stage_images.zip");
        // An ordinary entry comes before the bad one. Its absence at the end shows that the whole
        // package was refused, not just unpacked up to the offending entry.
        w.AddFile("Resources/stage_images.txt", "x");
        w.AddFile("../escaped.txt", "evil");
        ASSERT_TRUE(w.Close());
    }
    EXPECT_EQ(Bootstrap(), false);
    EXPECT_TRUE(ErrorLogged("Failed to initialize StageImages"));
    // From the persistent folder, "../escaped.txt" would land exactly here.
    EXPECT_FALSE(Files::Exists(dir / "escaped.txt"));
    EXPECT_FALSE(Files::Exists(persistent / "Resources"));
}

TEST_F(BootstrapTest, AFailedDatabasePreparationEndsTheBootstrapBeforeAnyPackage) {
    // Without the packaged database the preparation fails, and since it precedes the packages,
    // none of their folders may appear.
    Files::Delete(streaming / "coding.db");
    EXPECT_EQ(Bootstrap(), false);
    EXPECT_FALSE(Files::Exists(persistent / "Resources"));
    EXPECT_FALSE(Files::Exists(persistent / "tncpp"));
}

TEST_F(BootstrapTest, AMissingChecksumFileIsLoggedAndSkipped) {
    Files::Delete(streaming / "level_details_questionsbystage_checksum");
    // Unlike a broken package, a missing checksum file does not fail the bootstrap: the error is
    // logged, this type gets no rows, and LevelDetails is still recorded.
    EXPECT_EQ(Bootstrap(), true);
    EXPECT_TRUE(ErrorLogged("Fail to insert Initial Assets Checksum. InitialAssetType : QuestionsByStage , checksum file does not exist : "));
    EXPECT_EQ(Records("QuestionsByStage"), 0u);
    EXPECT_EQ(Records("LevelDetails"), 1u);
}

TEST_F(BootstrapTest, ChecksumLines) {
    // The handler writes to the checksum table directly, so the databases must be ready even
    // though no bootstrap runs here.
    ASSERT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
    auto* holder = engine::GameObject::Create("h");
    auto* handler = holder->AddComponent<StreamingAssetsHandler>();
    using T = StreamingAssetsHandler::InitialAssetType;
    // Outer blanks are trimmed and the parts are split at "||": id 12, checksum "abc", and a third
    // part that is not used. The next two lines have no checksum part and add no row.
    handler->AddOrUpdateChecksum(T::QuestionsByStage, "  12||abc||ignored  ");
    handler->AddOrUpdateChecksum(T::QuestionsByStage, "13");
    handler->AddOrUpdateChecksum(T::QuestionsByStage, "   ");
    handler->AddOrUpdateChecksum(T::QuestionsByStage, "12||def");  // replaces
    // For this type the first part is not an id: "3" becomes the cached version in the
    // preferences, and "tn" is stored in a row that is found without an id.
    handler->AddOrUpdateChecksum(T::TNCPP, "3||tn");
    handler->AddOrUpdateChecksum(T::LevelDetails, "level||lv");
    EXPECT_EQ(AssetChecksumTable::GetAssetChecksum("QuestionsByStage", "12"), "def");
    // One row after four calls: "12" was replaced, not added again, and neither "13" nor the blank
    // line was stored.
    EXPECT_EQ(Records("QuestionsByStage"), 1u);
    EXPECT_EQ(AssetChecksumTable::GetAssetChecksum("TNCPP", std::nullopt), "tn");
    EXPECT_EQ(engine::Preferences::GetString(GameDataConstant::CachedTNCPPVersionKey), "3");
    EXPECT_EQ(AssetChecksumTable::GetAssetChecksum("LevelDetails", std::nullopt), "lv");
    // The lookup gives the same checksum with the id "level" as without one.
    EXPECT_EQ(AssetChecksumTable::GetAssetChecksum("LevelDetails", "level"), "lv");
}
