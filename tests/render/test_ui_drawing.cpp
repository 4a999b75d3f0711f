/*
 * Renders small UI scenes and checks single pixels or pixel counts of the resulting picture. The
 * helpers build a canvas without scaling, place boxes on it by their lower left corner and give
 * them a flat colour, so the expected edges can be worked out from the numbers in each test. A
 * test first builds its whole scene, then calls Shot once and samples that picture. Layout is
 * given with y upwards while pictures count rows downwards, so heights pass through Row before
 * they reach PixelAt or CountDifferent.
 */
#include "RenderFixture.h"

#include "engine/GameObject.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"

using namespace engine;

namespace {

// A screen canvas at 1:1 pixels (constant scale), so rectangles are given in pixels.
GameObject* PixelCanvas() {
    GameObject* c = GameObject::Create("Canvas");
    auto* canvas = c->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    return c;
}

// An object whose rectangle is (x, y, w, h) in pixels from the canvas's bottom left.
GameObject* Box(GameObject* parent, const char* name, float x, float y, float w, float h) {
    GameObject* g = GameObject::Create(name, parent);
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the full
    // size; the pivot in the same corner makes anchoredPosition the box's lower left.
    g->rect.anchorMin = g->rect.anchorMax = {0, 0};
    g->rect.pivot = {0, 0};
    g->rect.anchoredPosition = {x, y};
    g->rect.sizeDelta = {w, h};
    return g;
}

// Gives the object a flat image and returns it, so that a caller can go on to change its type or
// fill.
Image* Fill(GameObject* g, Color c, const std::string& sprite = "") {
    auto* img = g->AddComponent<Image>();
    img->color = c;
    img->sprite = sprite;
    return img;
}

// Counts pixels of a picture region (top-left origin) that differ from a colour.
int CountDifferent(const render::Picture& p, int x0, int y0, int x1, int y1, Rgb from, int tol = 24) {
    int n = 0;
    // x1 and y1 are exclusive, so a region from 20 to 320 is 300 pixels wide; an empty or reversed
    // range counts 0.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(PixelAt(p, x, y), from, tol)) ++n;
    return n;
}

// Picture rows count from the top; the engine's screen y from the bottom.
int Row(int screenY) { return RenderTest::kHeight - 1 - screenY; }

}  // namespace

TEST_F(RenderTest, ImageCoversExactlyItsScreenRectangle) {
    GameObject* canvas = PixelCanvas();
    Fill(Box(canvas, "Back", 0, 0, kWidth, kHeight), Color(0, 0, 0, 1));
    Fill(Box(canvas, "Red", 100, 50, 200, 80), Color(1, 0, 0, 1));
    auto p = Shot();
    ASSERT_EQ(p.width, kWidth);
    // The box covers x 100 to 299 and y 50 to 129. The samples lie one pixel inside its corners
    // and two or three pixels outside its edges, so a shift or a wrong size of a few pixels fails,
    // while blending on the very edge does not matter.
    EXPECT_TRUE(Near(PixelAt(p, 101, Row(51)), {255, 0, 0})) << PixelAt(p, 101, Row(51));
    EXPECT_TRUE(Near(PixelAt(p, 298, Row(128)), {255, 0, 0})) << PixelAt(p, 298, Row(128));
    EXPECT_TRUE(Near(PixelAt(p, 98, Row(60)), {0, 0, 0})) << "left of the rectangle";
    EXPECT_TRUE(Near(PixelAt(p, 302, Row(60)), {0, 0, 0})) << "right of the rectangle";
    EXPECT_TRUE(Near(PixelAt(p, 150, Row(48)), {0, 0, 0})) << "below the rectangle";
    EXPECT_TRUE(Near(PixelAt(p, 150, Row(132)), {0, 0, 0})) << "above the rectangle";
}

TEST_F(RenderTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    GameObject* low = PixelCanvas();
    GameObject* high = PixelCanvas();
    high->GetComponent<Canvas>()->sortingOrder = 5;
    // Blue is filled before the other two, so only its canvas's sortingOrder can put it on top. It
    // spans x 0 to 99, green 50 to 149 and red 80 to 179: x 70 lies in blue and green, x 120 in
    // green and red.
    Fill(Box(high, "Blue", 0, 0, 100, 100), Color(0, 0, 1, 1));
    Fill(Box(low, "Green", 50, 0, 100, 100), Color(0, 1, 0, 1));
    Fill(Box(low, "Red", 80, 0, 100, 100), Color(1, 0, 0, 1));  // after green in the same canvas
    auto p = Shot();
    EXPECT_TRUE(Near(PixelAt(p, 70, Row(50)), {0, 0, 255})) << "the higher canvas wins";
    EXPECT_TRUE(Near(PixelAt(p, 120, Row(50)), {255, 0, 0})) << "the later sibling wins";
}

