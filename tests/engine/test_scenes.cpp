/*
 * Checks when a scene load takes effect, what outlives it, and how a singleton is looked up,
 * created or refused. Scenes are registered as builder callbacks and requested by name; the engine
 * is then stepped with RunFrames, because a load is carried out only when a frame ends. The
 * singleton tests judge both the returned pointer and the text left in the debug history, so they
 * clear that history before the lookup.
 */
#include "EngineFixture.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"

#include <algorithm>

using namespace engine;

namespace {

struct Manager : Component {};
struct Other : Component {};

// The whole message must match exactly, while its type is ignored, so a changed wording in the
// engine makes the callers fail.
bool historyHas(const std::string& text) {
    for (auto& [type, m] : Debug::History())
        if (m == text) return true;
    return false;
}

using ScenesTest = EngineTest;

TEST_F(ScenesTest, LoadTakesEffectAtFrameEndAndKeepsSurvivors) {
    int built = 0;
    std::vector<std::string> loaded;
    SceneManager::RegisterScene("A", [&] { GameObject::Create("fromA"); ++built; });
    SceneManager::RegisterScene("B", [&] { GameObject::Create("fromB"); ++built; });
    SceneManager::AddSceneLoadedListener([&](const Scene& s) { loaded.push_back(s.name); });

    SceneManager::LoadScene("A");
    // LoadScene only queues the request, so A's builder has not run yet.
    EXPECT_EQ(built, 0);
    Engine::RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "A");
    auto* keeper = GameObject::Create("keeper");
    GameObject::DontDestroyOnLoad(keeper);
    // The child is never marked itself; it must survive through its marked parent.
    auto* keptChild = GameObject::Create("keptChild", keeper);
    // A Ref turns false once its object is destroyed, so it can be tested after the load, where a
    // raw pointer would dangle.
    Ref<GameObject> fromA(GameObject::Find("fromA"));
    ASSERT_TRUE(fromA);

    SceneManager::LoadScene("B");
    EXPECT_TRUE(fromA);  // still there until the frame ends
    Engine::RunFrames(1);
    EXPECT_FALSE(fromA);
    EXPECT_NE(GameObject::Find("fromB"), nullptr);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_EQ(GameObject::Find("keptChild"), keptChild);
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
}

TEST_F(ScenesTest, UnknownSceneIsReportedAndNothingChanges) {
    SceneManager::RegisterScene("A", [] {});
    SceneManager::LoadScene("A");
    Engine::RunFrames(1);
    // An unknown name must be dropped, not left pending, so A stays active and later frames have
    // nothing to retry.
    SceneManager::LoadScene("Nowhere");
    Engine::RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "A");
    EXPECT_FALSE(SceneManager::IsLoadPending());
}

TEST_F(ScenesTest, SingletonCreatesSurvivingHolderOnce) {
    Debug::ClearHistory();
    Manager* m = Singleton<Manager>::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name, "(singleton) Manager");
    EXPECT_TRUE(m->gameObject()->survivesSceneLoad());
    EXPECT_EQ(Singleton<Manager>::Instance(), m);
    EXPECT_TRUE(historyHas("[Singleton] An instance of Manager is needed in the scene, so '(singleton) Manager' was "
                           "created with DontDestroyOnLoad."));
    SceneManager::RegisterScene("A", [] {});
    SceneManager::LoadScene("A");
    Engine::RunFrames(1);
    EXPECT_EQ(Singleton<Manager>::Instance(), m);
}

TEST_F(ScenesTest, SingletonUsesTheOneInTheSceneAndComplainsAboutTwo) {
    Debug::ClearHistory();
    auto* existing = GameObject::Create("OtherHolder")->AddComponent<Other>();
    EXPECT_EQ(Singleton<Other>::Instance(), existing);
    EXPECT_TRUE(historyHas("[Singleton] Using instance already created: OtherHolder"));

    // The reset removes OtherHolder, so the second half starts with just the two holders made
    // below.
    Engine::Reset();
    Debug::ClearHistory();
    auto* first = GameObject::Create("one")->AddComponent<Other>();
    GameObject::Create("two")->AddComponent<Other>();
    EXPECT_EQ(Singleton<Other>::Instance(), first);
    EXPECT_TRUE(historyHas("[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                           "Reopenning the scene might fix it."));
}

TEST_F(ScenesTest, SingletonIsNotMadeAgainAfterItsObjectWasDestroyed) {
    Debug::ClearHistory();
    Manager* m = Singleton<Manager>::Instance();
    GameObject::Destroy(m->gameObject());
    Engine::RunFrames(1);
    // Asked twice because the first refusal must not clear the way for the second call to create a
    // new holder.
    EXPECT_EQ(Singleton<Manager>::Instance(), nullptr);
    EXPECT_EQ(Singleton<Manager>::Instance(), nullptr);
    EXPECT_TRUE(historyHas("[Singleton] Instance 'Manager' already destroyed on application quit. Won't create again - "
                           "returning null."));
    EXPECT_EQ(GameObject::FindObjectsOfType<Manager>().size(), 0u);
}

}  // namespace
