/*
 * Steps the physics in fixed steps and checks which volumes meet, who is told, in what order and
 * at which step. The shared fixture builds boxes whose logging component writes enter and exit
 * entries to one list, which a test compares after advancing by an exact number of steps. Further
 * tests compare the engine's pairs, cached boxes and screen geometry with slower direct
 * calculations. The last group drops a block with a rigid body onto a tile; positions are set
 * between steps, and contacts show after the next one.
 */
#include "EngineFixture.h"
#include "UiHelpers.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Screen.h"
#include "engine/ScreenMeasure.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "engine/UICanvas.h"
#include "engine/UIGeometry.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Filled by callbacks and shared by the tests that use the fixture; tests also empty it between
// phases, so that an expected list holds just one phase.
std::vector<std::string> events;

// Writes "<own object> enter|exit <other object> @<fixed step>".
struct TriggerLog : Component {
    void OnTriggerEnter(Collider& other) override { note("enter", other); }
    void OnTriggerExit(Collider& other) override { note("exit", other); }
    void note(const char* what, Collider& other) {
        // Rounds to the nearest whole number, since the quotient of two floats may fall just short
        // of it; cutting off 4.9999 would report step 4 for step 5.
        int step = static_cast<int>(std::lround(Time::fixedTime() / Time::fixedDeltaTime()));
        events.push_back(gameObject()->name + " " + what + " " + other.gameObject()->name + " @" + std::to_string(step));
    }
};

// Moves its object along x by a fixed amount every fixed step.
struct Mover : Component {
    float step = 0.5f;
    // Adds the whole amount with no time factor, so after n steps the object has moved n * step,
    // which makes the step of a contact easy to work out.
    void FixedUpdate() override { transform().localPosition.x += step; }
};

struct PhysicsTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        events.clear();
    }
    // Position, trigger flag and size are settled here before a physics step can run, so a
    // half-configured box never takes part. Solid boxes get the log too; their silence can then be
    // checked.
    GameObject* box(const std::string& name, Vector3 pos, bool trigger, Vector3 size = {1, 1, 1}) {
        auto* g = GameObject::Create(name);
        g->transform.localPosition = pos;
        auto* c = g->AddComponent<Collider>();
        c->isTrigger = trigger;
        c->size = size;
        g->AddComponent<TriggerLog>();
        return g;
    }
    static void steps(int n) {
        // 1/60 s frames until n more fixed steps have run.
        float until = Time::fixedTime() + n * Time::fixedDeltaTime() - 1e-4f;
        // The target is taken from the present fixed time, so calls add up. The slack of 1e-4
        // keeps rounding from costing an extra step, and a frame of 1/60 s is shorter than a step
        // of 0.02 s, so the target is not overshot.
        Engine::RunUntil([&] { return Time::fixedTime() >= until; }, 10.0f);
    }
};

TEST_F(PhysicsTest, RobotPassingThroughGoalEntersAndLeavesOnBothSidesAcrossFixedSteps) {
    // The step counts below depend on this frame length, so a different one stops the test here
    // instead of failing on the numbers.
    ASSERT_FLOAT_EQ(Engine::frameTime(), 1.0f / 60.0f);
    auto* robot = box("Robot", {0, 0, 0}, true);
    robot->AddComponent<Mover>();
    box("endPoint", {3, 0, 0}, true);
    // The robot's box reaches 2.5 < x after the fifth step and leaves 3.5 at the eighth.
    steps(12);
    // After n steps the robot's centre is at 0.5n. At n = 4 its right face is exactly on 2.5,
    // which does not count; at n = 8 its left face is exactly on 3.5, which already counts as
    // apart.
    EXPECT_EQ(events, (std::vector<std::string>{"Robot enter endPoint @5", "endPoint enter Robot @5",
                                                "Robot exit endPoint @8", "endPoint exit Robot @8"}));
}

TEST_F(PhysicsTest, OlderColliderHearsFirstAndExitsComeBeforeEntersWithinAStep) {
    // The goal is older than the robot this time; the second volume is the oldest of all.
    auto* second = box("Switch", {2, 0, 0}, true);
    box("endPoint", {0, 0, 0}, true);
    auto* robot = box("Robot", {0, 0, 0}, true);
    steps(1);
    // The goal was created before the robot, so its entry comes first; the age of the collider
    // decides, not which of the two moved.
    EXPECT_EQ(events, (std::vector<std::string>{"endPoint enter Robot @1", "Robot enter endPoint @1"}));
    events.clear();
    // One step has to report an exit and an enter. The Switch is the oldest volume, yet its enter
    // waits until both sides of the exit have been told.
    robot->transform.localPosition = {2, 0, 0};  // jumps out of one volume into the other
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"endPoint exit Robot @2", "Robot exit endPoint @2",
                                                "Switch enter Robot @2", "Robot enter Switch @2"}));
    (void)second;
}

TEST_F(PhysicsTest, TouchingFacesSolidPairsAndOneObjectsOwnVolumesDoNotMeet) {
    box("Left", {0, 0, 0}, true);
    box("Right", {1, 0, 0}, true);        // shares a face with Left
    box("WallA", {5, 0, 0}, false);
    box("WallB", {5.5f, 0, 0}, false);    // two solids overlapping
    auto* twin = box("Twin", {9, 0, 0}, true);
    // Both volumes overlap fully and both are triggers, so nothing but their common object keeps
    // them from meeting.
    twin->AddComponent<Collider>()->isTrigger = true;  // a second volume on the same object
    steps(2);
    // The message is built just when the check fails, and then the list holds at least one entry
    // for front() to return.
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_EQ(Physics::touchingPairs(), 0u);
}

