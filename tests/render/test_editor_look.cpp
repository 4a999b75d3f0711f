// The program editor's parts drawn by their object names: function colours, nested Loop
// bodies, lock tubes inside the panel's window.
#include "RenderFixture.h"

#include "render/SpriteLibrary.h"

#include "engine/GameObject.h"
#include "engine/RenderHint.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"

using namespace engine;

namespace {

GameObject* PixelCanvas() {
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    return c;
}

// (x, y, w, h) in pixels from the parent's bottom left.
GameObject* Box(GameObject* parent, const char* name, float x, float y, float w, float h) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.anchorMin = g->rect.anchorMax = {0, 0};
    g->rect.pivot = {0, 0};
    g->rect.anchoredPosition = {x, y};
    g->rect.sizeDelta = {w, h};
    return g;
}

void Paint(GameObject* g, const std::string& sprite, Color c = Color::white()) {
    auto* img = g->AddComponent<Image>();
    img->sprite = sprite;
    img->color = c;
}

int Row(int screenY) { return RenderTest::kHeight - 1 - screenY; }
int Brightness(Rgb c) { return c.r + c.g + c.b; }

}  // namespace

TEST_F(RenderTest, TheTwoFunctionsHaveTheirOwnColourAndMark) {
    GameObject* canvas = PixelCanvas();
    Paint(Box(canvas, "Back", 0, 0, kWidth, kHeight), "plain", Color(0, 0, 0, 1));
    Paint(Box(canvas, "FunctionOneCommandButton", 40, 100, 230, 100), "Commands/Button_FunctionOneCommand");
    Paint(Box(canvas, "FunctionTwoCommandButton", 340, 100, 230, 100), "Commands/Button_FunctionTwoCommand");
    auto p = Shot();
    Rgb one = PixelAt(p, 60, Row(190)), two = PixelAt(p, 360, Row(190));
    EXPECT_GT(std::abs(one.r - two.r) + std::abs(one.g - two.g) + std::abs(one.b - two.b), 120) << one << " vs " << two;

    // The marks differ too: the icons' coverage is not the same picture.
    Color tint;
    auto a = render::RasterizeIcon(render::IconFor(render::SpriteWords("Button_FunctionOneCommand"), tint), 64);
    auto b = render::RasterizeIcon(render::IconFor(render::SpriteWords("Button_FunctionTwoCommand"), tint), 64);
    int differing = 0;
    for (size_t i = 3; i < a.size(); i += 4) differing += std::abs(a[i] - b[i]) > 128;
    EXPECT_GT(differing, 60);
    EXPECT_FALSE(render::IconFor(render::SpriteWords("Icon_FunctionTwoCommand"), tint).empty());
}

TEST_F(RenderTest, ALoopInsideALoopIsDarkerThanTheOneAroundIt) {
    GameObject* canvas = PixelCanvas();
    Paint(Box(canvas, "Back", 0, 0, kWidth, kHeight), "plain", Color(1, 1, 1, 1));
    // Bodies are known by their hints, whatever their names.
    GameObject* outer = Box(canvas, "Outer", 100, 20, 440, 320);
    Paint(outer, "Commands/LoopBody");
    outer->AddComponent<UIRenderHint>(UIPart::BlockBody);
    GameObject* inner = Box(outer, "Inner", 20, 20, 400, 180);
    Paint(inner, "Commands/LoopBody");
    inner->AddComponent<UIRenderHint>(UIPart::BlockBody);
    auto p = Shot();
    // Both headers (the top 100 units of each body) in the loop's colour, the inner one darker.
    Rgb outerHeader = PixelAt(p, 300, Row(320)), innerHeader = PixelAt(p, 300, Row(180));
    EXPECT_LT(Brightness(innerHeader) + 40, Brightness(outerHeader)) << innerHeader << " vs " << outerHeader;
    // Each body has a well lighter than its header, where its blocks go.
    Rgb innerWell = PixelAt(p, 300, Row(60));
    EXPECT_GT(Brightness(innerWell), Brightness(innerHeader) + 60) << innerWell;
    // And an outline darker than its face.
    Rgb edge = PixelAt(p, 121, Row(180));
    EXPECT_LT(Brightness(edge) + 60, Brightness(innerHeader)) << edge;
}

TEST_F(RenderTest, ALockTubeStaysInsideThePanelWindowAndIsNotDrawnOutsideOne) {
    GameObject* canvas = PixelCanvas();
    Paint(Box(canvas, "Back", 0, 0, kWidth, kHeight), "plain", Color(0, 0, 0, 1));
    GameObject* view = Box(canvas, "MainViewport", 200, 0, 300, 360);
    view->AddComponent<RectMask>();
    Paint(view, "plain", Color(1, 1, 1, 1));
    // The tube reaches 140 to the left of the block's edge, 60 of them beyond the window.
    GameObject* block = Box(view, "ForwardCommand", 80, 200, 200, 100);
    // The parts are known by their hints, whatever their names.
    auto tubeParts = [](GameObject* holder, GameObject* tube) {
        holder->AddComponent<UIRenderHint>(UIPart::LockTube);
        tube->AddComponent<UIRenderHint>(UIPart::LockTubePipe);
    };
    GameObject* holder = Box(block, "Holder", -10, 90, 10, 10);
    GameObject* pipe = Box(holder, "Tube", -130, -86, 140, 96);
    Paint(pipe, "Commands/LockTube");
    tubeParts(holder, pipe);
    // A held block: under the canvas, no window around it.
    GameObject* held = Box(canvas, "ForwardCommand", 80, 50, 100, 100);
    GameObject* heldHolder = Box(held, "Holder", -10, 90, 10, 10);
    GameObject* heldTube = Box(heldHolder, "Tube", -60, -86, 70, 96);
    Paint(heldTube, "Commands/LockTube");
    tubeParts(heldHolder, heldTube);
    auto p = Shot();
    // The tube's left end is rounded inside the window: the first column of the window is clear.
    EXPECT_TRUE(Near(PixelAt(p, 201, Row(240)), {255, 255, 255}, 12)) << PixelAt(p, 201, Row(240));
    Rgb tube = PixelAt(p, 250, Row(240));
    EXPECT_FALSE(Near(tube, {255, 255, 255}, 30)) << "the tube shows inside the window: " << tube;
    EXPECT_TRUE(Near(PixelAt(p, 50, Row(100)), {0, 0, 0})) << "no tube beside a held block";
}
