/*
 * Unpacks the zips shipped with the app into the writable folder at start-up and records their
 * checksums. HandleProjectStreamingAssets drives it: it clears leftovers, then takes the stage
 * images, the terms and, in one edition, the level details in turn, skipping what is already
 * there. CopyPackage turns GameUtil's callback into something a coroutine can await, and
 * InsertInitialAssetsChecksum does the same for reading a checksum file before storing its lines.
 * The packages must go one after another, since each passes through the same temporary zip. The
 * first failed copy ends the sequence.
 */
#include "storage/StreamingAssetsHandler.h"

#include "config/FrameworkConstant.h"
#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "platform/Files.h"
#include "config/LangType.h"
#include "storage/AssetChecksumTable.h"
#include "storage/DBCommonManager.h"
#include "storage/GameUtil.h"

#include <filesystem>
#include <memory>
#include <optional>

using platform::Files;
namespace fs = std::filesystem;

namespace {
constexpr auto kCategory = Log::Category::System;

// The folders are read from the application at every start (the shared constants keep the
// first ones they saw, which is the same folder in the game).
fs::path Persistent() { return engine::Application::persistentDataPath(); }
fs::path Streaming() { return engine::Application::streamingAssetsPath(); }
fs::path JsonFolder() { return Persistent() / FrameworkConstant::LocalJSONFileFolderName; }

// The terms file of the edition's root language in the unpacked terms folder.
fs::path RootLanguageTermsFile() {
    // The ZUDA edition looks for the Traditional Chinese terms, any other edition for the English
    // ones.
    LangType root = GameConfig::GameMode() == GameConfigEnum::GameMode::ZUDA ? LangType::TraditionalChinese : LangType::English;
    // When the language has no code of its own, the name falls back to "en_US.txt".
    return Persistent() / "tncpp" / (GetLangCodeForTNCPP(root).value_or("en_US") + ".txt");
}

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    // For "  a b\r\n" the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters
    // remain: "a b". A blank string returns early, because substr would throw on npos.
    size_t start = s.find_first_not_of(blanks);
    if (start == std::string::npos) return "";
    return s.substr(start, s.find_last_not_of(blanks) - start + 1);
}

// With "," as delimiter, "a,b" pushes "a", moves start to 2 and then pushes the rest, "b". A
// string without the delimiter comes back as one element, and a trailing delimiter adds an empty
// one. The delimiter must not be empty: start would then never advance and the loop would not end.
std::vector<std::string> Split(const std::string& s, const std::string& delimiter) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at = s.find(delimiter); at != std::string::npos; at = s.find(delimiter, start)) {
        out.push_back(s.substr(start, at - start));
        start = at + delimiter.size();
    }
    out.push_back(s.substr(start));
    return out;
}
}  // namespace

std::string StreamingAssetsHandler::InitialAssetTypeName(InitialAssetType type) {
    switch (type) {
        case InitialAssetType::LevelDetails: return "LevelDetails";
        case InitialAssetType::QuestionsByStage: return "QuestionsByStage";
        case InitialAssetType::TNCPP: return "TNCPP";
    }
    // Reached only by a value outside the enumerators, so that log lines can still show its
    // number.
    return std::to_string(static_cast<int>(type));
}

// Has to run before the first copy. If the app stops between copying a package and deleting the
// temporary zip, that zip is still in Temp at the next start.
void StreamingAssetsHandler::RemoveLeftoversOfAnInterruptedStart() {
    for (const fs::path& folder : {Persistent(), JsonFolder(), Persistent() / "Temp"}) Files::RemoveStaleTemporaries(folder);
    Files::Delete(Persistent() / "Temp" / "file.zip");
}

// One marker file stands for a whole package, which works because an extraction is all or nothing.
// LevelDetails and QuestionsByStage share a marker as they are unpacked from the same zip.
bool StreamingAssetsHandler::CheckIsNeedToCopyAssets(InitialAssetType initialAssetType) {
    const std::string name = InitialAssetTypeName(initialAssetType);
    QVLOG_Normal("Start CheckIsNeedToCopyAssets : " + name, kCategory);
    bool need = false;
    switch (initialAssetType) {
        case InitialAssetType::LevelDetails:
        case InitialAssetType::QuestionsByStage:
            need = !Files::IsFile(JsonFolder() / GameDataConstant::LevelDetailsJSONFileName);
            break;
        case InitialAssetType::TNCPP: need = !Files::IsFile(RootLanguageTermsFile()); break;
    }
    QVLOG_Normal("Finish CheckIsNeedToCopyAssets : " + name + "   Result : " + (need ? "True" : "False"), kCategory);
    return need;
}