TEST_F(RenderTest, MaskClipsItsChildrenAndGroupAlphaFades) {
    GameObject* canvas = PixelCanvas();
    Fill(Box(canvas, "Back", 0, 0, kWidth, kHeight), Color(0, 0, 0, 1));
    GameObject* view = Box(canvas, "Viewport", 200, 100, 100, 100);
    view->AddComponent<RectMask>();
    // The position is relative to the viewport, so on the screen the content spans x 50 to 449 and
    // y 50 to 249. Without the mask it would turn both clipped samples, (190, 150) and (250, 210),
    // yellow.
    GameObject* content = Box(view, "Content", -150, -50, 400, 200);  // far larger than the viewport
    Fill(content, Color(1, 1, 0, 1));
    GameObject* faded = Box(canvas, "Faded", 400, 100, 100, 100);
    // The image itself stays opaque white; half of it over the black back gives about 128 in each
    // channel.
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Fill(faded, Color(1, 1, 1, 1));
    auto p = Shot();
    EXPECT_TRUE(Near(PixelAt(p, 250, Row(150)), {255, 255, 0})) << "inside the mask";
    EXPECT_TRUE(Near(PixelAt(p, 190, Row(150)), {0, 0, 0})) << "left of the mask: clipped";
    EXPECT_TRUE(Near(PixelAt(p, 250, Row(210)), {0, 0, 0})) << "above the mask: clipped";
    EXPECT_TRUE(Near(PixelAt(p, 450, Row(150)), {128, 128, 128}, 12)) << PixelAt(p, 450, Row(150));
}

TEST_F(RenderTest, LabelDrawsGlyphsInsideItsRectangleOnly) {
    GameObject* canvas = PixelCanvas();
    Fill(Box(canvas, "Back", 0, 0, kWidth, kHeight), Color(1, 1, 1, 1));
    struct Case {
        const char* text;
        const char* font;
    };
    // Latin, Chinese (traditional and simplified fonts) and Thai all reach real glyphs.
    const Case cases[] = {{"Hello robot", "Font/BPreplayBold"},
                          {"\xe4\xbd\xa0\xe5\xa5\xbd\xe6\xa9\x9f\xe5\x99\xa8\xe4\xba\xba", "Font/NotoSansTC-Regular"},
                          {"\xe4\xbd\xa0\xe5\xa5\xbd\xe6\x9c\xba\xe5\x99\xa8\xe4\xba\xba", "Font/NotoSansSC-Regular"},
                          {"\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5", "Font/NotoSans-Regular"}};
    int y = 20;
    // Keeps each label's lower edge, since all four are measured later in one picture.
    std::vector<int> rows;
    for (const auto& c : cases) {
        GameObject* g = Box(canvas, c.text, 20, static_cast<float>(y), 300, 60);
        auto* label = g->AddComponent<Label>();
        label->text = c.text;
        label->font = c.font;
        label->fontSize = 36;
        label->color = Color(0, 0, 0, 1);
        label->alignment = TextAnchor::MiddleLeft;
        rows.push_back(y);
        // Labels are 60 high, so a step of 80 leaves 20 empty pixels between them and glyphs of
        // one do not count for the next.
        y += 80;
    }
    auto p = Shot();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The upper edge comes first because rows run downwards. For the first label, y 20 to 79,
        // this scans from Row(79) through Row(20); the + 1 includes that last row, giving 60 rows.
        int inside = CountDifferent(p, 20, Row(rows[i] + 59), 320, Row(rows[i]) + 1, {255, 255, 255});
        EXPECT_GT(inside, 150) << cases[i].text << ": glyph pixels inside the label";
    }
    // The labels end at x 320; starting at 330 leaves ten pixels of slack, and over the full
    // height not one pixel may differ from white.
    EXPECT_EQ(CountDifferent(p, 330, 0, kWidth, kHeight, {255, 255, 255}), 0) << "nothing right of the labels";
}

TEST_F(RenderTest, FilledImageShowsItsShareAndDisabledButtonsFade) {
    GameObject* canvas = PixelCanvas();
    Fill(Box(canvas, "Back", 0, 0, kWidth, kHeight), Color(0, 0, 0, 1));
    auto* bar = Fill(Box(canvas, "EnergyFill", 100, 100, 200, 40), Color(0, 1, 0, 1));
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    // A quarter of 200 pixels is 50, so green should reach from x 100 to 150; the samples at 140
    // and 160 lie ten pixels to either side of that end.
    bar->SetFillAmount(0.25f);
    GameObject* on = Box(canvas, "On", 100, 200, 100, 60);
    Fill(on, Color(1, 1, 1, 1));
    on->AddComponent<Button>();
    GameObject* off = Box(canvas, "Off", 300, 200, 100, 60);
    Fill(off, Color(1, 1, 1, 1));
    // This is the only difference between the two buttons besides their place, so a darker centre
    // comes from the disabled state alone.
    off->AddComponent<Button>()->interactable = false;
    auto p = Shot();
    EXPECT_TRUE(Near(PixelAt(p, 140, Row(120)), {0, 255, 0})) << "within the first quarter";
    EXPECT_TRUE(Near(PixelAt(p, 160, Row(120)), {0, 0, 0})) << "past the first quarter";
    Rgb bright = PixelAt(p, 150, Row(230)), dim = PixelAt(p, 350, Row(230));
    EXPECT_TRUE(Near(bright, {255, 255, 255})) << bright;
    EXPECT_LT(dim.r, 160) << "a disabled button is greyed and faded: " << dim;
}
