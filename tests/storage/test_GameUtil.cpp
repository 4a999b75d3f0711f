/*
 * Covers GameUtil's text and time helpers, its mapping of database rows to structs, and its file
 * copying and reading. Record serves as the target type for both the row mapping, through the
 * table from Fields(), and the JSON loading, through FromJsonText. The copy and line-reading tests
 * go through the singleton component and have to run engine frames before they look at what the
 * callbacks stored; the other helpers are static and answer at once.
 */
#include "StorageFixture.h"
#include "engine/Singleton.h"
#include "storage/GameUtil.h"

#include <nlohmann/json.hpp>

using platform::Files;
using platform::SqliteValue;
namespace fs = std::filesystem;

namespace {
// The defaults double as markers: a field still holding -1, "none" or 0 after a conversion was not
// written.
struct Record {
    int id = -1;
    int64_t timestamp = 0;
    std::string status = "none";
    double score = 0;
    static std::optional<Record> FromJsonText(const std::string& text) {
        // With the last argument false, nlohmann's parser returns a discarded value instead of
        // throwing. That value is not an object, so malformed text leaves through the same nullopt
        // as a valid array or number.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) return std::nullopt;
        Record r;
        // The default covers only an absent key; a value of an incompatible type, such as a
        // string, makes nlohmann throw here.
        r.id = j.value("id", -1);
        return r;
    }
};

const RowFieldTable<Record>& Fields() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const RowFieldTable<Record> fields = {RowFields::Integer("id", &Record::id),
                                                 RowFields::Integer("timestamp", &Record::timestamp),
                                                 RowFields::Text("status", &Record::status),
                                                 RowFields::Real("score", &Record::score)};
    return fields;
}

class GameUtilTest : public storagetest::StorageTest {
protected:
    GameUtil* util() { return engine::Singleton<GameUtil>::Instance(); }
    // Turns the callback interface into a plain return value by running the engine until the
    // callback has fired or the limit of 2 is reached. An empty result means no report came, which
    // differs from false, a reported failure.
    std::optional<bool> Copy(const fs::path& from, const fs::path& to, bool unzip) {
        std::optional<bool> result;
        util()->CopyLocalFile(from.string(), to.string(), unzip, [&result](bool ok) { result = ok; });
        engine::Engine::RunUntil([&] { return result.has_value(); }, 2);
        return result;
    }
};
}  // namespace

TEST(GameUtilText, QVStringReplace) {
    // Placeholders count from 1: {1} takes "3" both times it appears, {2} takes "5", and {3} stays
    // as written because only two values are given.
    EXPECT_EQ(GameUtil::QVStringReplace("a {1} b {2} c {3} {1}", {"3", "5"}), "a 3 b 5 c {3} 3");
    EXPECT_EQ(GameUtil::QVStringReplace("{1}", {"{1}{1}"}), "{1}{1}");  // no endless replacing
    EXPECT_EQ(GameUtil::QVStringReplace("none", {}), "none");
}

TEST(GameUtilText, TimestampsAreMillisecondsSinceTheEpoch) {
    using namespace std::chrono;
    // 1700000000 s is 1700000000000 ms, and the extra 123 ms must survive, so a conversion that
    // rounds to whole seconds would fail.
    EXPECT_EQ(GameUtil::ConvertDateTimeToTimestampMillisecondLong(system_clock::time_point(seconds(1700000000)) +
                                                                   milliseconds(123)),
              1700000000123LL);
}

TEST(GameUtilRows, ColumnsBindToFieldsWhateverTheirLetterCase) {
    // The first row mixes letter cases, gives an integer to the real field and adds a column that
    // no field claims. The second row holds the awkward values: text for an integer, an integer
    // for text, and a null.
    std::vector<platform::SqliteRow> rows = {
        {{"ID", SqliteValue(7)}, {"TimeStamp", SqliteValue(int64_t{1700000000123})}, {"STATUS", SqliteValue("complete")},
         {"score", SqliteValue(2)}, {"unknown", SqliteValue("x")}},
        {{"id", SqliteValue("12")}, {"status", SqliteValue(42)}, {"score", SqliteValue()}},  // text to an integer: skipped
    };
    auto records = GameUtil::ConvertToClass(rows, Fields());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, 7);
    EXPECT_EQ(records[0].timestamp, 1700000000123LL);
    EXPECT_EQ(records[0].status, "complete");
    EXPECT_DOUBLE_EQ(records[0].score, 2.0);
    EXPECT_EQ(records[1].id, -1);
    // Conversion works in this direction only: the integer 42 becomes the text "42", while the
    // text "12" above did not become an id.
    EXPECT_EQ(records[1].status, "42");
    EXPECT_DOUBLE_EQ(records[1].score, 0.0);  // a null leaves the field alone
}

