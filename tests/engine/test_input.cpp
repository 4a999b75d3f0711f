/*
 * Drives the interface with injected pointer and text events and checks which objects hear of
 * them, in what order and with what positions. Input calls only queue events; the next engine
 * frame dispatches them, before component updates, so a test queues, runs frames and then
 * compares. Two recording components append to one shared list of strings, which makes the order
 * across several objects visible. Screen positions follow from the canvas centre at (960, 540)
 * with y growing upwards, so a rectangle offset by (300, 0) is centred at (1260, 540).
 */
#include "EngineFixture.h"
#include "UiHelpers.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UIInputField.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"

#include <string>
#include <vector>

using namespace engine;
using uitest::canvas;
using uitest::rect;

namespace {

// Shared by the recording components of this file, so entries from different objects fall into one
// sequence. It outlives each test, so the fixture clears it, and tests with several stages clear
// it between them.
std::vector<std::string> calls;

// Cuts the fractions off towards zero, so the expected strings can hold whole pixels.
std::string fmt(Vector2 v) { return "(" + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + ")"; }

// Records the pointer callbacks it gets, with the position and delta.
struct PointerLog : Component {
    // Makes the object a pointer target by itself: blocks that carry this component and no Image
    // are still found by screen position.
    bool receivesPointer() const override { return true; }
    void note(const char* what, const PointerEventData& e) {
        calls.push_back(gameObject()->name + ":" + what + fmt(e.position) + "d" + fmt(e.delta));
    }
    void OnPointerDown(PointerEventData& e) override { note("Down", e); }
    void OnPointerUp(PointerEventData& e) override { note("Up", e); }
    void OnPointerClick(PointerEventData& e) override { note("Click", e); }
    void OnBeginDrag(PointerEventData& e) override { note("BeginDrag", e); }
    void OnDrag(PointerEventData& e) override { note("Drag", e); }
    void OnEndDrag(PointerEventData& e) override { note("EndDrag", e); }
    // Puts the frame's update into the same list, which shows that pointer callbacks come before
    // it and where one frame ends and the next begins.
    void Update() override { calls.push_back(gameObject()->name + ":Update"); }
};

// Gives each test a canvas to build on. The base SetUp has to run first, because it empties the
// world and would otherwise take the new canvas with it. After Engine::Reset the ui pointer is
// stale, so a test that resets in a loop must assign a new canvas.
struct InputTest : EngineTest {
    GameObject* ui = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        ui = canvas("Canvas");
    }
    // Builds a 200 by 100 button centred at pos from the canvas centre; pos (50, 0) covers x
    // 910..1110. The Image gives the raycast something to hit. The listener keeps the clicks
    // pointer, so the counter must live as long as the button can be clicked.
    Button* button(const std::string& name, Vector2 pos, int* clicks) {
        auto* g = rect(name, ui, {200, 100}, pos);
        g->AddComponent<Image>();
        auto* b = g->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(InputTest, ButtonIsClickedByAnInjectedPressAndRelease) {
    int clicks = 0;
    Button* play = button("Play", {0, 0}, &clicks);
    Input::Press(play->gameObject());
    EXPECT_EQ(Input::queuedEvents(), 1u);
    EXPECT_FALSE(play->isPressed()) << "nothing happens before the input phase";
    Engine::RunFrames(1);
    EXPECT_TRUE(play->isPressed());
    EXPECT_EQ(Input::pressedObject(), play->gameObject());
    EXPECT_EQ(Input::mousePosition(), (Vector2{960, 540})) << "pressed at the button's centre";
    Input::Release(play->gameObject());
    Engine::RunFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(play->isPressed());
    // Further frames without new events must not repeat the click.
    Engine::RunFrames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ButtonThatCannotInteractIsNotClicked) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(Button*);
    };
    const Case cases[] = {
        {"not interactable", [](Button* b) { b->interactable = false; }},
        {"group not interactable", [](Button* b) { b->gameObject()->parent()->AddComponent<CanvasGroup>()->interactable = false; }},
        {"disabled", [](Button* b) { b->SetEnabled(false); }},
        {"inactive", [](Button* b) { b->gameObject()->SetActive(false); }},
    };
    for (const Case& k : cases) {
        // Each case starts from a new world, so a disabled group or inactive button from the case
        // before cannot hide a failure in this one.
        Engine::Reset();
        ui = canvas("Canvas");
        int clicks = 0;
        Button* b = button("Play", {0, 0}, &clicks);
        k.change(b);
        // Tries both routes to the button: a click aimed at the object itself, and a press and
        // release at its centre that must find it by position.
        Input::Click(b->gameObject());
        Input::PressAt({960, 540});
        Input::ReleaseAt({960, 540});
        Engine::RunFrames(1);
        EXPECT_EQ(clicks, 0) << k.what;
    }
}

