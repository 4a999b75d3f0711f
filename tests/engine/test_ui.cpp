/*
 * Checks the UI from rectangle geometry through layout groups, events and widgets to hit testing
 * and draw order. Geometry and layout checks build small trees below a canvas and compare screen
 * rectangles, where y grows upwards and x and y give the lower left corner. Their numbers rest on
 * a 1920 x 1080 screen, centred on (960, 540), unless a test resizes it. Layouts are applied by an
 * explicit Rebuild or by running a frame. Widget tests record notifications in a list called
 * heard, so that missing, extra and misordered calls show.
 */
#include "EngineFixture.h"
#include "UiHelpers.h"

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/UICanvas.h"
#include "engine/UIDropdown.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "engine/UIInputField.h"
#include "engine/UILayout.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using uitest::canvas;
using uitest::rect;

namespace {

using UiTest = EngineTest;

void expectRect(const GameObject* g, Rect want) {
    // A missing rectangle ends this helper only, so the calling test goes on with its next check.
    auto r = UI::ScreenRect(g);
    ASSERT_TRUE(r.has_value()) << g->name;
    EXPECT_NEAR(r->x, want.x, 1e-3) << g->name;
    EXPECT_NEAR(r->y, want.y, 1e-3) << g->name;
    EXPECT_NEAR(r->width, want.width, 1e-3) << g->name;
    EXPECT_NEAR(r->height, want.height, 1e-3) << g->name;
}

// ---- geometry ----

TEST_F(UiTest, ScreenRectFollowsAnchorsPivotSizeAndScaleDownTheChain) {
    auto* c = canvas("Canvas");
    // The anchors set below span the whole canvas, so the size of -100 is taken off its 1920 x
    // 1080, giving 1820 x 980 with a margin of 50.
    auto* panel = rect("Panel", c, {-100, -100});
    panel->rect.anchorMin = {0, 0};
    panel->rect.anchorMax = {1, 1};
    // Anchor and pivot are both the top left corner. The panel's is (50, 1030), the offset moves
    // it to (70, 1000), and a height of 80 puts the lower edge at 920.
    auto* button = rect("Button", panel, {200, 80}, {20, -30}, {0, 1}, {0, 1});
    expectRect(panel, {50, 50, 1820, 980});
    expectRect(button, {70, 920, 200, 80});

    button->transform.localScale = {2, 2, 1};  // scales around the pivot (its top-left corner)
    expectRect(button, {70, 840, 400, 160});

    Screen::SetSize(960, 540);  // the canvas scaler halves everything
    EXPECT_FLOAT_EQ(c->GetComponent<Canvas>()->scaleFactor(), 0.5f);
    expectRect(panel, {25, 25, 910, 490});
    EXPECT_EQ(UI::LocalSize(panel), (Vector2{1820, 980})) << "canvas units do not change";
}

TEST_F(UiTest, CanvasScalerMatchesWidthAndHeightByTheirGeometricMean) {
    struct Case {
        int w, h;
        float match;
        float want;
    };
    // The scale is (w / 1920)^(1 - match) * (h / 1080)^match. For 2400 x 1080 the ratios are 1.25
    // and 1, so match 0 gives 1.25, match 1 gives 1 and match 0.5 gives sqrt(1.25) = 1.118.
    const Case cases[] = {{1920, 1080, 0.5f, 1.0f},       {3840, 2160, 0.5f, 2.0f},
                          {1920, 1440, 0.5f, 1.1547005f}, {2400, 1080, 0.5f, 1.1180340f},
                          {2400, 1080, 0.0f, 1.25f},      {2400, 1080, 1.0f, 1.0f}};
    auto* c = canvas("Canvas")->GetComponent<Canvas>();
    for (const Case& k : cases) {
        Screen::SetSize(k.w, k.h);
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFactor(), k.want, 1e-5) << k.w << "x" << k.h << " match " << k.match;
    }
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(c->scaleFactor(), 1.0f);
}