TEST_F(GameUtilTest, CopiesReportOnceAndAFailedUnzipLeavesNothing) {
    // The test does not create "sub" itself; the copy has to provide the target's parent folder.
    EXPECT_EQ(Copy(streaming / "PLLog.db", persistent / "sub/copy.db", false), true);
    EXPECT_EQ(Files::ReadText(persistent / "sub/copy.db"), Files::ReadText(streaming / "PLLog.db"));
    EXPECT_EQ(Copy(streaming / "missing.db", persistent / "x.db", false), false);
    EXPECT_FALSE(Files::Exists(persistent / "x.db"));

    // With unzip set, the target is a folder that receives the archive's entries, and the
    // intermediate Temp/file.zip must be gone afterwards.
    EXPECT_EQ(Copy(streaming / "tncpp.zip", persistent / "out", true), true);
    EXPECT_TRUE(Files::IsFile(persistent / "out/tncpp/en_US.txt"));
    EXPECT_FALSE(Files::Exists(persistent / "Temp/file.zip"));

    // Starts with the signature of a zip entry but holds no archive, so the copy of the bytes can
    // succeed while the unpacking fails. Neither the target folder nor the temporary zip may
    // remain.
    ASSERT_TRUE(Files::WriteAtomic(dir / "broken.zip", "PK\x03\x04 not really"));
    EXPECT_EQ(Copy(dir / "broken.zip", persistent / "broken", true), false);
    EXPECT_FALSE(Files::Exists(persistent / "broken"));
    EXPECT_FALSE(Files::Exists(persistent / "Temp/file.zip"));
}

TEST_F(GameUtilTest, ACopyWhoseOwnerIsGoneNeverReports) {
    bool called = false;
    util()->CopyLocalFile((streaming / "tncpp.zip").string(), (persistent / "out").string(), true,
                          [&called](bool) { called = true; });
    // Destroyed before any frame runs, while the copy has yet to report. The three frames that
    // follow give a late callback its chance to show itself.
    engine::GameObject::Destroy(util()->gameObject());
    engine::Engine::RunFrames(3);
    EXPECT_FALSE(called);
}

TEST_F(GameUtilTest, ReadsTextFilesAsLines) {
    ASSERT_TRUE(Files::WriteAtomic(streaming / "notes.txt", "a\r\nb\n"));
    // "missing" starts out filled, so finding it empty at the end proves that the callback ran and
    // delivered nullopt; the other two start empty and must be filled.
    std::optional<std::vector<std::string>> relative, full, missing = std::vector<std::string>{"x"};
    // The flag says whether the name is already a full path; with false it is looked up under the
    // streaming folder. Both forms must yield the same lines, "a" and "b": the carriage return is
    // dropped and the final line break adds no empty third line.
    util()->ReadStreamingAssetFile("notes.txt", false, [&](auto lines) { relative = lines; });
    util()->ReadStreamingAssetFile((streaming / "notes.txt").string(), true, [&](auto lines) { full = lines; });
    util()->ReadStreamingAssetFile("/none.txt", false, [&](auto lines) { missing = lines; });
    util()->ReadStreamingAssetFile("notes.txt", false, nullptr);  // nothing to tell: nothing happens
    engine::Engine::RunFrames(2);
    EXPECT_EQ(relative, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(full, relative);
    EXPECT_FALSE(missing);
}

TEST_F(GameUtilTest, LocalJSONFiles) {
    EXPECT_EQ(GameUtil::GetLocalJSONFilePersistentPath("levelstage.json"), (persistent / "JSON").string() + "/levelstage.json");
    // A missing, an empty and a malformed file all give an empty result instead of an exception,
    // so callers need a single check.
    EXPECT_FALSE(GameUtil::GetClassFromLocalJSONFile<Record>("levelstage.json"));  // missing
    ASSERT_TRUE(Files::WriteAtomic(persistent / "JSON/empty.json", ""));
    EXPECT_FALSE(GameUtil::GetClassFromLocalJSONFile<Record>("empty.json"));
    ASSERT_TRUE(Files::WriteAtomic(persistent / "JSON/bad.json", "{ not json"));
    EXPECT_FALSE(GameUtil::GetClassFromLocalJSONFile<Record>("bad.json"));
    ASSERT_TRUE(Files::WriteAtomic(persistent / "JSON/good.json", R"({"id": 4})"));
    auto record = GameUtil::GetClassFromLocalJSONFile<Record>("good.json");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, 4);
}