struct LeaveCase {
    // Also serves as the name of the generated test, so it has to be unique and made of letters,
    // digits and underscores.
    const char* what;
    void (*leave)(GameObject* crystal);
    // False where the object or its collider is destroyed: then neither side hears an exit, though
    // the pair still goes away.
    bool partnerHearsExit;
};

class LeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, VolumeThatStopsTakingPartLeavesAtTheNextStep) {
    const LeaveCase& c = GetParam();
    auto* robot = box("Robot", {0, 0, 0}, true);
    // A plain holder above the volume gives one of the cases a parent to switch off. It has no
    // collider itself and so adds no events.
    auto* crystal = GameObject::Create("holder");
    auto* volume = box("collectable", {0, 0, 0}, true);
    volume->transform.SetParent(&crystal->transform);
    steps(1);
    // Two entries, one from each side, prove that the pair was touching; without that, the missing
    // exits of the destroying cases would mean nothing.
    ASSERT_EQ(events.size(), 2u);
    events.clear();

    // Runs between two steps. The change itself must stay silent, and the pair is resolved when
    // the next step looks at it.
    c.leave(volume);
    EXPECT_TRUE(events.empty()) << "nothing is sent outside the physics step";
    steps(1);
    if (c.partnerHearsExit) {
        EXPECT_EQ(events, (std::vector<std::string>{"Robot exit collectable @2", "collectable exit Robot @2"}));
    } else {
        EXPECT_TRUE(events.empty());
    }
    // Checked for both kinds of leaving: a destroyed volume sends no exit but must not stay behind
    // in the list of pairs.
    EXPECT_EQ(Physics::touchingPairs(), 0u);
    steps(2);  // and nothing more afterwards
    // Two more steps leave the count as it was, so an exit is neither repeated nor sent late.
    EXPECT_EQ(events.size(), c.partnerHearsExit ? 2u : 0u);
    (void)robot;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    ::testing::Values(
        LeaveCase{"DisabledCollider", [](GameObject* v) { v->GetComponent<Collider>()->SetEnabled(false); }, true},
        LeaveCase{"DeactivatedParent", [](GameObject* v) { v->parent()->SetActive(false); }, true},
        LeaveCase{"BecomesSolidOnBothSides",
                  [](GameObject* v) {
                      // Both sides have to become solid. One trigger is enough for a pair to meet,
                      // so changing the volume alone would keep the contact alive.
                      v->GetComponent<Collider>()->isTrigger = false;
                      GameObject::Find("Robot")->GetComponent<Collider>()->isTrigger = false;
                  },
                  true},
        LeaveCase{"MovedAway", [](GameObject* v) { v->transform.localPosition = {10, 0, 0}; }, true},
        LeaveCase{"LayersIgnored",
                  [](GameObject* v) {
                      // The robot stays on layer 0. Moving the volume to 8 changes nothing by
                      // itself; the pair ends because layers 0 and 8 are then told to ignore each
                      // other.
                      v->layer = 8;
                      Physics::IgnoreLayerCollision(0, 8);
                  },
                  true},
        LeaveCase{"ObjectDestroyed", [](GameObject* v) { GameObject::Destroy(v); }, false},
        LeaveCase{"ColliderDestroyed", [](GameObject* v) { GameObject::Destroy(v->GetComponent<Collider>()); },
                  false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PhysicsTest, ReenabledVolumeEntersAgainSoEnterAndExitStayPaired) {
    box("Robot", {0, 0, 0}, true);
    auto* floor = box("BrokenFloor", {0, 0, 0}, true);
    steps(1);
    // Nothing moves in this test. Enter, exit and the second enter come from the switch alone, one
    // per step, so a component that counts enters against exits stays balanced.
    floor->GetComponent<Collider>()->SetEnabled(false);
    steps(1);
    floor->GetComponent<Collider>()->SetEnabled(true);
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Robot enter BrokenFloor @1", "BrokenFloor enter Robot @1",
                                                "Robot exit BrokenFloor @2", "BrokenFloor exit Robot @2",
                                                "Robot enter BrokenFloor @3", "BrokenFloor enter Robot @3"}));
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhichLayersMeet) {
    auto* block = box("Block", {0, 0, 0}, true);
    auto* panel = box("CommandsParent", {0, 0, 0}, true);
    block->layer = 9;
    panel->layer = 5;
    // Set as (9, 5) and read back as (5, 9): the order of the two layers must not matter, neither
    // here nor when the rule is lifted.
    Physics::IgnoreLayerCollision(9, 5, true);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(5, 9));
    steps(2);
    EXPECT_TRUE(events.empty());
    // The boxes have overlapped from the start, so lifting the rule is enough for an enter at the
    // next step, the third, with no movement needed.
    Physics::IgnoreLayerCollision(5, 9, false);
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Block enter CommandsParent @3", "CommandsParent enter Block @3"}));
    Engine::Reset();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(5, 9)) << "Reset clears the matrix";
}

struct Counting : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

TEST_F(PhysicsTest, EveryComponentHearsEvenDisabledOnesButInactiveObjectsDoNotMeet) {
    auto* robot = box("Robot", {0, 0, 0}, true);
    auto* a = robot->AddComponent<Counting>();
    auto* b = robot->AddComponent<Counting>();
    // A switched-off component still gets trigger messages; what counts is that the object is
    // active and its collider takes part. A component that must stay quiet has to test its own
    // flag.
    b->SetEnabled(false);
    auto* hidden = box("Fire", {0, 0, 0}, true);
    // Lies at the same place as the others, so its absence from the counts and the list comes from
    // being inactive alone.
    hidden->SetActive(false);
    box("Switch", {0, 0, 0}, true);
    steps(1);
    EXPECT_EQ(a->enters, 1);
    EXPECT_EQ(b->enters, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"Robot enter Switch @1", "Switch enter Robot @1"}));
}

