// The small components around the game scene's set-up: the camera's shifted projection, the
// opening flight's stage list, developer mode and the drifting clouds of the stage maps.

#include "core/CameraProjectionMatrix.h"
#include "model/GameDataCtx.h"
#include "core/InGameDeveloperMode.h"
#include "core/OpeningFlight.h"
#include "core/PlayerController.h"
#include "core/StageMapCloudGenerator.h"
#include "core/StageMapClouds.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Singleton.h"
#include "engine/UIGraphics.h"
#include "net/AccountManager.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::GameObject;
using engine::Vector3;

// The tests write to shared state such as the GameDataCtx flags and the AccountManager singleton,
// so the reset runs on both sides of each test to keep one test's level key or developer flag out
// of the next.
class ScenePartsTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ResetGameState(); }
    void TearDown() override { testsupport::ResetGameState(); }
};

// ---- the camera's projection ----

TEST_F(ScenePartsTest, TheProjectionKeepsItsNearPlaneAndShiftsItByTheOffsets) {
    GameObject* g = GameObject::Create("Main Camera");
    auto* camera = g->AddComponent<engine::Camera>();
    camera->fieldOfView = 50;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 200;
    auto* shift = g->AddComponent<CameraProjectionMatrix>();
    EXPECT_FLOAT_EQ(shift->xOffset, -0.045f);
    EXPECT_FLOAT_EQ(shift->yOffset, 0.0f);
    shift->yOffset = 0.02f;
    // Read before a frame has run, so it serves as the unshifted reference from which the plane
    // sizes below are worked out.
    const engine::Matrix4x4 start = camera->projectionMatrix();
    engine::Engine::RunFrames(1);

    // For a symmetric frustum, element (0, 0) is 2 * near / width and (1, 1) is 2 * near / height,
    // so dividing the other way gives the sizes back. With the near plane at 0.5, an element of 2
    // would mean a plane 0.5 wide.
    const float w = 2 * 0.5f / start(0, 0);
    const float h = 2 * 0.5f / start(1, 1);
    EXPECT_NEAR(shift->nearPlaneWidth(), w, 1e-6f);
    EXPECT_NEAR(shift->nearPlaneHeight(), h, 1e-6f);
    // An offset is subtracted from the low edge: -0.045 moves the left edge by +0.045 and 0.02
    // moves the bottom by -0.02. The far edges are then found by adding the full size, which keeps
    // the plane's extent.
    const float left = -w / 2 + 0.045f;
    const float bottom = -h / 2 - 0.02f;
    const engine::Matrix4x4 expected =
        engine::Camera::PerspectiveOffCenter(left, left + w, bottom, bottom + h, 0.5f, 200);
    ASSERT_TRUE(camera->hasCustomProjection());
    const engine::Matrix4x4 now = camera->projectionMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(now(r, c), expected(r, c), 1e-5f) << r << "," << c;
    // The frustum is shifted sideways (right of centre for a negative x offset), not resized.
    EXPECT_GT(now(0, 2), 0.0f);
    // Element (0, 0) depends on the width alone, so a pure shift leaves it as it was. Element (0,
    // 2) is the sum of the side edges over the width, here 0.09 / w, which is why it turns
    // positive.
    EXPECT_NEAR(now(0, 0), start(0, 0), 1e-5f);

    // The size was taken at the start: a screen of another shape later does not change it.
    engine::Screen::SetSize(1000, 1000);
    engine::Engine::RunFrames(1);
    EXPECT_NEAR(camera->projectionMatrix()(0, 0), start(0, 0), 1e-5f);
}

// ---- the opening flight ----

TEST_F(ScenePartsTest, TheOpeningFlightSkipsTheTutorialStagesOfItsLevel) {
    // The same ids fly under key 3, which shows that the list belongs to a level key and not to
    // the id alone.
    for (int id : {42, 50, 86, 87, 97, 98, 102, 105, 119}) {
        EXPECT_FALSE(OpeningFlight::IsNeeded(1, id, true)) << id;
        EXPECT_TRUE(OpeningFlight::IsNeeded(3, id, true)) << id;
    }
    for (int id : {107, 155, 156, 157, 161, 163, 164, 181, 182, 206}) {
        EXPECT_FALSE(OpeningFlight::IsNeeded(2, id, true)) << id;
        EXPECT_TRUE(OpeningFlight::IsNeeded(1, id, true)) << "a level-two tutorial stage under level key 1: " << id;
    }
    // 50 is a tutorial stage of key 1 and flies under key 2. 43 is not among the skipped ids, so
    // in the last two checks the third argument alone makes the difference.
    EXPECT_TRUE(OpeningFlight::IsNeeded(2, 50, true));
    EXPECT_TRUE(OpeningFlight::IsNeeded(1, 43, true));
    EXPECT_FALSE(OpeningFlight::IsNeeded(1, 43, false)) << "never in collaborative play";
}