// The outcome goes out through isSuccess, which must stay valid until the task ends; the caller
// here keeps it in its own coroutine frame and awaits the task. It starts as false, so leaving
// early without a GameUtil counts as a failure.
engine::Task StreamingAssetsHandler::CopyPackage(std::string zipPath, std::string destFolder, bool* isSuccess) {
    *isSuccess = false;
    GameUtil* util = engine::Singleton<GameUtil>::Instance();
    if (!util) co_return;
    // Three states are needed: no value while the copy runs, then true or false. The shared
    // pointer keeps the slot alive for the callback even if this coroutine is gone.
    auto result = std::make_shared<std::optional<bool>>();
    util->CopyLocalFile(zipPath, destFolder, true, [result](bool ok) { *result = ok; });
    // Awaitables that own objects are named: a temporary in a co_await expression is not
    // destroyed reliably by this compiler.
    engine::WaitUntil copied([result] { return result->has_value(); });
    co_await copied;
    *isSuccess = **result;
}

// Sets IsHandleStreamingAssetsSuccess only to false, when a copy fails; on success the flag keeps
// the value it had before.
engine::Task StreamingAssetsHandler::HandleProjectStreamingAssets() {
    RemoveLeftoversOfAnInterruptedStart();
    bool ok = false;

    // The presence of the Resources folder alone decides whether the stage images are skipped;
    // unlike the later packages, no checksum is recorded for them.
    if (Files::IsFolder(Persistent() / "Resources")) {
        QVLOG_Normal("Resources already exist in persistent path", kCategory);
    } else {
        const std::string zip = (Streaming() / "stage_images.zip").string();
        const std::string into = Persistent().string();
        co_await CopyPackage(zip, into, &ok);
        if (!ok) {
            IsHandleStreamingAssetsSuccess = false;
            engine::Debug::LogError("[StreamingAssetsHandler] Failed to initialize StageImages");
            co_return;
        }
        QVLOG_Normal("StageImagesCopyfinished", kCategory);
    }

    if (!CheckIsNeedToCopyAssets(InitialAssetType::TNCPP)) {
        QVLOG_Normal("TNCPP already exist in persistent path", kCategory);
    } else {
        const std::string zip = (Streaming() / "tncpp.zip").string();
        const std::string into = Persistent().string();
        co_await CopyPackage(zip, into, &ok);
        if (!ok) {
            IsHandleStreamingAssetsSuccess = false;
            engine::Debug::LogError("[StreamingAssetsHandler] Failed to initialize TNCPP");
            co_return;
        }
        QVLOG_Normal("TNCPP Copy Finished", kCategory);
        // Comes after the copy has succeeded, so the database does not list terms that were never
        // unpacked. A failure in here is logged and the start carries on.
        co_await InsertInitialAssetsChecksum(InitialAssetType::TNCPP);
    }

    // Other editions skip the level details entirely, both the copy and the checksums.
    if (GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter) {
        if (!CheckIsNeedToCopyAssets(InitialAssetType::LevelDetails)) {
            QVLOG_Normal("Level details JSONs already exist in persistent path", kCategory);
        } else {
            const std::string zip = (Streaming() / "level_details.zip").string();
            // This package goes into the JSON folder, where CheckIsNeedToCopyAssets looks for its
            // marker, and not into the root of the writable folder like the other two.
            const std::string into = JsonFolder().string();
            co_await CopyPackage(zip, into, &ok);
            if (!ok) {
                IsHandleStreamingAssetsSuccess = false;
                engine::Debug::LogError("[StreamingAssetsHandler] Failed to initialize LevelDetails");
                co_return;
            }
            QVLOG_Normal("LevelDetailsCopyFinished", kCategory);
            // An account made before the copy read no catalogue yet.
            if (engine::Singleton<AccountManager>::Exists())
                if (LCStatusStore* status = engine::Singleton<AccountManager>::Instance()->levelManager_LC.get())
                    status->InitOrRefreshDetails();
            // One zip brings two checksum files, one for the level details and one for the
            // questions, so both are recorded after the single copy.
            co_await InsertInitialAssetsChecksum(InitialAssetType::LevelDetails);
            co_await InsertInitialAssetsChecksum(InitialAssetType::QuestionsByStage);
        }
    }
    QVLOG_Normal("Finished initialize default game content", kCategory);
}