TEST_F(UiTest, ScreenPointsConvertToLocalPointsAndMoveObjects) {
    auto* c = canvas("Canvas");
    auto* panel = rect("Panel", c, {800, 600}, {100, 0});
    auto* block = rect("Block", panel, {100, 50}, {0, 0}, {0, 1}, {1, 0});
    // The panel's centre lies at x = 960 + 100 = 1060, and local points count from the pivot, so
    // this one becomes (0, 0).
    auto local = UI::ScreenToLocal(panel, {1060, 540});
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, (Vector2{0, 0}));
    // The position given is where the pivot goes. Block's pivot is its lower right corner, so the
    // 100 wide rectangle starts at x = 600.
    ASSERT_TRUE(UI::SetScreenPosition(block, {700, 300}));
    expectRect(block, {600, 300, 100, 50});
    EXPECT_FALSE(UI::ScreenRect(GameObject::Create("loose")).has_value()) << "no canvas, no screen rectangle";
    c->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    EXPECT_FALSE(UI::ScreenRect(block).has_value());
}

// ---- layout ----

TEST_F(UiTest, VerticalLayoutStacksActiveChildrenWithPaddingSpacingAndAlignment) {
    auto* c = canvas("Canvas");
    auto* content = rect("Content", c, {300, 600}, {0, 0}, {0.5f, 0.5f}, {0.5f, 1});  // top at y 540
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom. A therefore starts at x = 810 + 10 = 820 with its top
    // at 540 - 20 = 520.
    group->padding = {10, 0, 20, 0};
    group->spacing = 5;
    auto* a = rect("A", content, {100, 50});
    auto* hidden = rect("B", content, {100, 50});
    hidden->SetActive(false);
    // The inactive B takes neither room nor spacing, so C's top is 470 - 5 = 465 and its lower
    // edge 425.
    auto* cc = rect("C", content, {120, 40});
    group->Rebuild();
    expectRect(a, {820, 470, 100, 50});
    expectRect(cc, {820, 425, 120, 40});

    group->childAlignment = TextAnchor::UpperCenter;  // inner width 290
    group->Rebuild();
    expectRect(a, {915, 470, 100, 50});
    // With the width controlled, C is stretched from its own 120 to the full inner 290.
    group->childControlWidth = true;
    group->Rebuild();
    expectRect(cc, {820, 425, 290, 40});
}

TEST_F(UiTest, HorizontalLayoutCentresItsRow) {
    auto* c = canvas("Canvas");
    auto* row = rect("Row", c, {400, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->childAlignment = TextAnchor::MiddleCenter;
    std::vector<GameObject*> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(rect("k" + std::to_string(i), row, {50, 50}));
    // The children need 3 * 50 + 2 * 10 = 170 of the row's 400, leaving 115 on each side, so the
    // first starts at 760 + 115 = 875 and the others follow 60 apart.
    group->Rebuild();
    expectRect(kids[0], {875, 515, 50, 50});
    expectRect(kids[1], {935, 515, 50, 50});
    expectRect(kids[2], {995, 515, 50, 50});
    // Reversing changes which child gets which slot; the slots themselves stay where they were.
    group->reverseArrangement = true;
    group->Rebuild();
    expectRect(kids[2], {875, 515, 50, 50});
}

TEST_F(UiTest, GridFillsRowsFromItsStartCorner) {
    auto* c = canvas("Canvas");
    auto* grid = rect("Grid", c, {350, 300}, {0, 0}, {0.5f, 0.5f}, {0, 1});  // top left at (960, 540)
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 100};
    g->spacing = {10, 10};
    std::vector<GameObject*> kids;
    for (int i = 0; i < 5; ++i) kids.push_back(rect("cell" + std::to_string(i), grid, {10, 10}));
    // Three cells and two gaps take 320, while a fourth column would need 430. The fifth child
    // lands in the second column of the second row, at x = 960 + 110 and y = 440 - 110.
    g->Rebuild();  // three columns fit in 350
    int cols, rows;
    g->gridShape(5, {350, 300}, cols, rows);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rows, 2);
    expectRect(kids[0], {960, 440, 100, 100});
    expectRect(kids[2], {1180, 440, 100, 100});
    expectRect(kids[4], {1070, 330, 100, 100});

    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    // Cells now fill from the right, but the block, 210 wide, still sits at the grid's left edge,
    // so the first cell is at 960 + 110 = 1070. Five cells in two columns make three rows, hence
    // the preferred height of 3 * 100 + 2 * 10 = 320.
    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    g->Rebuild();
    expectRect(kids[0], {1070, 440, 100, 100});
    expectRect(kids[1], {960, 440, 100, 100});
    expectRect(kids[2], {1070, 330, 100, 100});
    EXPECT_EQ(g->preferredSize(), (Vector2{210, 320}));
}

