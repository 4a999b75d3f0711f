/*
 * Checks the file helpers and the SHA-256 digests against real files, each test in a temporary
 * folder of its own. Input is mostly written with a plain stream, so that the helpers are not
 * tested against themselves, and the results are read back through listings and contents. The
 * replacing writes are judged by two things: the new content is whole, and no temporary file
 * remains beside it.
 */
#include "platform/Files.h"
#include "platform/Sha256.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::Files;
namespace fs = std::filesystem;

namespace {
// Creates missing parent folders first, and writes in binary mode so that line endings reach the
// disk unchanged on every platform.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
}  // namespace

TEST(Files, ReadsLinesOfAnyEnding) {
    testsupport::TempDir dir;
    // Mixes CRLF, LF and a lone CR. CRLF counts as one ending, the empty and blank lines are kept,
    // and the last line needs no ending.
    Write(dir / "a.txt", "one\r\ntwo\nthree\rfour\n\n  \nlast");
    auto lines = Files::ReadLines(dir / "a.txt");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two", "three", "four", "", "  ", "last"}));
    EXPECT_FALSE(Files::ReadLines(dir / "missing.txt"));
    std::string error;
    // The file has 28 bytes, so a limit of 5 must refuse it instead of returning a shortened text.
    EXPECT_FALSE(Files::ReadText(dir / "a.txt", 5, &error));
    EXPECT_NE(error.find("larger than 5 bytes"), std::string::npos) << error;
}

TEST(Files, WritesAndCopiesReplaceWholeFilesAndLeaveNoTemporaries) {
    testsupport::TempDir dir;
    ASSERT_TRUE(Files::WriteAtomic(dir / "deep/er/file.txt", "first"));
    ASSERT_TRUE(Files::WriteAtomic(dir / "deep/er/file.txt", "second"));
    EXPECT_EQ(Files::ReadText(dir / "deep/er/file.txt"), "second");
    ASSERT_TRUE(Files::Copy(dir / "deep/er/file.txt", dir / "copy/file.txt"));
    EXPECT_EQ(Files::ReadText(dir / "copy/file.txt"), "second");
    // The listing includes dot files, as the next test shows, so a leftover temporary would appear
    // here.
    EXPECT_EQ(Files::List(dir / "deep/er"), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(Files::List(dir / "copy"), std::vector<std::string>{"file.txt"});

    std::string error;
    EXPECT_FALSE(Files::Copy(dir / "nothing", dir / "copy/file.txt", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Files::ReadText(dir / "copy/file.txt"), "second");  // a failed copy leaves the old file
}

TEST(Files, StaleTemporariesOfACrashAreRemovedAndOthersKept) {
    testsupport::TempDir dir;
    Write(dir / ".coding.db.part-abc123", "half");
    Write(dir / "coding.db", "whole");
    // A leading dot alone must not mark a file for removal; only the name with the .part- piece
    // goes.
    Write(dir / ".hidden", "mine");
    Files::RemoveStaleTemporaries(dir.path());
    EXPECT_EQ(Files::List(dir.path()), (std::vector<std::string>{".hidden", "coding.db"}));
}

TEST(Files, DeleteExistsAndListing) {
    testsupport::TempDir dir;
    Write(dir / "f/a.txt", "a");
    Write(dir / "f/b/c.txt", "c");
    EXPECT_TRUE(Files::Exists(dir / "f/b"));
    EXPECT_TRUE(Files::IsFolder(dir / "f/b"));
    EXPECT_TRUE(Files::IsFile(dir / "f/a.txt"));
    // Only direct children are listed, files and folders alike, so c.txt inside b does not appear.
    EXPECT_EQ(Files::List(dir / "f"), (std::vector<std::string>{"a.txt", "b"}));
    EXPECT_TRUE(Files::Delete(dir / "f"));
    EXPECT_FALSE(Files::Exists(dir / "f"));
    EXPECT_TRUE(Files::Delete(dir / "f"));  // nothing left either way
    EXPECT_TRUE(Files::List(dir / "f").empty());
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(platform::Sha256::Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(platform::Sha256::Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room for the padding and length in one 64-byte block, so a second
    // block is needed.
    EXPECT_EQ(platform::Sha256::Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    testsupport::TempDir dir;
    // One million bytes are exactly 15625 blocks of 64, so the padding falls in a block of its
    // own.
    Write(dir / "m", std::string(1000000, 'a'));
    EXPECT_EQ(platform::Sha256::OfFile(dir / "m"), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