TEST_F(InputTest, ScreenPressClicksOnlyTheTopmostButtonAndOnlyWhenReleasedOverIt) {
    int under = 0, over = 0;
    button("Under", {0, 0}, &under);
    button("Over", {50, 0}, &over);  // later sibling, overlaps the right part of Under
    // Under covers x 860..1060 and Over 910..1110, so x 1000 lies in both and the later sibling
    // wins.
    Input::PressAt({1000, 540});
    Input::ReleaseAt({1000, 540});
    Engine::RunFrames(1);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    Input::PressAt({870, 540});  // only Under is there
    Input::ReleaseAt({870, 540});
    Engine::RunFrames(1);
    EXPECT_EQ(under, 1);

    // The pointer moves by (330, 360), about 488 px. That would be a drag under the usual
    // threshold, so it is raised to 1000 to leave the release position as the only reason for no
    // click. The release at x 1200 is past both buttons.
    Input::SetDragThreshold(1000);  // moving off the button is not a drag, but it is no click either
    Input::PressAt({870, 540});
    Input::ReleaseAt({1200, 900});
    Engine::RunFrames(1);
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 1);
}

TEST_F(InputTest, DragSequenceGoesToThePressedHandlerInOrder) {
    auto* block = rect("Block", ui, {100, 100});
    block->AddComponent<PointerLog>();
    // The block is centred at (960, 540), where a press on the object lands. Drag moves by an
    // offset and DragTo to an absolute position. BeginDrag carries the delta of the move that
    // crossed the threshold, 16, and not the whole 20 px since the press. The later delta (20, 60)
    // leads from (980, 540) to (1000, 600).
    Input::Press(block);
    Input::Drag(block, {4, 0});   // under the 10 px threshold: no drag yet
    Input::Drag(block, {16, 0});  // 20 px from the press: the drag begins
    Engine::RunFrames(1);
    Input::DragTo(block, {1000, 600});
    Input::Release(block);  // the pointer goes back to the block's centre first
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "Block:Down(960,540)d(0,0)",
                         "Block:BeginDrag(980,540)d(16,0)",
                         "Block:Drag(980,540)d(16,0)",
                         "Block:Update",
                         "Block:Drag(1000,600)d(20,60)",
                         "Block:Drag(960,540)d(-40,-60)",
                         "Block:Up(960,540)d(0,0)",
                         "Block:EndDrag(960,540)d(0,0)",
                         "Block:Update",
                     }))
        << "no click after a drag; input comes before Update";
    EXPECT_FALSE(Input::isDragging());
}

TEST_F(InputTest, SmallMovesStillClickAndEventsBubbleToTheNearestHandler) {
    auto* card = rect("Card", ui, {300, 300});
    card->AddComponent<PointerLog>();
    auto* icon = rect("Icon", card, {100, 100});
    icon->AddComponent<Image>();  // a raycast target without a handler
    Input::PressAt({960, 540});
    // The move of (5, 3) is about 5.8 px long, under the 10 px threshold, so the press stays a
    // click. Icon is hit first but handles nothing, so its parent Card gets the events, at the
    // position of the release.
    Input::MoveTo({965, 543});
    Input::ReleaseAt({965, 543});
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Card:Down(960,540)d(0,0)", "Card:Up(965,543)d(0,0)",
                                               "Card:Click(965,543)d(0,0)", "Card:Update"}));
}