engine::Task StreamingAssetsHandler::InsertInitialAssetsChecksum(InitialAssetType initialAssetType) {
    const std::string name = InitialAssetTypeName(initialAssetType);
    QVLOG_Normal("Start InsertInitialAssetsChecksum : " + name, kCategory);
    fs::path file;
    switch (initialAssetType) {
        case InitialAssetType::LevelDetails: file = Streaming() / "level_details_leveldetails_checksum"; break;
        case InitialAssetType::QuestionsByStage: file = Streaming() / "level_details_questionsbystage_checksum"; break;
        case InitialAssetType::TNCPP: file = Streaming() / "tncpp_version_and_checksum"; break;
    }
    // The path stays empty only when the type matches none of the cases above.
    if (file.empty()) {
        engine::Debug::LogError("[StreamingAssetsHandler] No checksum file path mapping : " + name);
        co_return;
    }
    GameUtil* util = engine::Singleton<GameUtil>::Instance();
    if (!util) co_return;
    struct Reading {
        bool done = false;
        std::optional<std::vector<std::string>> lines;
    };
    // done is kept apart from lines because a failed read also delivers lines without a value;
    // waiting on lines alone would then never end.
    auto reading = std::make_shared<Reading>();
    util->ReadStreamingAssetFile(file.string(), true, [reading](std::optional<std::vector<std::string>> lines) {
        reading->lines = std::move(lines);
        reading->done = true;
    });
    engine::WaitUntil read([reading] { return reading->done; });
    co_await read;
    if (!reading->lines) {
        engine::Debug::LogError("[StreamingAssetsHandler] Fail to insert Initial Assets Checksum. InitialAssetType : " +
                                name + " , checksum file does not exist : " + file.string());
        co_return;
    }
    try {
        // One file's records together: a start cut short records all of them or none.
        platform::SqliteTransaction transaction(*DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB));
        for (const auto& line : *reading->lines) AddOrUpdateChecksum(initialAssetType, line);
        // An exception from any line jumps past this to the handler, so the commit happens only
        // once the whole file has been stored.
        transaction.Commit();
    } catch (const std::exception& e) {
        engine::Debug::LogError("[StreamingAssetsHandler] Fail to insert Initial Assets Checksum. InitialAssetType : " +
                                name + " : " + e.what());
        co_return;
    }
    QVLOG_Normal("Finish InsertInitialAssetsChecksum : " + name, kCategory);
}

// A line holds at least two fields: the first, then the checksum. Blank lines and lines with a
// single field are skipped silently, and fields after the second are ignored.
void StreamingAssetsHandler::AddOrUpdateChecksum(InitialAssetType initialAssetType, const std::string& rawStr) {
    const std::string line = Trim(rawStr);
    if (line.empty()) return;
    auto fields = Split(line, FrameworkConstant::DefaultDelimitor);
    if (fields.size() < 2) return;
    const std::string& first = fields[0];
    const std::string& checksum = fields[1];
    switch (initialAssetType) {
        case InitialAssetType::LevelDetails:
            // The order turns round here: the checksum is passed before the line's first field.
            AssetChecksumTable::AddOrUpdateAssetChecksum("LevelDetails", checksum, first);
            break;
        case InitialAssetType::QuestionsByStage:
            AssetChecksumTable::AddOrUpdateAssetChecksum("QuestionsByStage", checksum, first);
            break;
        case InitialAssetType::TNCPP:
            // For the terms the first field is a version, so it goes to the preferences and the
            // row gets no third value. Storing the row first means an exception there leaves the
            // cached version unchanged.
            AssetChecksumTable::AddOrUpdateAssetChecksum("TNCPP", checksum, std::nullopt);
            engine::Preferences::SetString(GameDataConstant::CachedTNCPPVersionKey, first);
            break;
    }
}