TEST_F(UiTest, ContentSizeFitterGrowsWithChildrenAndTheFrameRebuildsLayouts) {
    auto* c = canvas("Canvas");
    auto* content = rect("Content", c, {300, 10}, {0, 0}, {0.5f, 0.5f}, {0.5f, 1});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->padding = {0, 0, 10, 10};
    group->spacing = 5;
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<GameObject*> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(rect("b" + std::to_string(i), content, {100, 50}));
    Engine::RunFrames(1);  // the render phase lays out
    // Padding of 10 + 10, three children of 50 and two gaps of 5 make 180. The pivot is at the
    // top, so the content grows downwards and its top stays at 540.
    EXPECT_FLOAT_EQ(content->rect.sizeDelta.y, 180.0f);
    expectRect(kids[2], {810, 540 - 10 - 160, 100, 50});

    // No Rebuild is called here; the next frame must pick up the taller child and the added one by
    // itself.
    kids[0]->rect.sizeDelta.y = 100;
    rect("b3", content, {100, 50});
    Engine::RunFrames(1);
    EXPECT_FLOAT_EQ(content->rect.sizeDelta.y, 10 + 100 + 50 * 3 + 5 * 3 + 10);
    expectRect(kids[1], {810, 540 - 10 - 100 - 5 - 50, 100, 50});
}

TEST_F(UiTest, TheFrameLaysOutCopiesButNotTemplatesOrDestroyedGroups) {
    auto* c = canvas("Canvas");
    GameObject* tmpl = GameObject::CreateTemplate("Column");
    tmpl->rect.sizeDelta = {300, 300};
    auto* group = tmpl->AddComponent<VerticalLayoutGroup>();
    group->spacing = 7;
    GameObject* t0 = GameObject::Create("t0", tmpl);
    GameObject* t1 = GameObject::Create("t1", tmpl);
    t0->rect.sizeDelta = t1->rect.sizeDelta = {100, 50};
    // A marker position: a layout pass would overwrite it, so finding (1, 2) later shows that none
    // ran on that child.
    t1->rect.anchoredPosition = {1, 2};

    GameObject* copy = GameObject::Instantiate(tmpl, c);
    GameObject* gone = GameObject::Instantiate(tmpl, c);
    // Only the group is destroyed. Its children stay, and the coming frame must not arrange them
    // any more.
    GameObject::Destroy(gone->GetComponent<VerticalLayoutGroup>());
    Engine::RunFrames(1);
    EXPECT_EQ(t1->rect.anchoredPosition, (Vector2{1, 2}));  // the template is left as it is
    const Vector2 first = copy->transform.GetChild(0)->gameObject()->rect.anchoredPosition;
    const Vector2 second = copy->transform.GetChild(1)->gameObject()->rect.anchoredPosition;
    EXPECT_FLOAT_EQ(first.y - second.y, 57.0f);  // stacked: 50 high, 7 apart
    EXPECT_FLOAT_EQ(first.x, second.x);
    EXPECT_EQ(gone->transform.GetChild(1)->gameObject()->rect.anchoredPosition, (Vector2{1, 2}));
}

// ---- events ----