TEST_F(InputTest, BlockingImageSwallowsPointerAndDirectPressWithoutHandlerGoesToTheObject) {
    auto* card = rect("Card", ui, {300, 300});
    card->AddComponent<PointerLog>();
    // The cover is a later sibling as large as the whole 1920 by 1080 canvas, so it lies in front
    // of Card everywhere. Not being a child of Card, it does not pass events on to it.
    auto* cover = rect("Cover", ui, {1920, 1080});
    cover->AddComponent<Image>();
    Input::PressAt({960, 540});
    Input::ReleaseAt({960, 540});
    Engine::RunFrames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"Card:Update"}) << "the cover is on top and handles nothing";

    calls.clear();
    auto* tile = GameObject::Create("Tile");  // a world object, no handler above it
    tile->AddComponent<PointerLog>();
    // Leaves receivesPointer at the base version, so it does not declare itself a handler; a press
    // aimed at its object must reach it all the same.
    struct Plain : Component {
        void OnPointerDown(PointerEventData&) override { calls.push_back("Plain:Down"); }
    };
    auto* plain = GameObject::Create("Plain");
    plain->AddComponent<Plain>();
    Input::Press(plain);
    Input::Release(plain);
    Engine::RunFrames(1);
    // Tile was created first and logs its update, so finding the press at the front shows again
    // that input comes before updates.
    EXPECT_EQ(calls.front(), "Plain:Down");
}

TEST_F(InputTest, TouchesReportPhasesFrameByFrameAndMoveTheMouse) {
    // The last argument is the finger id. GetTouch takes an index into the current touches
    // instead, so finger 3 is found at index 0.
    Input::PressAt({100, 100}, 3);
    Engine::RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Engine::RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // From (100, 100) to (130, 140) gives the delta (30, 40). Finger 4 is the last to act, so the
    // mouse position goes to its press at (500, 500).
    Input::MoveTo({130, 140}, 3);
    Input::PressAt({500, 500}, 4);
    Engine::RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, 40}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), (Vector2{500, 500}));
    // A lifted touch stays listed as Ended for one frame and is gone in the next. Finger 3
    // therefore no longer counts when finger 4 ends, which leaves one touch then and none a frame
    // later.
    Input::ReleaseAt({130, 140}, 3);
    Engine::RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "finger 4 is still down";
    Input::ReleaseAt({500, 500}, 4);
    Engine::RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Engine::RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TwoFingersDragTwoObjectsIndependently) {
    auto* a = rect("A", ui, {100, 100}, {-300, 0});
    a->AddComponent<PointerLog>();
    auto* b = rect("B", ui, {100, 100}, {300, 0});
    b->AddComponent<PointerLog>();
    // Press, drag and click state is kept for each finger. Finger 1 starting a drag on B does not
    // turn finger 0's release on A into anything but a click, and B stays pressed and dragged
    // after A is let go.
    Input::Press(a, 0);
    Input::Press(b, 1);
    Input::Drag(b, {0, 50}, 1);
    Input::Release(a, 0);
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A:Down(660,540)d(0,0)", "B:Down(1260,540)d(0,0)",
                                               "B:BeginDrag(1260,590)d(0,50)", "B:Drag(1260,590)d(0,50)",
                                               "A:Up(660,540)d(0,0)", "A:Click(660,540)d(0,0)", "A:Update",
                                               "B:Update"}));
    EXPECT_EQ(Input::pressedObject(1), b);
    EXPECT_TRUE(Input::isDragging(1));
}

TEST_F(InputTest, DestroyedOrMismatchedTargetsAreIgnoredSafely) {
    auto* block = rect("Block", ui, {100, 100});
    block->AddComponent<PointerLog>();
    auto* other = rect("Other", ui, {100, 100}, {400, 0});
    Input::Press(block);
    Engine::RunFrames(1);
    // Finger 0 holds Block, so a drag aimed at Other has to be dropped without a callback to
    // either of them.
    Input::Drag(other, {50, 0});  // not the pressed object
    Input::Release(block);
    // The release is still queued when its target goes. The press must be forgotten without an Up
    // or a Click, and the second frame shows that nothing arrives late.
    GameObject::Destroy(block);   // before the release is dispatched
    Engine::RunFrames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Block:Down(960,540)d(0,0)", "Block:Update"}));
    EXPECT_EQ(Input::pressedObject(), nullptr);

    GameObject::Destroy(other);
    Input::Press(other);  // destroyed when queued (not yet freed)
    Input::Press(nullptr);
    Engine::RunFrames(1);
    EXPECT_EQ(Input::pressedObject(), nullptr);
}