// Destroys the crystals it meets, as collecting does.
struct Collector : Component {
    void OnTriggerEnter(Collider& other) override {
        // Destroys the partner in the middle of the delivery, before the partner's own side of the
        // pair has been told.
        if (other.gameObject()->name.find("collectable") != std::string::npos) GameObject::Destroy(other.gameObject());
    }
};

TEST_F(PhysicsTest, CallbackDestroyingThePartnerEndsDeliveryForThatPair) {
    auto* robot = box("Robot", {0, 0, 0}, true);
    // Added after the log that box() put on the robot, and the robot's components hear in that
    // order, so its enter is written down before the crystal is destroyed.
    robot->AddComponent<Collector>();
    box("collectable", {0, 0, 0}, true);
    box("endPoint", {0, 0, 0}, true);
    // The two extra steps would show a late exit for the destroyed crystal, or a second enter for
    // the goal.
    steps(3);
    // The crystal is gone before its own components hear; the goal still meets the robot.
    EXPECT_EQ(events, (std::vector<std::string>{"Robot enter collectable @1", "Robot enter endPoint @1",
                                                "endPoint enter Robot @1"}));
    EXPECT_EQ(GameObject::Find("collectable"), nullptr);
}

TEST_F(PhysicsTest, WorldBoxFollowsPositionLossyScaleAndQuarterTurns) {
    auto* parent = GameObject::Create("tiles");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.localScale = {2, 1, 1};
    auto* tile = GameObject::Create("tile", parent);
    tile->transform.localPosition = {1, 2, 3};
    auto* c = tile->AddComponent<Collider>();
    // The centre is a local offset, so the parent's scale of 2 stretches it as well: 0.5 becomes
    // one world unit along x.
    c->center = {0.5f, 0, 0};
    c->size = {1, 1, 3};
    Bounds b = c->bounds();
    EXPECT_NEAR(b.min.x, 12.0f, 1e-4);  // centre x = 10 + 2 * (1 + 0.5) = 13, half 1
    EXPECT_NEAR(b.max.x, 14.0f, 1e-4);
    // Along z the scale is 1, so the box runs from 3 - 1.5 to 3 + 1.5.
    EXPECT_NEAR(b.min.z, 1.5f, 1e-4);
    EXPECT_NEAR(b.max.z, 4.5f, 1e-4);

    tile->transform.SetLocalEulerAngles({0, 90, 0});  // a quarter yaw swaps the x and z extents
    b = c->bounds();
    // The scale is applied along the box's own axes before the turn: 1 * 2 by 1 by 3 turned by a
    // quarter gives 3 in x and 2 in z. Stretching after the turn would give 6 and 1 instead.
    EXPECT_NEAR(b.size().x, 3.0f, 1e-4);
    EXPECT_NEAR(b.size().z, 2.0f, 1e-4);
    EXPECT_NEAR(b.size().y, 1.0f, 1e-4);
}

TEST_F(PhysicsTest, InterfaceVolumesMeetInScreenSpaceFromTheirPivot) {
    auto* ui = uitest::canvas("Canvas");
    auto* panel = uitest::rect("CommandsParent", ui, {600, 800});  // x 660..1260, y 140..940
    auto* area = panel->AddComponent<Collider>();
    area->isTrigger = true;
    area->size = {600, 800, 1};
    panel->AddComponent<TriggerLog>();
    // The last two pairs put the anchor and the pivot at the lower right corner, so the volume's
    // centre has to be given from that corner.
    auto* block = uitest::rect("UpBlock", ui, {463, 130}, {0, 0}, {1, 0}, {1, 0});
    auto* vol = block->AddComponent<Collider>();
    vol->isTrigger = true;
    // Counted from the pivot: 230 to the left and 65 up, which is close to the middle of a rect of
    // 463 by 130.
    vol->center = {-230, 65, 0};
    vol->size = {425, 10, 250};
    block->AddComponent<TriggerLog>();
    // Centred on 970, 565, the very numbers the block's volume takes further down. Were the two
    // spaces compared, it would meet both interface volumes.
    box("WorldThing", {970, 565, 0}, true, {5000, 5000, 5000});  // world space never meets the interface

    // The volume spans x 1457.5..1882.5 here, clear of the panel's right edge at 1260.
    ASSERT_TRUE(UI::SetScreenPosition(block, {1900, 100}));
    steps(1);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(UI::SetScreenPosition(block, {1200, 500}));
    Bounds b = vol->bounds();
    // 1200 - 230 = 970 is the centre, and half the width of 425 is 212.5, which gives 757.5.
    // Upwards, 500 + 65 + 5 gives 570.
    EXPECT_NEAR(b.min.x, 757.5f, 1e-3);
    EXPECT_NEAR(b.max.y, 570.0f, 1e-3);
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"CommandsParent enter UpBlock @2", "UpBlock enter CommandsParent @2"}));
    events.clear();
    ASSERT_TRUE(UI::SetScreenPosition(block, {1900, 500}));
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"CommandsParent exit UpBlock @3", "UpBlock exit CommandsParent @3"}));
}