TEST_F(UiTest, EventCallsACopyOfItsListenersInOrder) {
    Event<int> e;
    std::vector<std::string> heard;
    int third = 0;
    int first = e.AddListener([&](int v) { heard.push_back("1:" + std::to_string(v)); });
    e.AddListener([&](int v) {
        heard.push_back("2:" + std::to_string(v));
        e.RemoveListener(third);
    });
    third = e.AddListener([&](int v) { heard.push_back("3:" + std::to_string(v)); });
    EXPECT_NE(first, third);
    // The third listener is removed during this call yet still hears 7, since Invoke walks a copy;
    // from 8 on it is gone.
    e.Invoke(7);
    e.Invoke(8);
    EXPECT_EQ(heard, (std::vector<std::string>{"1:7", "2:7", "3:7", "1:8", "2:8"}));
    EXPECT_FALSE(e.RemoveListener(third));
    e.RemoveAllListeners();
    e.Invoke(9);
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(UiTest, CopiesOfWidgetsStartWithoutListenersAndPointAtTheirOwnParts) {
    auto* tmpl = GameObject::CreateTemplate("Field");
    auto* field = tmpl->AddComponent<InputField>();
    auto* label = GameObject::Create("Text", tmpl)->AddComponent<Label>();
    // Instantiate must redirect this reference to the copy's own label; otherwise setting text on
    // the copy would change the template.
    field->textComponent = Ref<Label>(label);
    int calls = 0;
    field->onValueChanged.AddListener([&](const std::string&) { ++calls; });

    auto* copy = GameObject::Instantiate(tmpl);
    auto* copied = copy->GetComponent<InputField>();
    EXPECT_EQ(copied->onValueChanged.listenerCount(), 0u);
    ASSERT_NE(copied->textComponent.get(), nullptr);
    EXPECT_EQ(copied->textComponent.get()->gameObject()->parent(), copy);
    copied->SetText("abc");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(copied->textComponent->text, "abc");
    EXPECT_EQ(label->text, "") << "the template's label is untouched";
}

// ---- widgets ----

TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    auto* s = GameObject::Create("Slider")->AddComponent<Slider>();
    std::vector<float> heard;
    s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    s->SetMaxValue(10);
    s->SetWholeNumbers(true);
    // 11 is clamped to the maximum 10 and -1 to the minimum 0, so the five calls give four
    // notices.
    for (float v : {2.5f, 3.5f, 3.6f, 11.0f, -1.0f}) s->SetValue(v);
    EXPECT_EQ(heard, (std::vector<float>{2, 4, 10, 0})) << "halves go to even; 3.6 rounds to 4, no change";
    s->SetValue(8);
    s->SetMaxValue(5);  // the value follows the new maximum
    EXPECT_FLOAT_EQ(s->value(), 5);
    EXPECT_FLOAT_EQ(heard.back(), 5);
    // A silent change: heard still ends with 5 while the value is 1, which is 1 / 5 = 0.2 of the
    // range.
    s->SetValueWithoutNotify(1);
    EXPECT_FLOAT_EQ(s->value(), 1);
    EXPECT_FLOAT_EQ(heard.back(), 5);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.2f);

    auto* bar = GameObject::Create("Bar")->AddComponent<Scrollbar>();
    bar->SetValue(1.5f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    bar->SetSize(2);
    EXPECT_FLOAT_EQ(bar->size(), 1.0f);
}

TEST_F(UiTest, DropdownKeepsItsValueWithinTheOptionsAndShowsTheChoice) {
    auto* d = GameObject::Create("Language")->AddComponent<Dropdown>();
    auto* caption = GameObject::Create("Caption", d->gameObject())->AddComponent<Label>();
    d->captionText = Ref<Label>(caption);
    std::vector<int> heard;
    d->onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    // The first option is shown as soon as options exist, without a call to SetValue and without a
    // notice.
    d->AddOptions({"English", "繁體中文", "Español"});
    EXPECT_EQ(caption->text, "English");
    // Past the end, so it is clamped to the last index, 2. The SetValue(2) below then changes
    // nothing and is not heard, and -3 becomes 0.
    d->SetValue(5);
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(caption->text, "Español");
    d->SetValue(2);
    d->SetValue(-3);
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));
    d->Show();
    d->Select(1);
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(caption->text, "繁體中文");
    d->ClearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(caption->text, "");
    EXPECT_EQ(heard, (std::vector<int>{2, 0, 1})) << "clearing does not notify";
}

