/*
 * Checks that a file, or a body arriving in pieces, is taken whole up to a byte cap and refused
 * beyond it. Files are written to a temporary directory and read back with a cap, comparing error,
 * truth value and size. The wording of sizes and errors, and the buffer that collects pieces, are
 * checked apart from file reading.
 */
#include "engine/CappedFile.h"

#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Binary mode writes the bytes unchanged, so a text of 101 characters makes a file of 101 bytes.
// The stream closes on return, before any reading starts.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(CappedFileTest, FilesAreReadUpToTheCapAndRefusedBeyondIt) {
    testsupport::TempDir dir;
    WriteFile(dir / "small", "hello");
    WriteFile(dir / "exact", std::string(100, 'x'));
    WriteFile(dir / "over", std::string(101, 'x'));
    WriteFile(dir / "big", std::string(300 * 1024, 'y'));  // several read pieces
    WriteFile(dir / "empty", "");
    struct Case {
        std::filesystem::path path;
        std::size_t cap;
        engine::CappedFileError error;
        std::size_t size;
    };
    // The cap is inclusive: 100 bytes pass a cap of 100, 101 do not. A refused read has size 0, so
    // no partial text comes back.
    const Case cases[] = {
        {dir / "small", 100, engine::CappedFileError::None, 5},
        {dir / "exact", 100, engine::CappedFileError::None, 100},
        {dir / "over", 100, engine::CappedFileError::TooLarge, 0},
        {dir / "big", 400 * 1024, engine::CappedFileError::None, 300 * 1024},
        {dir / "big", 200 * 1024, engine::CappedFileError::TooLarge, 0},
        {dir / "empty", 100, engine::CappedFileError::None, 0},
        {"/dev/zero", 1024, engine::CappedFileError::TooLarge, 0},  // endless: stops at the cap
        {dir.path(), 100, engine::CappedFileError::Directory, 0},
        {dir / "missing", 100, engine::CappedFileError::Missing, 0},
    };
    for (const Case& c : cases) {
        engine::CappedFileText read = engine::ReadCappedFile(c.path, c.cap);
        EXPECT_EQ(read.error, c.error) << c.path << " cap " << c.cap;
        EXPECT_EQ(static_cast<bool>(read), c.error == engine::CappedFileError::None) << c.path;
        EXPECT_EQ(read.text.size(), c.size) << c.path;
    }
    EXPECT_EQ(engine::ReadCappedFile(dir / "small", 100).text, "hello");
}

TEST(CappedFileTest, ErrorsAndSizesAreSaidInWords) {
    // Whole multiples of 1024 are said in the larger unit; 1000 is not one and stays in bytes.
    EXPECT_EQ(engine::DescribeByteSize(4 * engine::kMiB), "4 MiB");
    EXPECT_EQ(engine::DescribeByteSize(64 * engine::kKiB), "64 KiB");
    EXPECT_EQ(engine::DescribeByteSize(1000), "1000 bytes");
    EXPECT_EQ(engine::DescribeCappedFileError(engine::CappedFileError::None, 1), "");
    EXPECT_NE(engine::DescribeCappedFileError(engine::CappedFileError::TooLarge, engine::kMiB).find("1 MiB"),
              std::string::npos);
    EXPECT_NE(engine::DescribeCappedFileError(engine::CappedFileError::Directory, 1).find("directory"),
              std::string::npos);
}

TEST(CappedFileTest, ABodyInPiecesStopsAtTheCapAndStaysRefused) {
    engine::CappedBuffer body(10);
    EXPECT_TRUE(body.Append("12345"));
    EXPECT_TRUE(body.Append("67890"));
    EXPECT_EQ(body.text(), "1234567890");
    EXPECT_FALSE(body.overflowed());
    // Ten bytes already fill the cap of 10, so the eleventh is refused and the first ten are
    // dropped with it.
    EXPECT_FALSE(body.Append("1"));
    EXPECT_TRUE(body.overflowed());
    EXPECT_TRUE(body.text().empty()) << "a refused body keeps nothing";
    EXPECT_FALSE(body.Append("")) << "once refused, always refused";
}

}  // namespace