// A masked window: what the mask hides of a volume touches nothing; scrolling brings it back.
TEST_F(PhysicsTest, InterfaceVolumesTouchOnlyWithThePartTheirMaskShows) {
    auto* ui = uitest::canvas("Canvas");
    auto* view = uitest::rect("Viewport", ui, {600, 400});  // x 660..1260, y 340..740
    auto* mask = view->AddComponent<RectMask>();
    // Hangs from the top edge of the window, so a block's distance "top" is measured downwards
    // from y = 740.
    auto* content = uitest::rect("Content", view, {600, 2000}, {0, 0}, {0.5f, 1}, {0.5f, 1});
    auto block = [&](const std::string& name, float top) {
        // The offset leads to the block's centre: for top = 350 that is 740 - 350 - 50 = 340, so
        // the block covers 290..390.
        auto* b = uitest::rect(name, content, {600, 100}, {0, -top - 50}, {0.5f, 1});
        auto* c = b->AddComponent<Collider>();
        c->size = {600, 100, 1};
        b->AddComponent<TriggerLog>();
        return b;
    };
    block("Shown", 0);      // y 640..740
    auto* low = block("Low", 350);  // y 290..390: its top 50 show
    block("Hidden", 600);   // y 40..140, below the window
    auto* dragged = uitest::rect("Dragged", ui, {100, 20});
    auto* touch = dragged->AddComponent<Collider>();
    // The sole trigger here. The blocks stay solid, so they do not meet one another and the
    // entries all concern the dragged volume.
    touch->isTrigger = true;
    touch->size = {100, 20, 1};
    dragged->AddComponent<TriggerLog>();

    struct Spot {
        const char* what;
        Vector2 at;
        const char* touched;  // nullptr: nothing
    };
    // The second and third spots lie on the same block. The volume covers 360..380 at the one and
    // 300..320 at the other, on either side of the window's lower edge at 340.
    const Spot spots[] = {
        {"a block in the window", {960, 690}, "Shown"},
        {"the shown part of a block", {960, 370}, "Low"},
        {"the hidden part of that block", {960, 310}, nullptr},
        {"a block below the window", {960, 90}, nullptr},
    };
    for (const Spot& s : spots) {
        ASSERT_TRUE(UI::SetScreenPosition(dragged, s.at));
        steps(1);
        std::string was;
        // "Dragged enter " has 14 characters, so the rest up to " @" is the partner's name. When
        // nothing was touched the name stays empty, which is what a null expectation is compared
        // with.
        for (auto& e : events)
            if (e.rfind("Dragged enter ", 0) == 0) was = e.substr(14, e.find(" @") - 14);
        EXPECT_EQ(was, s.touched ? s.touched : "") << s.what;
        events.clear();
        // Breaks the contact before the next spot. Otherwise a volume that went on touching the
        // same block would send no new enter.
        ASSERT_TRUE(UI::SetScreenPosition(dragged, {100, 1000}));  // away from everything
        steps(1);
        events.clear();
    }
    EXPECT_NEAR(low->GetComponent<Collider>()->bounds().min.y, 290, 1e-3) << "the volume itself keeps its size";
    // Two boxes with different uses: the full volume starts at 290, while the part that can touch
    // is cut off at the window's lower edge, 340.
    EXPECT_NEAR(low->GetComponent<Collider>()->touchBounds()->min.y, 340, 1e-3);

    // Scrolling: the touching block leaves the window and the contact ends; the hidden one comes in.
    ASSERT_TRUE(UI::SetScreenPosition(dragged, {960, 690}));
    steps(1);
    events.clear();
    // The dragged volume stays where it is and the contents move up by 600 beneath it, so one
    // block's exit and another's enter fall into the same step.
    content->rect.anchoredPosition.y = 600;  // Shown at y 1240..1340, Hidden at 640..740
    steps(1);
    // The loop above has used up a number of steps, so the expected step is worked out from the
    // clock, with the same rounding as in the log.
    const std::string at = " @" + std::to_string(std::lround(Time::fixedTime() / Time::fixedDeltaTime()));
    EXPECT_EQ(events, (std::vector<std::string>{"Shown exit Dragged" + at, "Dragged exit Shown" + at,
                                                "Hidden enter Dragged" + at, "Dragged enter Hidden" + at}));
    events.clear();
    mask->SetEnabled(false);  // no mask: everything counts again
    // Y = 1290 is above the window but inside the first block's place, 1240..1340. With the mask
    // on, that part could not be touched.
    ASSERT_TRUE(UI::SetScreenPosition(dragged, {960, 1290}));
    steps(1);
    const std::string now = " @" + std::to_string(std::lround(Time::fixedTime() / Time::fixedDeltaTime()));
    EXPECT_EQ(events, (std::vector<std::string>{"Hidden exit Dragged" + now, "Dragged exit Hidden" + now,
                                                "Shown enter Dragged" + now, "Dragged enter Shown" + now}))
        << "without the mask a volume outside the window touches again";
}