TEST_F(UiTest, InputFieldCountsCharactersNotBytesAndHidesPasswords) {
    auto* f = GameObject::Create("Password")->AddComponent<InputField>();
    auto* text = GameObject::Create("Text", f->gameObject())->AddComponent<Label>();
    auto* placeholder = GameObject::Create("Placeholder", f->gameObject())->AddComponent<Label>();
    f->textComponent = Ref<Label>(text);
    f->placeholder = Ref<Label>(placeholder);
    f->characterLimit = 5;
    std::vector<std::string> heard;
    f->onValueChanged.AddListener([&](const std::string& t) { heard.push_back(t); });
    // é takes two bytes in UTF-8, so the five characters kept are six bytes; counting bytes would
    // cut the text a letter short.
    f->SetText("héllo wörld");
    EXPECT_EQ(f->text(), "héllo");
    f->AppendText("x");
    EXPECT_EQ(f->text(), "héllo") << "full";
    EXPECT_FALSE(placeholder->enabled());
    f->contentType = InputContentType::Password;
    f->Backspace();
    EXPECT_EQ(f->text(), "héll");
    EXPECT_EQ(f->displayText(), "****");
    EXPECT_EQ(text->text, "****") << "the label never shows the password";
    f->SetText("");
    EXPECT_TRUE(placeholder->enabled());
    EXPECT_EQ(heard, (std::vector<std::string>{"héllo", "héll", ""}));

    f->contentType = InputContentType::IntegerNumber;
    // 0 means no limit. The filter drops the letter and the second minus, because a minus is
    // accepted only at the front.
    f->characterLimit = 0;
    f->AppendText("-12a3-4");
    EXPECT_EQ(f->text(), "-1234");
}

TEST_F(UiTest, ToggleGroupKeepsOneOn) {
    auto* groupObj = GameObject::Create("Languages");
    auto* group = groupObj->AddComponent<ToggleGroup>();
    std::vector<std::string> heard;
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto* t = GameObject::Create("t" + std::to_string(i), groupObj)->AddComponent<Toggle>();
        // The state is set before the group and the listener are attached, so the setup leaves
        // heard empty.
        t->SetIsOnWithoutNotify(i == 0);
        t->group = Ref<ToggleGroup>(group);
        t->onValueChanged.AddListener([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "on" : "off")); });
        toggles.push_back(t);
    }
    // The toggle that was on is switched off first, so its notice comes before the new one; t1 was
    // off already and stays silent.
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"0off", "2on"}));
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[2]->isOn());
}

TEST_F(UiTest, ScrollRectNormalizedPositionsMoveTheContent) {
    auto* c = canvas("Canvas");
    auto* view = rect("Viewport", c, {300, 400});
    auto* scroll = view->AddComponent<ScrollRect>();
    // The tops of content and viewport coincide, and 1000 - 400 = 600 is the distance it can
    // scroll. Position 1 is the top and 0 the bottom, so 0 moves the content up by 600 and 0.5 by
    // 300.
    auto* content = rect("Content", view, {300, 1000}, {0, 0}, {0.5f, 1}, {0.5f, 1});
    scroll->content = Ref<GameObject>(content);
    std::vector<Vector2> heard;
    scroll->onValueChanged.AddListener([&](Vector2 p) { heard.push_back(p); });

    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f) << "content top at the viewport top";
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f) << "fits horizontally";
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->rect.anchoredPosition.y, 600);
    expectRect(content, {810, 340, 300, 1000});  // bottom edges meet
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->rect.anchoredPosition.y, 300);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-6);
    scroll->SetVerticalNormalizedPosition(0.5f);
    ASSERT_EQ(heard.size(), 2u) << "no change, no notice";
    EXPECT_FLOAT_EQ(heard[1].y, 0.5f);
    scroll->SetVerticalNormalizedPosition(7);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

// ---- hit testing ----

