/*
 * Runs small object trees through the engine and compares the callbacks they receive with an exact
 * expected sequence. The probe components append tagged entries to one shared list; a test
 * creates, switches, copies or destroys objects, advances frames with RunFrames, and reads the
 * list. Since the list is shared, the fixture empties it before a test, and many tests empty it
 * again between phases so that a comparison covers one phase. The later tests compare cached
 * answers with slow recomputed ones and filter the list down to its Update entries.
 */
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Lives outside the components because the engine makes and frees those; the log must outlast the
// object that wrote to it, as with an OnDestroy entry read after the object is gone.
std::vector<std::string> calls;

// Writes one "tag:callback" entry per lifecycle callback. The tag goes along with a copy, so a
// clone logs under the same tag as its source and a test tells them apart by what else happened.
struct Life : Component {
    std::string tagName;
    Ref<GameObject> child;  // points into its own subtree
    explicit Life(std::string t = "") : tagName(std::move(t)) {}
    void note(const char* what) { calls.push_back(tagName + ":" + what); }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    // Instantiate needs this hook to redirect the handle: a plain member copy would leave the
    // clone's child pointing into the source's subtree.
    void RemapReferences(const CloneMap& map) override { map.Remap(child); }
};

struct ObjectsTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        // Comes after the base set-up, so entries written while that runs are dropped as well.
        calls.clear();
    }
};

TEST_F(ObjectsTest, LifecycleOrderFromCreationToDestruction) {
    auto* g = GameObject::Create("a");
    // On an active object AddComponent runs Awake and OnEnable before it returns, so both are in
    // the list before a frame has run.
    g->AddComponent<Life>("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    // Two frames show that Start comes once, ahead of the first Update, and is not repeated in the
    // second frame.
    Engine::RunFrames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update"}));
    calls.clear();
    // Destruction comes in two parts: OnDisable inside the call, OnDestroy when the next frame has
    // run.
    GameObject::Destroy(g);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:OnDisable"}));
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}));
}

TEST_F(ObjectsTest, InactiveObjectsWaitForAwakeAndParentsSwitchChildren) {
    auto* parent = GameObject::Create("p");
    // The parent goes off before the child exists. The child's own switch stays on, yet its
    // component gets no Awake, because that waits for the whole chain to be active.
    parent->SetActive(false);
    auto* child = GameObject::Create("c", parent);
    child->AddComponent<Life>("c");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // Switching on the parent makes up for the Awake held back earlier, followed by OnEnable.
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(calls.back(), "c:OnDisable");
    Engine::RunFrames(1);
    EXPECT_EQ(calls.back(), "c:OnDisable");  // no Start or Update while inactive
    // The second activation brings OnEnable without another Awake. Start is still owed, since no
    // frame has run while the child was active, and so it comes just before the first Update.
    parent->SetActive(true);
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnEnable", "c:Start",
                                                "c:Update"}));
}

TEST_F(ObjectsTest, DisabledComponentIsAwakeButNotEnabled) {
    auto* g = GameObject::Create("a");
    g->SetActive(false);
    auto* l = g->AddComponent<Life>("a");
    // The component is switched off while its object is still inactive, so both switches are
    // settled before Awake is due. Awake follows the object; OnEnable also needs the component's
    // own flag.
    l->SetEnabled(false);
    g->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake"}));
    l->SetEnabled(true);
    EXPECT_EQ(calls.back(), "a:OnEnable");
}

TEST_F(ObjectsTest, WeakHandlesEmptyAtDestroyAndMemoryStaysValidUntilFrameEnd) {
    auto* g = GameObject::Create("a");
    auto* kid = GameObject::Create("kid", g);
    auto* l = kid->AddComponent<Life>("k");
    // The handles cover three cases: the destroyed object itself, its child, and a component on
    // that child. They must all read as empty as soon as Destroy returns, without waiting for the
    // frame.
    Ref<GameObject> rg(g), rk(kid);
    Ref<Life> rl(l);
    GameObject::Destroy(g);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rk);
    EXPECT_FALSE(rl);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_EQ(World::Roots().size(), 0u);
    // The end of this frame gives the child's component its OnDestroy although just the parent was
    // named in Destroy. The raw pointers g, kid and l must not be followed after it.
    Engine::RunFrames(1);
    EXPECT_EQ(calls.back(), "k:OnDestroy");
    EXPECT_FALSE(rl);
}