// The interface test follows the canvases as they come and go, copies included.
TEST_F(PhysicsTest, AVolumeIsInScreenSpaceExactlyWhileAScreenCanvasIsAboveIt) {
    auto* top = GameObject::Create("Top");
    auto* mid = GameObject::Create("Mid", top);
    auto* vol = GameObject::Create("Vol", mid)->AddComponent<Collider>();
    EXPECT_FALSE(vol->screenSpace());

    auto* canvas = mid->AddComponent<Canvas>();
    EXPECT_TRUE(vol->screenSpace());
    // A canvas in world space does not make the volumes below it interface volumes, and the change
    // of mode must show in the next question, without a frame in between.
    canvas->renderMode = RenderMode::WorldSpace;
    EXPECT_FALSE(vol->screenSpace());
    // The outermost canvas decides.
    top->AddComponent<Canvas>();
    // The canvas on Mid is still in world space and nearer to the volume, yet the one on Top
    // decides because it is the outermost.
    EXPECT_TRUE(vol->screenSpace());

    // The copy brings its own two canvases, so its answers have to be separate from those of the
    // original.
    GameObject* copy = GameObject::Instantiate(top);
    auto* copiedVol = copy->transform.Find("Mid/Vol")->gameObject()->GetComponent<Collider>();
    ASSERT_NE(copiedVol, nullptr);
    EXPECT_TRUE(copiedVol->screenSpace());
    // With the outer canvas gone, the copy is left with the world-space one on Mid. The original
    // keeps both of its canvases and must not change its answer.
    GameObject::Destroy(copy->GetComponent<Canvas>());
    EXPECT_FALSE(copiedVol->screenSpace());  // at once, before the end of the frame
    EXPECT_TRUE(vol->screenSpace());
    // The canvas is really removed at the end of this frame, a second moment at which the answers
    // could go wrong.
    Engine::RunFrames(1);
    EXPECT_FALSE(copiedVol->screenSpace());
    EXPECT_TRUE(vol->screenSpace());

    GameObject* tmpl = GameObject::CreateTemplate("Menu");
    tmpl->AddComponent<Canvas>();
    // Created while the one new canvas belongs to a template, so it must not be drawn into screen
    // space by it.
    auto* loose = GameObject::Create("Loose")->AddComponent<Collider>();
    EXPECT_FALSE(loose->screenSpace());
    auto* placed = GameObject::Instantiate(tmpl);
    // Added below the placed copy after copying, so the volume has to find a canvas that was there
    // before it.
    GameObject::Create("Item", placed)->AddComponent<Collider>();
    EXPECT_TRUE(placed->transform.Find("Item")->gameObject()->GetComponent<Collider>()->screenSpace());
}

TEST_F(PhysicsTest, AMeasuredBoxIsMeasuredAgainWhenItsVolumeOrAnyAncestorChanges) {
    auto* top = GameObject::Create("top");
    auto* mid = GameObject::Create("mid", top);
    auto* other = GameObject::Create("other");
    other->transform.localPosition = {0, 5, 0};
    auto* vol = GameObject::Create("vol", mid)->AddComponent<Collider>();
    // Gives the reference answer: a probe with no parent gets the volume's world position,
    // rotation and lossy scale as its own, so no ancestor and no earlier measurement can influence
    // its box.
    auto fresh = [&] {
        // The same volume on a new object at the same world placement, never measured before.
        auto* probe = GameObject::Create("probe");
        probe->transform.SetPosition(vol->transform().position());
        probe->transform.SetRotation(vol->transform().rotation());
        probe->transform.localScale = vol->transform().lossyScale();
        auto* c = probe->AddComponent<Collider>();
        c->center = vol->center;
        c->size = vol->size;
        Bounds b = c->bounds();
        GameObject::Destroy(probe);
        return b;
    };
    // The changes pile up, so later ones act on a tree that is already turned and scaled. They
    // touch the volume, its object, its parent, the top and the link between them, each a separate
    // reason to measure again.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"top moved", [&] { top->transform.localPosition.x += 3; }},
        {"volume resized", [&] { vol->size = {2, 1, 1}; }},
        {"object moved", [&] { vol->transform().localPosition.x = 2; }},
        {"mid turned", [&] { mid->transform.SetLocalEulerAngles({0, 90, 0}); }},
        {"top scaled", [&] { top->transform.localScale = {1, 1, 4}; }},
        {"volume centre moved", [&] { vol->center = {0, 0, 1}; }},
        {"reparented, local values kept", [&] { mid->transform.SetParent(&other->transform, false); }},
    };
    for (const auto& [name, change] : changes) {
        (void)vol->bounds();  // measured, so a cached box exists
        // The box was measured just before, so a change that goes unnoticed leaves the old box in
        // place and the comparison with the probe fails.
        change();
        Bounds got = vol->bounds(), want = fresh();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR((&got.min.x)[axis], (&want.min.x)[axis], 1e-4) << name << " axis " << axis;
            EXPECT_NEAR((&got.max.x)[axis], (&want.max.x)[axis], 1e-4) << name << " axis " << axis;
        }
    }
    // A measured world volume becomes an interface volume when a screen canvas appears above it.
    EXPECT_FALSE(vol->screenSpace());
    (void)vol->bounds();
    // The last change put mid under this object, so the canvas now stands above the volume. The
    // earlier answer was given without it and must not be kept.
    other->AddComponent<Canvas>();  // mid now stands under other
    EXPECT_TRUE(vol->screenSpace());
}

