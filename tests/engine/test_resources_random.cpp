/*
 * Covers three engine services that keep global state: resource lookup, the random generator and
 * the render backend. The resource tests build a small folder tree on disk and point Application
 * at it, while the random and render tests need only the engine. Several tests call Engine::Reset
 * midway to show what it puts back: registered templates, the unload count, the default seed, the
 * null backend and the screen size. Files on disk and the resources path are left as they were.
 */
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/RenderBackend.h"
#include "engine/Resources.h"
#include "engine/Screen.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder whose res subfolder acts as the resources root. The path is
// global, so the old one is saved before it is replaced and restored in TearDown; otherwise later
// tests would look in this folder.
class ResourcesTest : public EngineTest {
protected:
    testsupport::TempDir folder{"velmora-resources"};
    // Refers into folder, so it has to be declared after it: members are initialised in
    // declaration order.
    const fs::path& root = folder.path();
    fs::path saved;
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(root / "res");
        saved = Application::resourcesPath();
        Application::SetResourcesPath(root / "res");
        write("res/Localization/LangString_en.xml", "<lang>en</lang>");
        write("res/Localization/LangString_tc.xml", "<lang>tc</lang>");
        // The length is given because the text holds zero bytes; without it the string would end
        // after RIFF.
        write("res/Audio/SFX01.wav", std::string("RIFF\0\0\0\0WAVE", 12));
        write("res/Levels/a.txt", "text");
        write("res/Levels/a.json", "{}");
        write("res/notes", "no extension");
        // Lies beside res, not in it, so the escaping paths below name a file that really exists.
        write("secret.txt", "outside");
    }
    void TearDown() override {
        Application::SetResourcesPath(saved);
        EngineTest::TearDown();
    }
    void write(const std::string& rel, const std::string& body) {
        fs::path p = root / rel;
        // An ofstream does not create missing folders.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << body;
    }
};

TEST_F(ResourcesTest, LoadsByPathWithOrWithoutExtension) {
    EXPECT_EQ(Resources::LoadText("Localization/LangString_en").value_or("?"), "<lang>en</lang>");
    EXPECT_EQ(Resources::LoadText("Localization/LangString_tc.xml").value_or("?"), "<lang>tc</lang>");
    EXPECT_EQ(Resources::LoadText("notes").value_or("?"), "no extension");
    EXPECT_EQ(Resources::LoadText("Levels/a").value_or("?"), "{}") << "name order decides: a.json before a.txt";
    auto bytes = Resources::LoadBytes("Audio/SFX01");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 12u);
    // The fifth byte is the first zero after RIFF, which shows that binary content is not cut at a
    // zero.
    EXPECT_EQ((*bytes)[4], 0);
    auto clip = Resources::LoadAudioClip("Audio/SFX01");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "SFX01");
    EXPECT_EQ(clip->path.filename(), "SFX01.wav");
}

TEST_F(ResourcesTest, MissingAndEscapingPathsFindNothing) {
    // Covers a missing file, a folder with and without a slash, an empty path, a wrong extension,
    // and climbing out of the root by relative or absolute path.
    for (const std::string& p : {std::string("Localization/LangString_es"), std::string("Localization"),
                                 std::string("Localization/"), std::string(""), std::string("Levels/a.xml"),
                                 std::string("../secret"), std::string("../secret.txt"),
                                 std::string("Levels/../../secret.txt"), (root / "secret.txt").string()}) {
        EXPECT_FALSE(Resources::Find(p).has_value()) << p;
        EXPECT_FALSE(Resources::LoadText(p).has_value()) << p;
    }
    EXPECT_FALSE(Resources::LoadAudioClip("Audio/SFX09").has_value());
}

TEST_F(ResourcesTest, TemplatesAreFoundByPathUntilDestroyedOrReset) {
    auto* robot = GameObject::CreateTemplate("Robot");
    Resources::RegisterTemplate("Prefabs/Robot", robot);
    EXPECT_EQ(Resources::Load("Prefabs/Robot"), robot);
    // Template paths are case sensitive.
    EXPECT_EQ(Resources::Load("Prefabs/robot"), nullptr);
    auto* copy = GameObject::Instantiate(Resources::Load("Prefabs/Robot"));
    EXPECT_EQ(copy->name, "Robot(Clone)");

    GameObject::DestroyTemplate(robot);
    // Destroying a template also ends its registration, so the lookup gives null and not a stale
    // pointer.
    EXPECT_EQ(Resources::Load("Prefabs/Robot"), nullptr);

    Resources::RegisterTemplate("Prefabs/Tile", GameObject::CreateTemplate("Tile"));
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::unloadRequests(), 1);
    Engine::Reset();
    EXPECT_EQ(Resources::Load("Prefabs/Tile"), nullptr);
    EXPECT_EQ(Resources::unloadRequests(), 0);
    EXPECT_TRUE(Resources::Exists("Localization/LangString_en")) << "files stay";
}