TEST_F(ObjectsTest, InstantiateCopiesTheSubtreeAndRemapsHandlesIntoIt) {
    auto* tmpl = GameObject::CreateTemplate("Block");
    tmpl->layer = 8;
    tmpl->transform.localPosition = {1, 2, 3};
    auto* label = GameObject::Create("Label", tmpl);
    auto* life = tmpl->AddComponent<Life>("t");
    // The handle leads from the template's component to the template's own child, so the copy has
    // something to redirect.
    life->child = Ref<GameObject>(label);
    EXPECT_TRUE(calls.empty());  // templates get no callbacks
    EXPECT_EQ(GameObject::FindObjectsOfType<Life>().size(), 0u);

    auto* parent = GameObject::Create("Panel");
    // The copy runs Awake and OnEnable inside this call. It keeps the template's local position,
    // here {1, 2, 3}, relative to its new parent.
    auto* copy = GameObject::Instantiate(tmpl, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Block(Clone)");
    EXPECT_EQ(copy->layer, 8);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->transform.localPosition, Vector3(1, 2, 3));
    auto* copied = copy->GetComponent<Life>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, life);
    ASSERT_TRUE(copied->child);
    // Looks the label up through the copy's own hierarchy; a handle still aimed at the template's
    // label would also be non-empty and pass the check before.
    EXPECT_EQ(copied->child.get(), copy->transform.Find("Label")->gameObject());
    EXPECT_EQ(calls, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
    EXPECT_EQ(GameObject::FindObjectsOfType<Life>().size(), 1u);
}

TEST_F(ObjectsTest, HierarchySiblingsAndWorldPositions) {
    auto* root = GameObject::Create("root");
    root->transform.localPosition = {10, 0, 0};
    root->transform.localScale = {2, 2, 2};
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", root);
    auto* c = GameObject::Create("c", root);
    // Moving c to the front gives the order c, a, b, so a slides from index 0 to 1.
    c->transform.SetSiblingIndex(0);
    EXPECT_EQ(root->transform.GetChild(0)->gameObject(), c);
    EXPECT_EQ(a->transform.GetSiblingIndex(), 1);
    b->transform.localPosition = {1, 0, 0};
    // World x is 10 + 2 * 1 = 12: the parent's scale applies to the child's local offset before
    // the parent's position is added.
    EXPECT_NEAR(b->transform.position().x, 12.0f, 1e-5);
    b->transform.SetParent(nullptr);  // keeps its world position
    EXPECT_NEAR(b->transform.position().x, 12.0f, 1e-5);
    EXPECT_EQ(root->transform.childCount(), 2);
    // A yaw of 90 degrees carries local +z to world +x. With scale 2 the offset {0, 0, 1} becomes
    // {2, 0, 0}, which puts a at x = 12, z = 0.
    root->transform.localRotation = Quaternion::Euler(0, 90, 0);
    a->transform.localPosition = {0, 0, 1};
    Vector3 p = a->transform.position();
    EXPECT_NEAR(p.x, 12.0f, 1e-4);
    EXPECT_NEAR(p.z, 0.0f, 1e-4);
    // Never a parent of itself.
    root->transform.SetParent(&a->transform);
    // root is already above a, so the request would close a loop in the hierarchy; it is refused
    // and root keeps its place at the top.
    EXPECT_EQ(root->parent(), nullptr);
}

TEST_F(ObjectsTest, ObjectsMadeDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        // Limits the spawning to one object; without it the second frame would add another pair of
        // Awake and OnEnable entries.
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            GameObject::Create("spawned")->AddComponent<Life>("s");
        }
    };
    GameObject::Create("spawner")->AddComponent<Spawner>();
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"s:Awake", "s:OnEnable"}));
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"s:Awake", "s:OnEnable", "s:Start", "s:Update"}));
}

TEST_F(ObjectsTest, DestroyingOneObjectFromAnothersUpdateIsSafe) {
    // From the second frame on the handle is empty, so Destroy is handed null and has to accept
    // it.
    struct Killer : Component {
        Ref<GameObject> victim;
        void Update() override { GameObject::Destroy(victim.get()); }
    };
    auto* k = GameObject::Create("killer")->AddComponent<Killer>();
    auto* v = GameObject::Create("victim");
    v->AddComponent<Life>("v");
    k->victim = Ref<GameObject>(v);
    // The killer is older, so its Update runs before the victim's. The victim still logs Start,
    // which shows that the Starts of a frame come before its first Update, but it never logs an
    // Update.
    Engine::RunFrames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"v:Awake", "v:OnEnable", "v:Start", "v:OnDisable", "v:OnDestroy"}));
}

// Hears the focus changes; one of them may destroy another object when it hears.
struct FocusLog : Component {
    std::string tagName;
    Ref<GameObject> destroyOnHearing;
    explicit FocusLog(std::string t = "") : tagName(std::move(t)) {}
    void OnApplicationFocus(bool hasFocus) override {
        // The entry is written before the destruction, so the log keeps the order in which
        // components heard the change.
        calls.push_back(tagName + (hasFocus ? ":Focus" : ":Unfocus"));
        if (auto* g = destroyOnHearing.get()) GameObject::Destroy(g);
    }
};