TEST_F(PhysicsTest, PairsOnACrowdedFloorAreExactlyTheOverlapsWithATrigger) {
    // A floor of solid tiles, a few triggers wandering over it and one another; every step the
    // touching pairs must be those an all-pairs test finds.
    std::vector<Collider*> all;
    for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 12; ++z) {
            auto* g = GameObject::Create("tile");
            g->transform.localPosition = {static_cast<float>(x), 0, static_cast<float>(z)};
            all.push_back(g->AddComponent<Collider>());
        }
    struct Wander : Component {
        Vector3 dir;
        void FixedUpdate() override { transform().localPosition += dir; }
    };
    for (int i = 0; i < 6; ++i) {
        auto* g = GameObject::Create("walker");
        g->transform.localPosition = {1.0f + i, 0.6f, 0.5f + 1.5f * i};
        auto* c = g->AddComponent<Collider>();
        c->isTrigger = true;
        c->size = {0.6f + 0.2f * i, 0.8f, 0.6f};
        // Spreads the directions: i = 2 gives {0.13, 0, -0.21} and i = 3 gives {-0.13, 0, 0.21},
        // so walkers drift apart, cross and leave tiles at different steps.
        g->AddComponent<Wander>()->dir = {0.13f * ((i % 3) - 1), 0, 0.21f * ((i % 2) ? 1 : -1)};
        all.push_back(c);
    }
    // The last walker moves to a layer that ignores layer 0, where the tiles and the other walkers
    // are, so its overlaps must never count as pairs.
    all.back()->gameObject()->layer = 3;
    Physics::IgnoreLayerCollision(0, 3);
    size_t seen = 0;
    for (int step = 0; step < 25; ++step) {
        steps(1);
        size_t expected = 0;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Collider* a = all[i];
                Collider* b = all[j];
                const bool want = (a->isTrigger || b->isTrigger) && a->bounds().Intersects(b->bounds()) &&
                                  !Physics::GetIgnoreLayerCollision(a->layer(), b->layer());
                expected += want;
                // Asks about each of the 150 * 149 / 2 = 11175 pairs in both directions of error:
                // a missing contact and one that should have ended.
                EXPECT_EQ(Physics::AreTouching(a, b), want) << "step " << step << " pair " << i << "," << j;
            }
        // The count catches what the single questions cannot, such as a pair held twice in the
        // list.
        EXPECT_EQ(Physics::touchingPairs(), expected) << "step " << step;
        seen += expected;
    }
    // Guards against an empty success: if nothing ever overlapped, the comparisons above would
    // hold without showing anything.
    EXPECT_GT(seen, 25u);  // the walkers did meet the floor
}

TEST_F(PhysicsTest, PairsMatchAnAllPairsTestForVolumesOfEverySizeWhereverTheyGo) {
    // Volumes of very different sizes for the grid: points, a column of boxes on one x, a trigger
    // and a solid as large as the whole floor, one far away, one that races across the floor, and later a
    // crowd of newcomers (the cells are chosen again) and volumes switched off.
    std::vector<Collider*> all;
    auto add = [&](const std::string& name, Vector3 at, Vector3 size, bool trigger) {
        auto* g = GameObject::Create(name);
        g->transform.localPosition = at;
        auto* c = g->AddComponent<Collider>();
        c->size = size;
        c->isTrigger = trigger;
        all.push_back(c);
        return c;
    };
    // Twenty boxes 0.4 long at a distance of 0.5 along z, so they do not overlap one another but
    // share one x, where sorting along that axis cannot tell them apart.
    for (int z = 0; z < 20; ++z) add("column", {3, 0, 0.5f * z}, {1, 1, 0.4f}, false);
    // Volumes without any extent; three of the five are triggers. Whether one meets a box is left
    // to the same Intersects test that the expected value uses.
    for (int i = 0; i < 5; ++i) add("point", {1.0f + i, 0, 2.0f * i}, {0, 0, 0}, i % 2 == 0);
    add("everything", {5, 0, 5}, {40, 2, 40}, true);
    // Neighbouring floats are 2 apart at 3e7, so a box of size 1 cannot keep its extent there.
    // Expectation and engine both start from the same bounds(), so they have to agree all the
    // same.
    add("far", {3e7f, 0, 3e7f}, {1, 1, 1}, true);
    add("far solid", {3e7f, 0, 3e7f}, {2, 2, 2}, false);
    add("slab", {5, 0, 5}, {30, 0.2f, 30}, false);  // a solid larger than the cells, under the racer
    // Starts outside the column and moves by 0.7 a step. After 30 steps it is near x = 16, still
    // above the slab, having passed the column on the way.
    Collider* racer = add("racer", {-5, 0, 2}, {0.5f, 0.5f, 0.5f}, true);
    struct Race : Component {
        void FixedUpdate() override { transform().localPosition += Vector3{0.7f, 0, 0.35f}; }
    };
    racer->gameObject()->AddComponent<Race>();
    // Applies the plain rule to each pair and returns the number found, which the caller adds up.
    // Unlike the floor test it also asks for active volumes, since some are switched off later.
    auto check = [&](int step) {
        size_t expected = 0;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Collider* a = all[i];
                Collider* b = all[j];
                const bool want = a->isActiveAndEnabled() && b->isActiveAndEnabled() &&
                                  (a->isTrigger || b->isTrigger) && a->bounds().Intersects(b->bounds());
                expected += want;
                EXPECT_EQ(Physics::AreTouching(a, b), want)
                    << "step " << step << ": " << a->gameObject()->name << " " << i << ", " << b->gameObject()->name << " " << j;
            }
        EXPECT_EQ(Physics::touchingPairs(), expected) << "step " << step;
        return expected;
    };
    size_t seen = 0;
    for (int step = 0; step < 30; ++step) {
        // Comes after ten steps with 30 volumes and brings them to 90, so pairs formed before the
        // crowd have to survive the change.
        if (step == 10)
            for (int i = 0; i < 60; ++i) add("newcomer", {0.3f * i, 0.5f, 7.0f - 0.2f * i}, {0.25f, 0.25f, 0.25f}, i % 3 == 0);
        // Switches off 23 of the 90, among them the slab and five boxes of the column. Their pairs
        // must go although nothing about their positions has changed.
        if (step == 20)
            for (size_t i = 0; i < all.size(); i += 4) all[i]->gameObject()->SetActive(false);
        steps(1);
        seen += check(step);
    }
    // The large trigger holds 20 column boxes for 20 steps and 15 for the last ten, which makes
    // 550 without counting other pairs.
    EXPECT_GT(seen, 500u);  // the large trigger holds the column all along
}