// ---- developer mode ----

struct DeveloperScene {
    GameObject* players = nullptr;
    GameObject* camera = nullptr;
    std::vector<GameObject*> robots;
    InGameDeveloperMode* mode = nullptr;

    DeveloperScene() {
        players = GameObject::Create("Players");
        for (int i = 0; i < 4; ++i) {
            GameObject* r = GameObject::Create("Player" + std::to_string(i), players);
            r->AddComponent<PlayerController>();
            // Robot 0 is active from the start, so it can't show whether developer mode did
            // anything; the test looks at robots 1 to 3.
            r->SetActive(i == 0);
            robots.push_back(r);
        }
        camera = GameObject::Create("Main Camera");
        // A start different from the target (5, 20, 5) makes a camera move visible.
        camera->transform.localPosition = {1, 2, 3};
        mode = GameObject::Create("InGameDeveloperMode")->AddComponent<InGameDeveloperMode>();
        mode->playersContainer = players;
        mode->cameraObject = camera;
        // The first vector is the camera's local position and the second its Euler angles.
        mode->cameraValues = {{5, 20, 5}, {60, 0, 0}};
    }
};

TEST_F(ScenePartsTest, DeveloperModeShowsEveryRobotAndInCollaborativePlayMovesTheCamera) {
    // The rows cover the four flag combinations. The robots follow the developer flag alone, while
    // the camera needs that flag and collaborative play together.
    struct Case {
        bool developer, single;
        bool robotsShown, cameraMoved;
    } cases[] = {{false, true, false, false}, {true, true, true, false}, {true, false, true, true},
                 {false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.developer) + std::to_string(c.single));
        // The flags are set before the scene is built and its first frame runs, so the component
        // meets them already in place.
        engine::Engine::Reset();
        GameDataCtx::isDeveloperMode = c.developer;
        GameDataCtx::isSinglePlayer = c.single;
        DeveloperScene scene;
        engine::Engine::RunFrames(1);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(scene.robots[i]->activeSelf(), c.robotsShown);
        // Comparing two booleans also proves that the camera stays off the target in the three
        // cases that should not move it.
        EXPECT_EQ(scene.camera->transform.localPosition == Vector3(5, 20, 5), c.cameraMoved);
        if (c.cameraMoved) {
            EXPECT_NEAR(scene.camera->transform.localEulerAngles().x, 60, 0.01f);
        }
    }
}

// ---- clouds ----

struct CloudScene {
    StageMapCloudGenerator* generator = nullptr;
    GameObject* layers[4] = {};

    // The picture names start with "c" for level one and "d" for level two, so a cloud's sprite
    // tells which list it came from.
    explicit CloudScene(std::vector<std::string> levelOne = {"c1", "c2", "c3", "c4"},
                        std::vector<std::string> levelTwo = {"d1", "d2", "d3", "d4"}) {
        GameObject* cloud = GameObject::CreateTemplate("Cloud");
        cloud->AddComponent<engine::Image>();
        cloud->AddComponent<StageMapClouds>();
        cloud->rect.anchoredPosition = {1200, 0};
        GameObject* root = GameObject::Create("Clouds");
        const char* names[] = {"LevelOneTop", "LevelOneBottom", "LevelTwoTop", "LevelTwoBottom"};
        for (int i = 0; i < 4; ++i) layers[i] = GameObject::Create(names[i], root);
        generator = root->AddComponent<StageMapCloudGenerator>();
        generator->cloudPrefab = cloud;
        generator->levelOneTopLayer = layers[0];
        generator->levelOneBottomLayer = layers[1];
        generator->levelTwoTopLayer = layers[2];
        generator->levelTwoBottomLayer = layers[3];
        generator->levelOnePictures = std::move(levelOne);
        generator->levelTwoPictures = std::move(levelTwo);
    }
    // Layers count as 0 and 1 for level one's top and bottom, 2 and 3 for level two's.
    size_t In(int layer) const { return layers[layer]->children().size(); }
};

