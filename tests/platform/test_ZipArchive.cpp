/*
 * Runs ZipArchive against archives that ZipWriter builds inside a temporary folder. The fixture
 * prepares a target folder to unpack into and a neighbouring file that no entry may reach. The
 * refusal tests share one pattern: write the archive, take a Snapshot of the whole temporary
 * folder, call Extract, then compare with a second Snapshot. A file added, changed or removed
 * anywhere under that folder therefore fails the test, which is how extraction is held to all or
 * nothing.
 */
#include "platform/Files.h"
#include "platform/ZipArchive.h"
#include "platform/ZipWriter.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using platform::Files;
using platform::ZipArchive;
using platform::ZipWriter;
namespace fs = std::filesystem;

namespace {
// Every path under a folder with the bytes of its files ("" for folders and links).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    // The iterator does not descend into folder links by default, so a link shows up as one key
    // and not as the files behind it.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string key = fs::relative(it->path(), root).string();
        // is_regular_file() looks through a link, hence the extra is_symlink() test. An unreadable
        // file becomes "?", which keeps it distinct from an empty one.
        out[key] = (it->is_regular_file() && !it->is_symlink()) ? Files::ReadText(it->path()).value_or("?") : "";
    }
    return out;
}

// Builds an archive with the entries in the given order. A name ending in '/' becomes a folder and
// its bytes are ignored. The path is returned only after Close, so callers can open the archive at
// once.
fs::path MakeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter w(file);
    for (const auto& [name, bytes] : entries) {
        if (!name.empty() && name.back() == '/') EXPECT_TRUE(w.AddFolder(name));
        else EXPECT_TRUE(w.AddFile(name, bytes));
    }
    std::string error;
    EXPECT_TRUE(w.Close(&error)) << error;
    return file;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-zip"};
    // Uses dir, so it has to stay declared after it: members are initialised in declaration order.
    fs::path target = dir / "box/target";
    void SetUp() override {
        fs::create_directories(target);
        // From box/target the name "../outside.txt" leads exactly here, so an entry that got out
        // would turn "keep" into "evil".
        std::ofstream(dir / "box/outside.txt") << "keep";
        std::ofstream(target / "old.txt") << "old";
    }
};
}  // namespace

TEST_F(ZipArchiveTest, ExtractsListsAndReadsEntries) {
    auto zip = MakeZip(dir / "good.zip", {{"tncpp/", ""}, {"tncpp/en_US.txt", "Terms"}, {"top.json", "{}"}, {"old.txt", "new"}});
    std::string error;
    ASSERT_TRUE(ZipArchive::Extract(zip, target, &error)) << error;
    EXPECT_EQ(Snapshot(target), (std::map<std::string, std::string>{
                                    {"tncpp", ""}, {"tncpp/en_US.txt", "Terms"}, {"top.json", "{}"}, {"old.txt", "new"}}));
    // Again over itself: overwrites, merges folders, leaves no staging folder.
    std::ofstream(target / "tncpp/mine.txt") << "mine";
    ASSERT_TRUE(ZipArchive::Extract(zip, target, &error)) << error;
    // Four paths from the archive plus mine.txt; a leftover staging folder inside the target would
    // raise the count.
    EXPECT_EQ(Snapshot(target).size(), 5u);
    EXPECT_EQ(Files::ReadText(target / "tncpp/mine.txt"), "mine");

    auto entries = ZipArchive::List(zip);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 4u);
    // List keeps the order of the archive, so index 0 is "tncpp/" and index 1 the five bytes of
    // "Terms".
    EXPECT_TRUE((*entries)[0].isFolder);
    EXPECT_EQ((*entries)[1].name, "tncpp/en_US.txt");
    EXPECT_EQ((*entries)[1].size, 5u);
    EXPECT_EQ(ZipArchive::ReadEntry(zip, "tncpp/en_US.txt", 100), "Terms");
    EXPECT_FALSE(ZipArchive::ReadEntry(zip, "tncpp/en_US.txt", 4));  // above the cap
    EXPECT_FALSE(ZipArchive::ReadEntry(zip, "absent", 100));
}