TEST_F(PhysicsTest, AMeasureOfThePassGivesTheSameScreenGeometryAsTheInterfaceFunctions) {
    // Nested canvases, anchors, pivots, scales and masks: each object measured once in a pass
    // must come out exactly as the walk from its canvas does.
    Screen::SetSize(1280, 720);
    GameObject* root = uitest::canvas("root");
    GameObject* panel = uitest::rect("panel", root, {800, 500}, {40, -20}, {0.2f, 0.7f}, {0, 1});
    panel->AddComponent<RectMask>();
    panel->transform.localScale = {1.25f, 0.8f, 1};
    GameObject* inner = uitest::rect("inner", panel, {300, 200}, {10, 10}, {1, 0}, {0.3f, 0.6f});
    // A canvas inside a canvas must not start a new screen mapping; the object is still placed
    // through the panel and the root.
    inner->AddComponent<Canvas>()->overrideSorting = true;
    inner->AddComponent<RectMask>();
    GameObject* leaf = uitest::rect("leaf", inner, {50, 40}, {-5, 7});
    GameObject* stretched = uitest::rect("stretched", panel, {-20, -10});
    // Pulls the anchors apart, a case the other rects, placed with a single anchor point, do not
    // cover.
    stretched->rect.anchorMin = {0.1f, 0.1f};
    stretched->rect.anchorMax = {0.9f, 0.6f};
    GameObject* world = GameObject::Create("world");
    world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    GameObject* onWorld = uitest::rect("on world", world, {10, 10});
    GameObject* bare = GameObject::Create("bare");
    ScreenMeasure measure;
    // One measure serves the whole list and starts with the deepest object, so later questions
    // concern ancestors of something already measured. The world-space and canvas-free objects
    // check that both ways agree on when there is no answer.
    for (GameObject* g : {leaf, stretched, inner, panel, root, onWorld, world, bare}) {
        std::optional<RectMapping> want = UI::ToScreen(g), got = measure.ToScreen(g);
        ASSERT_EQ(got.has_value(), want.has_value()) << g->name;
        if (want) {
            // Compared for exact equality, without a tolerance, so both ways have to carry out the
            // same float arithmetic.
            EXPECT_EQ(got->scale, want->scale) << g->name;
            EXPECT_EQ(got->offset, want->offset) << g->name;
            EXPECT_EQ(measure.ScreenRect(g), UI::ScreenRect(g)) << g->name;
        }
    }
    ASSERT_EQ(measure.MasksAbove(leaf).size(), 2u);
    // The nearest mask comes first and the outer one after it.
    EXPECT_EQ(measure.MasksAbove(leaf)[0], *UI::ScreenRect(inner));
    EXPECT_EQ(measure.MasksAbove(leaf)[1], *UI::ScreenRect(panel));
    EXPECT_EQ(measure.MasksAbove(stretched).size(), 1u);
    // The panel carries a mask itself; the empty list shows that an object's own mask is not among
    // those above it.
    EXPECT_TRUE(measure.MasksAbove(panel).empty());
}

// ---- the falling block ----

struct Landing : Component, CollisionHandler {
    std::vector<std::string> hits;
    // A negative time stands for no contact yet, so later contacts do not overwrite the time of
    // the first.
    float at = -1;
    void OnCollisionEnter(Collider& other) override {
        hits.push_back(other.gameObject()->name);
        if (at < 0) at = Time::fixedTime();
    }
};

// Hides its object 0.1 s after the first contact, as the broken tile's block does.
struct HideAfterContact : Component, CollisionHandler {
    // Starts the wait and returns at once; the object is switched off later, outside the delivery
    // of the contact.
    void OnCollisionEnter(Collider&) override { StartCoroutine(HideLater()); }
    Task HideLater() {
        co_await WaitForSeconds(0.1f);
        gameObject()->SetActive(false);
    }
};

struct FallTest : PhysicsTest {
    GameObject* tile = nullptr;
    GameObject* block = nullptr;
    Rigidbody* body = nullptr;
    Landing* blockHits = nullptr;
    Landing* tileHits = nullptr;
    void SetUp() override {
        PhysicsTest::SetUp();
        // The tile has no body, so it stays still and serves as the support.
        tile = box("Tile", {0, 0, 0}, false);  // top at y = 0.5
        tileHits = tile->AddComponent<Landing>();
        // The block's bottom starts exactly 1.0 above the tile's top, the distance that the step
        // counts in the falling tests are based on.
        block = box("cubeToDestroyFloor", {0, 2, 0}, false, {0.8f, 1, 0.8f});  // bottom at 1.5
        body = block->AddComponent<Rigidbody>();
        blockHits = block->AddComponent<Landing>();
    }
};

