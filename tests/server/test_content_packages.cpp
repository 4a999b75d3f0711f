// The content packages are written once per content: a start with unchanged content finds
// them, other content gets a build of its own beside them, and every process serves the files
// its own checksums describe.
#include "platform/Files.h"
#include "platform/Sha256.h"
#include "server/Catalogue.h"
#include "server/ContentPackages.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using server::Catalogue;
using server::ContentPackages;

std::vector<ContentPackages::Package> All(const ContentPackages& p) {
    std::vector<ContentPackages::Package> all = p.questionPackages();
    all.push_back(p.levelDetails());
    if (p.terms()) all.push_back(*p.terms());
    return all;
}

// Every file of the folder (below it too) with the time it was last written.
std::map<fs::path, fs::file_time_type> Files(const fs::path& folder) {
    std::map<fs::path, fs::file_time_type> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) files[e.path()] = e.last_write_time();
    return files;
}

// Each package's file is there and has the checksum and size the server tells the game.
void ExpectServedAsDescribed(const ContentPackages& p) {
    for (const auto& package : All(p)) {
        const fs::path file = p.PathOf(package);
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(fs::file_size(file), package.size) << package.name;
        if (package.name != ContentPackages::kLevelDetailsName) {  // known by the catalogue's checksum
            EXPECT_EQ(platform::Sha256::OfFile(file).value_or(""), package.checksum) << package.name;
        }
    }
}

struct Content {
    testsupport::TempDir dir{"velmora-packages"};
    fs::path content = dir / "content";
    fs::path packages = dir / "packages";
    Content() { fs::copy(testsupport::SourceDir() / "content", content, fs::copy_options::recursive); }
    Catalogue Load() const {
        std::string error;
        auto c = Catalogue::Load(content, &error);
        if (!c) throw std::runtime_error(error);
        return std::move(*c);
    }
    ContentPackages Build() const {
        std::string error;
        auto p = ContentPackages::Build(Load(), content, packages, &error);
        if (!p) throw std::runtime_error(error);
        return std::move(*p);
    }
};

TEST(ContentPackagesTest, AStartWithTheSameContentWritesNothingAndNewContentGetsABuildOfItsOwn) {
    Content c;
    ContentPackages first = c.Build();
    ExpectServedAsDescribed(first);
    const auto written = Files(c.packages);

    ContentPackages again = c.Build();
    EXPECT_EQ(Files(c.packages), written) << "unchanged content: no file written, none added";
    EXPECT_EQ(again.PathOf(again.levelDetails()), first.PathOf(first.levelDetails()));
    for (std::size_t i = 0; i < All(first).size(); ++i) {
        EXPECT_EQ(All(again)[i].checksum, All(first)[i].checksum);
        EXPECT_EQ(All(again)[i].size, All(first)[i].size);
    }

    // New terms: a new build beside the first, which the first process goes on serving intact.
    std::ofstream(c.content / "tncpp" / "en_US.txt") << "New terms.\n";
    ContentPackages newer = c.Build();
    ExpectServedAsDescribed(newer);
    ExpectServedAsDescribed(first);
    ASSERT_TRUE(newer.terms() && first.terms());
    EXPECT_NE(newer.terms()->checksum, first.terms()->checksum);
    EXPECT_NE(newer.PathOf(*newer.terms()).parent_path(), first.PathOf(*first.terms()).parent_path());
    // The questions did not change, so neither did their packages' bytes.
    EXPECT_EQ(newer.questionPackages().front().checksum, first.questionPackages().front().checksum);
}

TEST(ContentPackagesTest, ADamagedBuildIsWrittenAgain) {
    Content c;
    ContentPackages first = c.Build();
    const fs::path stagePackage = first.PathOf(first.questionPackages().front());
    const std::string checksum = first.questionPackages().front().checksum;
    for (auto damage : {+[](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
                        +[](const fs::path& file) { fs::remove(file); },
                        +[](const fs::path& file) { fs::remove(file.parent_path() / "packages.json"); }}) {
        damage(stagePackage);
        ContentPackages again = c.Build();
        ExpectServedAsDescribed(again);
        EXPECT_EQ(again.questionPackages().front().checksum, checksum);
    }
}

TEST(ContentPackagesTest, ProcessesStartingTogetherServeOneBuild) {
    Content c;
    const Catalogue catalogue = c.Load();
    constexpr int kStarts = 4;
    std::vector<std::optional<ContentPackages>> built(kStarts);
    std::vector<std::string> errors(kStarts);
    std::vector<std::thread> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.emplace_back([&, i] { built[i] = ContentPackages::Build(catalogue, c.content, c.packages, &errors[i]); });
    for (auto& t : starts) t.join();
    for (int i = 0; i < kStarts; ++i) {
        ASSERT_TRUE(built[i]) << errors[i];
        ExpectServedAsDescribed(*built[i]);
        EXPECT_EQ(built[i]->PathOf(built[i]->levelDetails()), built[0]->PathOf(built[0]->levelDetails()));
    }
    int folders = 0;
    for (const auto& e : fs::directory_iterator(c.packages)) folders += e.is_directory();
    EXPECT_EQ(folders, 1) << "one build, no half-written folder left";
}

}  // namespace