TEST_F(ZipArchiveTest, HostileNamesAreRefusedAndNothingIsWritten) {
    const std::vector<std::string> names = {"../outside.txt", "a/../../outside.txt", "/tmp/abs.txt", "C:/x.txt",
                                            "..\\outside.txt", "a/./b.txt", "a//b.txt", ".."};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        auto before = Snapshot(dir.path());
        // A sound entry first: it must not land either.
        auto zip = MakeZip(dir / "box/../hostile.zip", {{"fine.txt", "fine"}, {name, "evil"}});
        // Taken after MakeZip because the archive lies under dir too and would itself count as a
        // change.
        before = Snapshot(dir.path());
        std::string error;
        EXPECT_FALSE(ZipArchive::Extract(zip, target, &error));
        EXPECT_NE(error.find("refused entry"), std::string::npos) << error;
        EXPECT_EQ(Snapshot(dir.path()), before);
        EXPECT_FALSE(ZipArchive::IsSafeEntryName(name));
    }
    EXPECT_TRUE(ZipArchive::IsSafeEntryName("a/b.txt"));
    // A single trailing '/' marks a folder and is accepted, unlike the empty part in the middle of
    // "a//b.txt".
    EXPECT_TRUE(ZipArchive::IsSafeEntryName("folder/"));
}

TEST_F(ZipArchiveTest, LinksAreRefused) {
    // Uses the writer directly, since MakeZip can add only files and folders.
    ZipWriter w(dir / "link.zip");
    ASSERT_TRUE(w.AddFile("fine.txt", "fine"));
    ASSERT_TRUE(w.AddSymlink("escape", "../../outside.txt"));
    ASSERT_TRUE(w.Close());
    auto before = Snapshot(dir.path());
    std::string error;
    EXPECT_FALSE(ZipArchive::Extract(dir / "link.zip", target, &error));
    EXPECT_NE(error.find("links"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST_F(ZipArchiveTest, ALinkAlreadyInTheTargetIsReplacedNotFollowed) {
    fs::create_directories(dir / "elsewhere");
    // If Extract followed this link, en_US.txt would land in "elsewhere"; the checks below want
    // that folder empty and a real folder in the link's place.
    fs::create_directory_symlink(dir / "elsewhere", target / "tncpp");
    auto zip = MakeZip(dir / "good.zip", {{"tncpp/en_US.txt", "Terms"}});
    std::string error;
    ASSERT_TRUE(ZipArchive::Extract(zip, target, &error)) << error;
    EXPECT_TRUE(Files::List(dir / "elsewhere").empty());
    EXPECT_FALSE(fs::is_symlink(target / "tncpp"));
    EXPECT_EQ(Files::ReadText(target / "tncpp/en_US.txt"), "Terms");
}

TEST_F(ZipArchiveTest, DamagedArchivesFailWithoutPartialResult) {
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);  // hard to compress
    auto zip = MakeZip(dir / "good.zip", {{"first.txt", "first"}, {"second.bin", big}});
    const std::string bytes = Files::ReadText(zip).value();

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::string flipped = bytes;
    // XOR with a value other than zero changes the byte whatever it was, so this copy is sure to
    // differ from the good one.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);  // inside the second entry
    // Each case breaks the archive differently, and the sound first.txt must not be left behind by
    // any of them. A zip's end record takes at least 22 bytes, so dropping the last 10 cuts into
    // it.
    const std::vector<Case> cases = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"cut before the end record", bytes.substr(0, bytes.size() - 10)},
        {"damaged data", flipped},
        {"not a zip", "this is a plain text file, not an archive\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Files::WriteAtomic(dir / "bad.zip", c.bytes));
        auto before = Snapshot(dir.path());
        std::string error;
        EXPECT_FALSE(ZipArchive::Extract(dir / "bad.zip", target, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Snapshot(dir.path()), before);
    }
    std::string error;
    // bad.zip still holds the last case of the loop, the empty file.
    EXPECT_FALSE(ZipArchive::List(dir / "bad.zip", &error));
}

TEST_F(ZipArchiveTest, ArchivesThatUnpackFarBeyondTheirSizeAreRefused) {
    auto zip = MakeZip(dir / "bomb.zip", {{"zeros.bin", std::string(16u << 20, '\0')}});
    // Checks the premise: 16 MiB of zeros must pack into under 200000 bytes, or the refusal below
    // would prove nothing about the ratio.
    ASSERT_LT(fs::file_size(zip), 200000u);
    auto before = Snapshot(dir.path());
    std::string error;
    EXPECT_FALSE(ZipArchive::Extract(zip, target, &error));
    EXPECT_NE(error.find("unpacks to more than"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(dir.path()), before);

    // The same archive under a looser limit unpacks.
    platform::ZipLimits loose;
    // 32 MiB is above the 16 MiB that the entry unpacks to, so this limit lets it through.
    loose.floorBytes = 32u << 20;
    EXPECT_TRUE(ZipArchive::Extract(zip, target, &error, loose)) << error;
    EXPECT_EQ(fs::file_size(target / "zeros.bin"), 16u << 20);
}