TEST_F(InputTest, ClickingAFieldFocusesItTypingFillsItAndPressingElsewhereEndsTheEdit) {
    auto* fieldObj = rect("Username", ui, {400, 60}, {0, 200});
    fieldObj->AddComponent<Image>();
    auto* field = fieldObj->AddComponent<InputField>();
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    // Queue order decides here: this text is dispatched before the click gives the field its
    // focus, so it is lost. The later texts make "kid01", and the backspace takes off the last
    // character.
    Input::TypeText("lost");  // nobody has the focus yet
    Input::Click(fieldObj);
    Input::TypeText("kid");
    Input::TypeText("01");
    Input::Backspace();
    Engine::RunFrames(1);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "kid0");
    // The field covers x 760..1160 and y 710..770, so a press at (10, 10) is outside it and takes
    // the focus away. The end of the edit reports the text once.
    Input::PressAt({10, 10});
    Input::ReleaseAt({10, 10});
    Engine::RunFrames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"kid0"});
    Input::Click(fieldObj);
    // Submitting ends the edit as well, so the listener is called a second time.
    Input::Submit();
    Engine::RunFrames(1);
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(InputTest, SliderFollowsThePointerAndScrollRectScrollsByDragging) {
    auto* sliderObj = rect("Volume", ui, {200, 20}, {0, -300});  // x 860..1060
    auto* slider = sliderObj->AddComponent<Slider>();
    slider->SetMaxValue(100);
    Input::PressAt({910, 240});
    Input::MoveTo({1010, 240});
    Input::ReleaseAt({1010, 240});
    Engine::RunFrames(1);
    // The release at x 1010 is 150 px into a width of 200, which is 0.75 of the maximum of 100.
    // The value follows the pointer's place on the slider, not the distance moved.
    EXPECT_FLOAT_EQ(slider->value(), 75);

    auto* view = rect("Viewport", ui, {300, 400}, {0, 100});  // y 440..840
    auto* scroll = view->AddComponent<ScrollRect>();
    // Anchor and pivot at the top edge make an anchoredPosition.y of 0 mean scrolled to the top,
    // and larger values move the content up.
    auto* content = rect("Content", view, {300, 1000}, {0, 0}, {0.5f, 1}, {0.5f, 1});
    scroll->content = Ref<GameObject>(content);
    Input::PressAt({960, 600});
    Input::MoveTo({960, 720});  // pull the content up by 120
    Engine::RunFrames(1);
    EXPECT_FLOAT_EQ(content->rect.anchoredPosition.y, 120);
    // Content of 1000 in a view of 400 leaves 600 to scroll. Normalized position runs from 1 at
    // the top to 0 at the bottom, so 120 px up gives 0.8.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 120.0f / 600, 1e-5);
    // The pull is now 900 px against 600 that can be scrolled, so the position has to stop at 0
    // and not go below it.
    Input::MoveTo({960, 1500});  // far beyond the end
    Input::ReleaseAt({960, 1500});
    Engine::RunFrames(1);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(InputTest, ResetDropsQueuedEventsAndPointers) {
    int clicks = 0;
    Button* b = button("Play", {0, 0}, &clicks);
    Input::Press(b->gameObject());
    Engine::RunFrames(1);
    // The press has been dispatched and the release only queued when the reset comes. Both must
    // go: a surviving release could still click, and a surviving press would leave the button
    // held.
    Input::Release(b->gameObject());
    Input::Reset();
    Engine::RunFrames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Input::pressedObject(), nullptr);
    EXPECT_EQ(Input::queuedEvents(), 0u);
}

// ---- hover ----