TEST_F(ObjectsTest, FocusChangesReachActiveEnabledComponentsOnlyWhenTheFocusChanges) {
    ASSERT_TRUE(Application::isFocused());
    auto* a = GameObject::Create("A");
    auto* first = a->AddComponent<FocusLog>("first");
    a->AddComponent<FocusLog>("disabled")->SetEnabled(false);
    auto* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<FocusLog>("inactive");
    // The child is created while its parent is still active and goes silent with the parent one
    // line later, through the hierarchy and not through its own switch.
    GameObject::Create("Child", hidden)->AddComponent<FocusLog>("inactive-parent");
    hidden->SetActive(false);
    auto* doomed = GameObject::Create("Doomed");
    doomed->AddComponent<FocusLog>("doomed");
    GameObject::Create("B")->AddComponent<FocusLog>("later");
    // The doomed object was added after the first listener, so it is destroyed in the middle of a
    // delivery that would have reached it next. The later listener must still hear.
    first->destroyOnHearing = Ref<GameObject>(doomed);
    Engine::RunFrames(1);

    Application::SetFocus(true);  // no change
    Application::SetFocus(false);
    Application::SetFocus(false);
    EXPECT_FALSE(Application::isFocused());
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Unfocus", "later:Unfocus"}))
        << "once per change, in the order added; disabled, inactive and destroyed ones hear nothing";

    calls.clear();
    // Once active again, the hidden pair takes its old place by age, between the first and the
    // later listener, and does not go to the end.
    hidden->SetActive(true);
    Application::SetFocus(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Focus", "inactive:Focus", "inactive-parent:Focus",
                                               "later:Focus"}));

    // Takes the focus away first, so that the reset has a state to restore.
    Application::SetFocus(false);
    Engine::Reset();
    EXPECT_TRUE(Application::isFocused()) << "a reset starts focused again";
}

}  // namespace

namespace {

// What activeInHierarchy means: the object and every ancestor active, alive, not a template.
bool WalkedActive(const GameObject* g) {
    // Rules out templates and destroyed objects at the starting object; the climb then reads just
    // the switches, including the object's own.
    if (g->isTemplate() || !g->isAlive()) return false;
    for (; g; g = g->parent())
        if (!g->activeSelf()) return false;
    return true;
}

// Descends through the whole subtree, so a stale cached answer deep below the object that was
// switched or moved is found too. The step's text tells which change left it behind.
void ExpectActiveAsWalked(const GameObject* g, const std::string& step) {
    EXPECT_EQ(g->activeInHierarchy(), WalkedActive(g)) << g->name << " after " << step;
    for (auto& ch : g->children()) ExpectActiveAsWalked(ch.get(), step);
}

}  // namespace

// The steps build on one another, so their order matters: c leaves b while b is off, d later hangs
// under b, and d moves out again before b is destroyed, which is why d is alive at the end.
TEST_F(ObjectsTest, ActiveInHierarchyFollowsSwitchesMovesCopiesAndTemplates) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", a);
    GameObject* c = GameObject::Create("c", b);
    GameObject* d = GameObject::Create("d");
    GameObject* tmpl = GameObject::CreateTemplate("t");
    GameObject::Create("tchild", tmpl)->SetActive(false);
    // Assigned by two steps. The checks after the loop look at the second copy, the one made from
    // the template.
    GameObject* copy = nullptr;
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"switching the top off", [&] { a->SetActive(false); }},
        {"switching a child off under an inactive parent", [&] { b->SetActive(false); }},
        {"switching the top on again", [&] { a->SetActive(true); }},
        {"moving an inactive branch under a root", [&] { c->transform.SetParent(&d->transform); }},
        {"moving an active root under an inactive one", [&] {
             // b goes on and a goes off first, so d lands under a parent whose own switch is on
             // but which is inactive through a. d and c, which hangs below it, must both turn
             // inactive.
             b->SetActive(true);
             a->SetActive(false);
             d->transform.SetParent(&b->transform);
         }},
        {"copying an inactive branch", [&] { copy = GameObject::Instantiate(a); }},
        {"copying a template with an inactive child", [&] { copy = GameObject::Instantiate(tmpl, d); }},
        {"switching the copy's parent chain on", [&] { a->SetActive(true); }},
        {"moving a branch to the root", [&] { d->transform.SetParent(nullptr); }},
        {"destroying a branch", [&] { GameObject::Destroy(b); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        for (auto& root : World::Roots()) ExpectActiveAsWalked(root.get(), name);
        EXPECT_FALSE(tmpl->activeInHierarchy());
    }
    // Following b is still allowed here because no frame has run since Destroy.
    EXPECT_FALSE(b->activeInHierarchy());  // destroyed, not yet freed
    EXPECT_TRUE(d->activeInHierarchy());
    ASSERT_NE(copy, nullptr);
    // The template's child was switched off by itself, and the copy keeps that switch although the
    // objects above it are active.
    EXPECT_FALSE(copy->transform.Find("tchild")->gameObject()->activeInHierarchy());
}