// ---- random ----

using RandomTest = EngineTest;

// Mixes the three kinds of draw, so equal results mean the whole sequence matches. Integers below
// 1000 fit a float exactly, which keeps the comparison exact.
std::vector<float> draws(uint32_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::Range(-1.0f, 1.0f));
        out.push_back(Random::value());
    }
    return out;
}

TEST_F(RandomTest, SeedReproducesTheSequenceWithTheDocumentedMapping) {
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
    // The first std::mt19937 output for seed 5489 is 3499211612.
    Random::InitState(5489);
    // The integer mapping is the raw output modulo the width of the range: 3499211612 % 100 = 12.
    EXPECT_EQ(Random::Range(0, 100), 3499211612u % 100);
    Random::InitState(5489);
    // Seeded again because the draw above used up the first output. The top 24 bits are divided by
    // 2^24 - 1, so 1.0 can be reached; here 13668795 / 16777215 is about 0.8147.
    EXPECT_FLOAT_EQ(Random::value(), static_cast<float>(3499211612u >> 8) / 16777215.0f);

    Random::InitState(7);
    float first = Random::value();
    Engine::Reset();
    EXPECT_EQ(Random::seed(), Random::kDefaultSeed);
    Random::InitState(7);
    EXPECT_EQ(Random::value(), first);
}

TEST_F(RandomTest, RangesStayWithinTheirBounds) {
    Random::InitState(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is excluded for integers, giving 1 to 6, but allowed for floats.
        int v = Random::Range(1, 7);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 7);
        seen.insert(v);
        float f = Random::Range(1.0f, 6.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 6.0f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        int r = Random::Range(5, 2);  // reversed: (2, 5]
        ASSERT_GT(r, 2);
        ASSERT_LE(r, 5);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(Random::Range(4, 4), 4);
    // The width of this range, 2^32 - 1, does not fit an int, so it has to be computed without
    // signed overflow.
    int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
    EXPECT_FLOAT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

// ---- rendering ----

struct RecordingBackend : RenderBackend {
    std::vector<FrameInfo>* frames;
    explicit RecordingBackend(std::vector<FrameInfo>* f) : frames(f) {}
    void Render(const FrameInfo& info) override {
        // The info is copied before the resize, so a frame keeps the size it was rendered with and
        // the new size first shows in the next one.
        frames->push_back(info);
        Screen::SetSize(1280, 720);  // the window was resized
    }
};

using RenderTest = EngineTest;

TEST_F(RenderTest, NullBackendCountsFramesAndABackendSeesEachFrame) {
    Engine::RunFrames(3);
    auto* null = dynamic_cast<NullBackend*>(&Renderer::backend());
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->frames(), 3);

    std::vector<FrameInfo> frames;
    Renderer::SetBackend(std::make_unique<RecordingBackend>(&frames));
    Engine::RunFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    // Frames count from 0 and swapping the backend does not restart them: the null backend took 0
    // to 2.
    EXPECT_EQ(frames[0].frame, 3);
    EXPECT_EQ(frames[0].screenWidth, 1920);
    EXPECT_EQ(frames[1].screenWidth, 1280);
    // This is the fifth frame, and its time already includes its own step of 1/60 s.
    EXPECT_NEAR(frames[1].time, 5.0f / 60.0f, 1e-5);

    Renderer::SetBackend(nullptr);
    EXPECT_NE(dynamic_cast<NullBackend*>(&Renderer::backend()), nullptr);
    // Installed again so that Reset has a custom backend to remove; the screen is still 1280 by
    // 720 from the earlier frames.
    Renderer::SetBackend(std::make_unique<RecordingBackend>(&frames));
    Engine::Reset();
    EXPECT_NE(dynamic_cast<NullBackend*>(&Renderer::backend()), nullptr);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
}

}  // namespace