// Records hover and press callbacks; takes the pointer unless told otherwise.
struct HoverLog : Component {
    // When false, the component still hears callbacks but does not make its object a handler;
    // another component then has to do that.
    bool handles = true;
    bool receivesPointer() const override { return handles; }
    void note(const char* what) { calls.push_back(gameObject()->name + ":" + what); }
    void OnPointerEnter(PointerEventData& e) override {
        note("Enter");
        lastEnter = e.position;
    }
    void OnPointerExit(PointerEventData&) override { note("Exit"); }
    void OnPointerDown(PointerEventData&) override { note("Down"); }
    void OnPointerUp(PointerEventData&) override { note("Up"); }
    void OnPointerClick(PointerEventData&) override { note("Click"); }
    void OnBeginDrag(PointerEventData&) override { note("BeginDrag"); }
    void OnEndDrag(PointerEventData&) override { note("EndDrag"); }
    Vector2 lastEnter;
};

using Calls = std::vector<std::string>;

// Follows one pointer over overlapping blocks through single moves, a click and several moves
// within one frame.
TEST_F(InputTest, MouseHoverFollowsTheTopmostHandlerAndStaysAfterRelease) {
    auto* under = rect("Under", ui, {200, 100});          // x 860..1060
    under->AddComponent<HoverLog>();
    rect("Icon", under, {40, 40}, {-60, 0})->AddComponent<Image>();  // no handler: Under's
    auto* over = rect("Over", ui, {200, 100}, {150, 0});  // x 1010..1210, in front of Under's right end
    auto* overLog = over->AddComponent<HoverLog>();

    Input::MoveTo({900, 540});
    Engine::RunFrames(1);
    EXPECT_EQ(Input::hoveredObject(), under);
    for (Vector2 at : {Vector2{905, 545},  // over the icon: still Under
                       Vector2{1030, 540}, Vector2{1100, 540},
                       Vector2{1500, 540},  // nothing there
                       Vector2{1600, 540}}) {
        // One frame for each position, so each change of handler is seen. Moving from 1030 to 1100
        // stays within Over and from 1500 to 1600 over nothing, so neither adds an entry.
        Input::MoveTo(at);
        Engine::RunFrames(1);
    }
    EXPECT_EQ(calls, (Calls{"Under:Enter", "Under:Exit", "Over:Enter", "Over:Exit"}))
        << "enter and exit only when the handler under the pointer changes";
    EXPECT_EQ(overLog->lastEnter, (Vector2{1030, 540})) << "the enter carries where the pointer came in";
    EXPECT_EQ(Input::hoveredObject(), nullptr);

    calls.clear();
    // The pointer was last over nothing at x 1600, so Over must be entered before it is pressed.
    // No exit follows the release, unlike for a finger that lifts.
    Input::PressAt({1100, 540});
    Input::ReleaseAt({1100, 540});
    Engine::RunFrames(3);
    EXPECT_EQ(calls, (Calls{"Over:Enter", "Over:Down", "Over:Up", "Over:Click"}))
        << "the pointer comes over the button before pressing it, and the mouse stays there";
    EXPECT_EQ(Input::hoveredObject(), over);

    calls.clear();
    // Hover is settled once for the run of moves, at its end. Under at 900 is passed over in
    // silence, and only the exit from Over, where the pointer was before, remains.
    Input::MoveTo({900, 540});  // a run of moves in one frame: the pointer ends over nothing
    Input::MoveTo({1030, 540});
    Input::MoveTo({1600, 540});
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (Calls{"Over:Exit"})) << "what the pointer only crossed within a frame hears nothing";
}

TEST_F(InputTest, FingerHoversWhileDownAndAcrossADrag) {
    auto* a = rect("A", ui, {200, 100}, {-300, 0});  // x 560..760
    a->AddComponent<HoverLog>();
    auto* b = rect("B", ui, {200, 100}, {300, 0});  // x 1160..1360
    b->AddComponent<HoverLog>();
    Input::MoveTo({660, 540}, 2);  // moved while up: hovers like the mouse (the desktop's mouse does this)
    Input::PressAt({660, 540}, 3);
    // The hover changes from A to B before the drag begins on A. There is no Drag entry because
    // HoverLog does not record that callback, and no Click because 600 px is far over the
    // threshold.
    Input::MoveTo({1260, 540}, 3);
    Input::ReleaseAt({1260, 540}, 3);
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (Calls{"A:Enter",  // finger 2
                            "A:Enter", "A:Down", "A:Exit", "B:Enter", "A:BeginDrag", "A:Up", "A:EndDrag",
                            "B:Exit"}))
        << "events go to the pressed A; hover follows the finger and ends when it lifts";
    EXPECT_EQ(Input::hoveredObject(3), nullptr);
    EXPECT_EQ(Input::hoveredObject(2), a) << "finger 2 was never pressed, so never lifted";

    calls.clear();
    Input::Click(b, 4);  // on an object: over it while pressed
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (Calls{"B:Enter", "B:Down", "B:Up", "B:Click", "B:Exit"}));
}