TEST_F(ObjectsTest, ComponentsSwitchedBackOnAreUpdatedAgainInTheirPlaceWithinTheSameFrameIfStillAhead) {
    // Components that were switched off leave the update lists; switched on again (by their
    // object, a parent, or their own flag) they come back in their place. One switched on by an
    // earlier component's Update is updated in that frame when its place lies ahead, and not
    // when the phase has already passed it.
    struct Switcher : Component {
        std::vector<GameObject*> objects;
        std::vector<Component*> components;
        void Update() override {
            for (GameObject* g : objects) g->SetActive(true);
            for (Component* c : components) c->SetEnabled(true);
            // Emptying both lists makes the switching happen in a single frame; later frames then
            // show the restored order undisturbed.
            objects.clear();
            components.clear();
        }
    };
    // The order of creation fixes the order of updates: one object before the switcher, the others
    // after it.
    GameObject* behind = GameObject::Create("behind");
    behind->AddComponent<Life>("behind");
    auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    child->AddComponent<Life>("child");
    GameObject* own = GameObject::Create("own");
    Life* ownLife = own->AddComponent<Life>("own");
    GameObject* ahead = GameObject::Create("ahead");
    ahead->AddComponent<Life>("ahead");
    Engine::RunFrames(2);
    auto updates = [] {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.ends_with(":Update")) out.push_back(c);
        return out;
    };
    const std::vector<std::string> everyone = {"behind:Update", "child:Update", "own:Update", "ahead:Update"};
    calls.clear();
    Engine::RunFrames(1);
    EXPECT_EQ(updates(), everyone);

    // Three ways of going silent are mixed: the object's own switch, a parent's switch, and the
    // component's flag.
    behind->SetActive(false);
    parent->SetActive(false);
    ownLife->SetEnabled(false);
    ahead->SetActive(false);
    Engine::RunFrames(2);
    calls.clear();
    Engine::RunFrames(1);
    EXPECT_TRUE(updates().empty());

    // The switcher acts in the coming frame. The place of "behind" has passed by then, so it
    // misses that frame and is back at the front in the next one.
    switcher->objects = {behind, parent, ahead};
    switcher->components = {ownLife};
    calls.clear();
    Engine::RunFrames(1);
    EXPECT_EQ(updates(), (std::vector<std::string>{"child:Update", "own:Update", "ahead:Update"}));
    calls.clear();
    Engine::RunFrames(1);
    EXPECT_EQ(updates(), everyone);
}

TEST_F(ObjectsTest, UpdatesKeepTheirOrderAcrossComponentsWithoutThemAndAfterTheRegistryShrinks) {
    struct Quiet : Component {};
    std::vector<GameObject*> doomed;
    std::vector<Life*> loud;
    for (int i = 0; i < 200; ++i) {
        GameObject* g = GameObject::Create("g" + std::to_string(i));
        g->AddComponent<Quiet>();
        // Just i = 0, 50, 100 and 150 get a second component that logs, so four updating
        // components stand between long runs of silent ones; the other 196 objects are destroyed
        // later.
        if (i % 50 == 0) loud.push_back(g->AddComponent<Life>("L" + std::to_string(i)));
        else doomed.push_back(g);
    }
    Engine::RunFrames(2);
    auto updates = [] {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.ends_with(":Update")) out.push_back(c);
        return out;
    };
    const std::vector<std::string> expected = {"L0:Update", "L50:Update", "L100:Update", "L150:Update"};
    calls.clear();
    Engine::RunFrames(1);
    EXPECT_EQ(updates(), expected);
    // Most of the registry goes, so it is compacted; a newcomer comes after the survivors.
    for (GameObject* g : doomed) GameObject::Destroy(g);
    Engine::RunFrames(1);
    GameObject::Create("late")->AddComponent<Life>("late");
    // loud[1] is L50. Switching it off after the shrinking shows that a component is still found
    // at its place once the others have moved up.
    loud[1]->SetEnabled(false);
    Engine::RunFrames(1);
    calls.clear();
    Engine::RunFrames(1);
    EXPECT_EQ(updates(), (std::vector<std::string>{"L0:Update", "L100:Update", "L150:Update", "late:Update"}));
}