TEST_F(FallTest, BlockFallsUnderGravityAndStopsOnTopAtFirstContact) {
    // After n steps it has fallen 9.81 * 0.02^2 * n(n+1)/2: 0.993 after 22 steps, 1.083 after 23.
    steps(22);
    EXPECT_FALSE(body->hasContacted());
    // 253 is 22 * 23 / 2. The sum has this form because a step raises the velocity before it moves
    // the block, so the first step already covers a distance.
    EXPECT_NEAR(block->transform.position().y, 2.0f - 9.81f * 0.0004f * 253, 1e-3);
    EXPECT_NEAR(body->velocity.y, -9.81f * 0.02f * 22, 1e-3);
    steps(1);
    ASSERT_TRUE(body->hasContacted());
    EXPECT_TRUE(body->isResting());
    EXPECT_NEAR(blockHits->at, 23 * 0.02f, 1e-4);
    // The whole 23rd step would carry the block 0.083 into the tile. It is set down flush instead,
    // and its velocity is cleared.
    EXPECT_NEAR(block->GetComponent<Collider>()->bounds().min.y, 0.5f, 1e-4) << "rests on the tile's top";
    EXPECT_EQ(body->velocity, Vector3::zero());
    EXPECT_EQ(blockHits->hits, std::vector<std::string>{"Tile"});
    // The tile hears of the contact as well, although the body belongs to the block.
    EXPECT_EQ(tileHits->hits, std::vector<std::string>{"cubeToDestroyFloor"});
    EXPECT_EQ(body->lastContact(), tile->GetComponent<Collider>());

    steps(20);
    EXPECT_NEAR(block->transform.position().y, 1.0f, 1e-4) << "stays at rest";
    // Lying on the tile for 20 steps is still the one contact; neither the counter nor the handler
    // is triggered again.
    EXPECT_EQ(body->contactCount(), 1);
    EXPECT_EQ(blockHits->hits.size(), 1u);
}

TEST_F(FallTest, ContactHandlerCanHideTheBlockAFewFramesLater) {
    block->AddComponent<HideAfterContact>();
    Engine::RunUntil([&] { return body->hasContacted(); }, 2.0f);
    float landed = Time::time();
    ASSERT_TRUE(block->activeSelf());
    Engine::RunUntil([&] { return !block->activeSelf(); }, 1.0f);
    // The coroutine resumes on a frame, not at an exact time, so the wait may be off by about a
    // frame; one and a half are allowed.
    EXPECT_NEAR(Time::time() - landed, 0.1f, 1.5f / 60.0f);
}

TEST_F(FallTest, TriggersDoNotHoldTheBlock) {
    box("BrokenFloor", {0, 1, 0}, true);  // a trigger between block and tile
    // The trigger fills the gap from 0.5 to 1.5, so the block falls through it all the way. Thirty
    // steps are enough, since landing takes 23.
    steps(30);
    EXPECT_EQ(blockHits->hits, std::vector<std::string>{"Tile"});
}

TEST_F(FallTest, IgnoredLayersLetTheBlockFallThrough) {
    block->layer = 3;
    Physics::IgnoreLayerCollision(3, 0);
    // Forty steps give a fall of 9.81 * 0.0004 * 820, about 3.2, so the block ends near y = -1.2,
    // well below the tile.
    steps(40);
    EXPECT_FALSE(body->hasContacted());
    EXPECT_LT(block->transform.position().y, 0.0f);
}

TEST_F(FallTest, KinematicAndGravityFreeBodiesStayPut) {
    body->isKinematic = true;
    steps(10);
    EXPECT_FLOAT_EQ(block->transform.position().y, 2.0f);
    body->isKinematic = false;
    // Gravity goes off as the body becomes free again. Speed gathered during the kinematic steps
    // would now move the block, so the unchanged height shows that there was none.
    body->useGravity = false;
    steps(10);
    EXPECT_FLOAT_EQ(block->transform.position().y, 2.0f);
    body->velocity = {0, -1, 0};  // moves at its own speed without gravity
    steps(10);
    // Ten steps of 0.02 s at speed 1 make 0.2.
    EXPECT_NEAR(block->transform.position().y, 1.8f, 1e-4);
}

TEST_F(FallTest, RestingBlockFallsAgainWhenItsSupportGoes) {
    box("Ground", {0, -5, 0}, false);  // top at -4.5
    Engine::RunUntil([&] { return body->hasContacted(); }, 2.0f);
    // The block is at rest at this moment. It has to notice by itself that its support no longer
    // takes part, since nothing touches its body here.
    tile->GetComponent<Collider>()->SetEnabled(false);
    // Waits for the second contact by count, because hasContacted() has been true since the tile.
    Engine::RunUntil([&] { return body->contactCount() == 2; }, 3.0f);
    EXPECT_EQ(blockHits->hits, (std::vector<std::string>{"Tile", "Ground"}));
    EXPECT_NEAR(block->GetComponent<Collider>()->bounds().min.y, -4.5f, 1e-4);
}

TEST_F(FallTest, ResetForgetsContactsAndTheCopyOfATemplateFallsOnItsOwn) {
    auto* tmpl = GameObject::CreateTemplate("Cube");
    tmpl->transform.localPosition = {0, 2, 0};
    tmpl->AddComponent<Collider>();
    tmpl->AddComponent<Rigidbody>();
    steps(5);
    // Five steps would lower a falling body by about 0.06, enough for this check to notice.
    EXPECT_FLOAT_EQ(tmpl->transform.position().y, 2.0f) << "templates never fall";
    auto* copy = GameObject::Instantiate(tmpl);
    Engine::RunUntil([&] { return copy->GetComponent<Rigidbody>()->hasContacted(); }, 2.0f);
    EXPECT_TRUE(copy->GetComponent<Rigidbody>()->hasContacted());
    // The contact is recorded on the copy's own body and leaves the template's untouched, so
    // further copies start without one.
    EXPECT_FALSE(tmpl->GetComponent<Rigidbody>()->hasContacted());
}

}  // namespace