TEST_F(ScenePartsTest, CloudsComeAtOnceThenEveryTenSecondsTopAndBottomInTurn) {
    engine::Singleton<AccountManager>::Instance()->SetChosenLevelKey(1);
    CloudScene scene;
    engine::Engine::RunFrames(1);
    EXPECT_EQ(scene.In(0), 1u);
    EXPECT_EQ(scene.In(1), 0u);
    // Clouds are due at about 0, 10 and 20 seconds. 9.8 seconds stops just short of the second,
    // 0.3 more passes it, and another 10 passes the third, leaving two on top and one at the
    // bottom.
    engine::Engine::RunFor(9.8f);
    EXPECT_EQ(scene.generator->cloudsCreated(), 1);
    engine::Engine::RunFor(0.3f);
    EXPECT_EQ(scene.In(0), 1u);
    EXPECT_EQ(scene.In(1), 1u);
    engine::Engine::RunFor(10.0f);
    EXPECT_EQ(scene.In(0), 2u);
    EXPECT_EQ(scene.In(2) + scene.In(3), 0u) << "level key 1 uses the level-one layers only";

    std::set<std::string> pictures;
    for (int layer = 0; layer < 2; ++layer)
        for (auto& cloud : scene.layers[layer]->children()) {
            const std::string& sprite = cloud->GetComponent<engine::Image>()->sprite;
            EXPECT_TRUE(sprite == "c1" || sprite == "c2" || sprite == "c3" || sprite == "c4") << sprite;
            pictures.insert(sprite);
        }
    // One picture is enough here: the order of choice is left open, and this only shows that the
    // loop met a cloud.
    EXPECT_FALSE(pictures.empty());
}

TEST_F(ScenePartsTest, OtherLevelKeysUseTheLevelTwoLayersAndPictures) {
    engine::Singleton<AccountManager>::Instance()->SetChosenLevelKey(2);
    CloudScene scene;
    engine::Engine::RunFrames(1);
    // An assertion, because the first child is read below and an empty layer would have none.
    ASSERT_EQ(scene.In(2), 1u);
    EXPECT_EQ(scene.In(0), 0u);
    const std::string& sprite = scene.layers[2]->children()[0]->GetComponent<engine::Image>()->sprite;
    EXPECT_EQ(sprite[0], 'd');
}

TEST_F(ScenePartsTest, ACloudDriftsLeftByItsSpeedEachFrameAndGoesOnceOffTheMap) {
    for (int levelKey : {1, 2}) {
        SCOPED_TRACE(levelKey);
        engine::Engine::Reset();
        engine::Singleton<AccountManager>::Instance()->SetChosenLevelKey(levelKey);
        GameObject* g = GameObject::Create("Cloud");
        auto* cloud = g->AddComponent<StageMapClouds>();
        g->rect.anchoredPosition = {0, 0};
        // The speed is checked after this first frame, and x is read after it too, so a step taken
        // during it does not enter the sum.
        engine::Engine::RunFrames(1);
        ASSERT_GE(cloud->speed, StageMapClouds::kMinSpeed);
        ASSERT_LE(cloud->speed, StageMapClouds::kMaxSpeed);
        const float speed = cloud->speed;
        const float x = g->rect.anchoredPosition.x;
        engine::Engine::RunFrames(10);
        // The step is per frame and not per second: a speed of 2 would give 20 units in ten
        // frames, whatever their length.
        EXPECT_NEAR(g->rect.anchoredPosition.x, x - 10 * speed, 1e-2f);

        const float end = levelKey == 1 ? StageMapClouds::kLevelOneEnd : StageMapClouds::kLevelTwoEnd;
        // The Ref turns false once the object is destroyed. The raw pointers g and cloud can't
        // tell, so they are not used after the last frame.
        engine::Ref<GameObject> alive(g);
        // With a speed of 2 the cloud starts 1 before the end and one frame leaves it 1 beyond.
        g->rect.anchoredPosition.x = end + speed * 0.5f;  // the next step takes it past the end
        engine::Engine::RunFrames(1);
        EXPECT_TRUE(cloud->isStopped);
        ASSERT_TRUE(alive);
        const float stoppedAt = g->rect.anchoredPosition.x;
        EXPECT_LT(stoppedAt, end);
        engine::Engine::RunFrames(1);
        EXPECT_FALSE(alive) << "removed on the frame after it stopped";
    }
}

TEST_F(ScenePartsTest, ACloudAboveTheLevelTwoEndKeepsDriftingOnLevelTwo) {
    engine::Singleton<AccountManager>::Instance()->SetChosenLevelKey(2);
    GameObject* g = GameObject::Create("Cloud");
    auto* cloud = g->AddComponent<StageMapClouds>();
    engine::Engine::RunFrames(1);
    g->rect.anchoredPosition.x = -25000;  // past level one's end, not level two's
    // A cloud past its end stops on the next frame, as the test above shows, so two frames are
    // enough to tell which end applies.
    engine::Engine::RunFrames(2);
    EXPECT_FALSE(cloud->isStopped);
}

}  // namespace