TEST_F(InputTest, HoveredObjectThatStopsTakingThePointerIsLeftAtTheNextInputPhase) {
    struct Case {
        const char* what;
        void (*change)(GameObject* top);
        Calls expected;
    };
    // Disabling the field leaves HoverLog enabled, so Top can still hear its exit. A destroyed Top
    // hears nothing more, so only the entry into Back is expected.
    const Case cases[] = {
        {"deactivated", [](GameObject* top) { top->SetActive(false); }, {"Top:Exit", "Back:Enter"}},
        {"its handler disabled",
         [](GameObject* top) { top->GetComponent<InputField>()->SetEnabled(false); },
         {"Top:Exit", "Back:Enter"}},
        {"destroyed", [](GameObject* top) { GameObject::Destroy(top); }, {"Back:Enter"}},
    };
    for (const Case& k : cases) {
        Engine::Reset();
        calls.clear();
        ui = canvas("Canvas");
        auto* back = rect("Back", ui, {400, 400});
        back->AddComponent<HoverLog>();
        auto* top = rect("Top", ui, {200, 200});
        top->AddComponent<HoverLog>()->handles = false;  // hears, but the field is the handler
        top->AddComponent<InputField>();
        Input::MoveTo({960, 540});
        Engine::RunFrames(1);
        ASSERT_EQ(Input::hoveredObject(), top) << k.what;
        calls.clear();
        k.change(top);
        // No pointer event is queued after the change, so the hover has to be worked out again in
        // the input phase itself. Three frames show that the exit and entry are not repeated.
        Engine::RunFrames(3);
        EXPECT_EQ(calls, k.expected) << k.what << ": left once, and the pointer is over what lies beneath";
        EXPECT_EQ(Input::hoveredObject(), back) << k.what;
    }
}

TEST_F(InputTest, BlockScrolledOutOfAMaskedWindowCannotBeTouchedOrHovered) {
    auto* view = rect("Viewport", ui, {300, 400}, {0, 100});  // y 440..840
    view->AddComponent<RectMask>();
    auto* content = rect("Content", view, {300, 1000}, {0, 0}, {0.5f, 1}, {0.5f, 1});
    view->AddComponent<ScrollRect>()->content = Ref<GameObject>(content);
    auto* first = rect("First", content, {300, 100}, {0, -50}, {0.5f, 1});  // y 740..840
    first->AddComponent<HoverLog>();
    auto* behind = rect("Behind", ui, {1920, 1080});  // the screen behind the panel
    // Created last, it would lie in front of the panel; moving it to the front of the sibling
    // order puts it behind.
    behind->transform.SetAsFirstSibling();
    behind->AddComponent<HoverLog>();

    Input::PressAt({960, 790});
    Input::ReleaseAt({960, 790});
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (Calls{"First:Enter", "First:Down", "First:Up", "First:Click"}));

    calls.clear();
    content->rect.anchoredPosition.y = 250;  // First now at y 990..1090, above the window
    Input::MoveTo({960, 1040});
    Input::PressAt({960, 1040});
    Input::ReleaseAt({960, 1040});
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (Calls{"First:Exit", "Behind:Enter", "Behind:Down", "Behind:Up", "Behind:Click"}))
        << "where First lies outside the window the pointer reaches what is behind it";

    calls.clear();
    // The window ends at y 840. The point at 870 is inside First but outside the window, so it
    // still belongs to Behind; 830 is inside both and goes to First.
    content->rect.anchoredPosition.y = 80;  // First at y 820..920: its lower part still shows
    Input::MoveTo({960, 870});
    Input::MoveTo({960, 830});
    Engine::RunFrames(1);
    EXPECT_EQ(calls, (Calls{"Behind:Exit", "First:Enter"})) << "only the visible part takes the pointer";
}

}  // namespace