struct HitScene {
    // Plain pointers to engine objects: after Engine::Reset they must not be used, and a new
    // HitScene has to be built.
    GameObject* popup;
    GameObject* dialog;
    GameObject* main;
    GameObject* background;
    GameObject* play;
    GameObject* playLabel;
    // Dialog, label, button and background all cover the screen centre, so a test can take away
    // the top one and see what is hit next.
    HitScene() {
        popup = canvas("Popup", 5);  // earlier in the hierarchy but sorted on top
        dialog = rect("Dialog", popup, {400, 300});
        dialog->AddComponent<Image>();
        main = canvas("Main", 0);
        background = rect("Background", main, {1920, 1080});
        background->AddComponent<Image>();
        play = rect("Play", main, {200, 100});
        play->AddComponent<Image>();
        play->AddComponent<Button>();
        playLabel = rect("Label", play, {200, 100});
        playLabel->AddComponent<Label>();
    }
};

TEST_F(UiTest, HitTestPicksTheTopmostTargetByCanvasOrderThenHierarchy) {
    HitScene s;
    const Vector2 centre{960, 540};
    EXPECT_EQ(UI::HitTest(centre), s.dialog);
    EXPECT_EQ(UI::HitTest({100, 100}), s.background);
    EXPECT_EQ(UI::HitTest({-1, -1}), nullptr);
    auto all = UI::RaycastAll(centre);
    // Front to back: the canvas with order 5 comes first, then within Main a child lies above its
    // parent and a later sibling above an earlier one.
    EXPECT_EQ(all, (std::vector<GameObject*>{s.dialog, s.playLabel, s.play, s.background}));

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. Each takes
        // the dialog out of the way by a different rule, so the expected hit is the same.
        void (*change)(HitScene&);
    };
    const Case cases[] = {
        {"not a raycast target", [](HitScene& h) { h.dialog->GetComponent<Image>()->raycastTarget = false; }},
        {"group lets rays through",
         [](HitScene& h) { h.popup->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"inactive", [](HitScene& h) { h.dialog->SetActive(false); }},
        {"canvas disabled", [](HitScene& h) { h.popup->GetComponent<Canvas>()->SetEnabled(false); }},
        {"same sorting order: later canvas on top", [](HitScene& h) { h.popup->GetComponent<Canvas>()->sortingOrder = 0; }},
        {"image disabled", [](HitScene& h) { h.dialog->GetComponent<Image>()->SetEnabled(false); }},
    };
    for (const Case& k : cases) {
        // Drops the scene of the previous round, or its dialog would still catch the hit.
        Engine::Reset();
        HitScene h;
        k.change(h);
        GameObject* hit = UI::HitTest(centre);
        EXPECT_EQ(hit, h.playLabel) << k.what << ": hit " << (hit ? hit->name : "nothing");
        EXPECT_EQ(UI::PointerHandler(hit), h.play) << k.what << ": the label's clicks go to its button";
    }
}

TEST_F(UiTest, RectMaskClipsWhatThePointerCanHit) {
    HitScene s;
    s.dialog->SetActive(false);
    // The mask covers x 910 to 1010 and the item 990 to 1090. The point at 1000 lies in both,
    // while 1040 is on the item only and falls through to the Play label, which spans 860 to 1060.
    auto* mask = rect("Mask", s.main, {100, 100});
    mask->AddComponent<RectMask>();
    auto* item = rect("Item", mask, {100, 100}, {80, 0});  // sticks out to the right
    item->AddComponent<Image>();
    EXPECT_EQ(UI::HitTest({1000, 540}), item);
    EXPECT_EQ(UI::HitTest({1040, 540}), s.playLabel) << "outside the mask the item is not hit";
}

TEST_F(UiTest, DrawOrderIsBackToFrontAndSkipsWorldSpaceAndInactive) {
    HitScene s;
    auto* world = canvas("World");
    world->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    rect("Sign", world, {10, 10});
    s.background->SetActive(false);
    // The opposite direction to RaycastAll: lower sorting order first and parents before their
    // children. Canvas objects are listed here too.
    EXPECT_EQ(UI::DrawOrder(), (std::vector<GameObject*>{s.main, s.play, s.playLabel, s.popup, s.dialog}));
}

}  // namespace
