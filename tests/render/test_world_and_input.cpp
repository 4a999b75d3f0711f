#include "RenderFixture.h"

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RenderEnvironment.h"
#include "engine/RenderHint.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "render/InputBridge.h"

#include <SDL.h>

using namespace engine;

namespace {

// A camera at the origin looking along +z, and a flat grey sky and no sun, so that unlit shapes
// keep their exact colour.
void PlainScene() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->fieldOfView = 60;
    auto* env = GameObject::Create("Look")->AddComponent<RenderEnvironment>();
    env->skyTop = env->skyHorizon = Color(0.5f, 0.5f, 0.5f, 1);
}

GameObject* UnlitBox(const char* name, Vector3 at, Color c) {
    GameObject* g = GameObject::Create(name);
    g->transform.localPosition = at;
    auto* hint = g->AddComponent<RenderHint>(RenderShape::Box, c);
    hint->unlit = true;
    return g;
}

// The horizontal centre of the pixels of a colour, -1 when there are none.
float CentreX(const render::Picture& p, Rgb colour) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (Near(PixelAt(p, x, y), colour, 10)) sum += x, ++n;
    return n ? static_cast<float>(sum / n) : -1.0f;
}

int Count(const render::Picture& p, Rgb colour, int tolerance = 10) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (Near(PixelAt(p, x, y), colour, tolerance)) ++n;
    return n;
}

}  // namespace

TEST_F(RenderTest, ShapesAppearWhereTheCameraSeesThemAndFollowTheirObjects) {
    PlainScene();
    GameObject* box = UnlitBox("Box", {0, 0, 5}, Color(1, 0, 0, 1));
    auto p = Shot();
    EXPECT_TRUE(Near(PixelAt(p, kWidth / 2, kHeight / 2), {255, 0, 0})) << PixelAt(p, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(PixelAt(p, 10, 10), {128, 128, 128})) << "the sky around it";
    // +x is to the right of a camera looking along +z.
    box->transform.localPosition = {1.5f, 0, 5};
    float right = CentreX(Shot(), {255, 0, 0});
    EXPECT_GT(right, kWidth / 2 + 60) << right;
    // Behind the camera nothing is drawn; a nearer box hides a farther one.
    box->transform.localPosition = {0, 0, -5};
    EXPECT_EQ(Count(Shot(), {255, 0, 0}), 0);
    box->transform.localPosition = {0, 0, 8};
    UnlitBox("Near", {0, 0, 4}, Color(0, 0, 1, 1));
    auto q = Shot();
    EXPECT_TRUE(Near(PixelAt(q, kWidth / 2, kHeight / 2), {0, 0, 255}));
    // A custom off-centre projection moves the picture sideways.
    Camera* cam = Camera::main();
    float n = cam->nearClipPlane, h = 2 * n * std::tan(30 * kDeg2Rad), w = h * cam->aspect();
    cam->SetProjectionMatrix(Camera::PerspectiveOffCenter(-w / 2 + 0.1f, w / 2 + 0.1f, -h / 2, h / 2, n, 1000));
    EXPECT_LT(CentreX(Shot(), {0, 0, 255}), kWidth / 2 - 30);
}

TEST_F(RenderTest, ModelsShowTheirAnimatorStates) {
    PlainScene();
    Camera::main()->gameObject()->transform.localPosition = {0, 0.5f, -2.2f};
    GameObject* door = GameObject::Create("Gate");
    door->transform.localPosition = {0, 0, 0};
    door->AddComponent<RenderHint>("door", Color(1, 1, 1, 1));
    auto* animator = door->AddComponent<Animator>();
    auto closed = Shot();
    int before = 0;
    for (int y = kHeight / 3; y < kHeight * 2 / 3; ++y)
        for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x)
            if (PixelAt(closed, x, y).r > 150 && PixelAt(closed, x, y).b < 80) ++before;  // the orange panel
    EXPECT_GT(before, 500) << "a closed door shows its panel";
    animator->Play("Door_open");
    for (int i = 0; i < 70; ++i) Engine::Frame();
    auto open = Shot();
    int after = 0;
    for (int y = kHeight / 3; y < kHeight * 2 / 3; ++y)
        for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x)
            if (PixelAt(open, x, y).r > 150 && PixelAt(open, x, y).b < 80) ++after;
    EXPECT_LT(after, before / 10) << "the open door has sunk away";
}

TEST_F(RenderTest, MouseAndTouchEventsBecomePointerEventsOnTheTopmostObject) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    auto button = [&](const char* name, float x, float y) {
        GameObject* g = GameObject::Create(name, canvas);
        g->rect.anchorMin = g->rect.anchorMax = g->rect.pivot = {0, 0};
        g->rect.anchoredPosition = {x, y};
        g->rect.sizeDelta = {100, 60};
        g->AddComponent<Image>();
        return g->AddComponent<Button>();
    };
    // Lower left of the screen (engine y up) is the lower left of the window (SDL y down).
    Button* low = button("RunButtonSingle", 20, 20);
    Button* high = button("PauseButton", 20, 280);
    int lowClicks = 0, highClicks = 0;
    low->onClick.AddListener([&] { ++lowClicks; });
    high->onClick.AddListener([&] { ++highClicks; });
    Engine::Frame();

    render::InputBridge bridge(backend_->window());
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = 0;
        e.button.x = x;
        e.button.y = y;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = 0;
            e.motion.x = x;
            e.motion.y = y;
        }
        bridge.Handle(e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 60, kHeight - 40);
    mouse(SDL_MOUSEBUTTONUP, 60, kHeight - 40);
    Engine::Frame();
    EXPECT_EQ(lowClicks, 1);
    EXPECT_EQ(highClicks, 0);
    // A press that drags away is no click. While held, the mouse is a finger on the screen
    // (one finger turns the camera on a phone).
    mouse(SDL_MOUSEBUTTONDOWN, 60, kHeight - 40);
    Engine::Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    mouse(SDL_MOUSEMOTION, 300, kHeight - 200);
    mouse(SDL_MOUSEBUTTONUP, 300, kHeight - 200);
    Engine::Frame();
    EXPECT_EQ(lowClicks, 1);

    // A finger on the upper button (touch coordinates are shares of the window).
    SDL_Event t{};
    t.type = SDL_FINGERDOWN;
    t.tfinger.fingerId = 3;
    t.tfinger.x = 60.0f / kWidth;
    t.tfinger.y = (kHeight - 300.0f) / kHeight;
    bridge.Handle(t);
    Engine::Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, render::InputBridge::kMouseTouch + 1) << "fingers come after the mouse";
    t.type = SDL_FINGERUP;
    bridge.Handle(t);
    Engine::Frame();
    EXPECT_EQ(highClicks, 1);

    // Space clicks the run button, Escape the pause button, both found by name.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_SPACE;
    bridge.Handle(k);
    k.key.keysym.sym = SDLK_ESCAPE;
    bridge.Handle(k);
    Engine::Frame();
    EXPECT_EQ(lowClicks, 2);
    EXPECT_EQ(highClicks, 2);
    high->interactable = false;
    bridge.Handle(k);
    Engine::Frame();
    EXPECT_EQ(highClicks, 2) << "a disabled button is left alone";
}

// Hover and focus: a free mouse moving over the window enters and leaves the objects under it;
// the window's focus reaches the components.
TEST_F(RenderTest, FreeMouseHoversAndWindowFocusReachesTheComponents) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    struct Listener : Component {
        std::vector<std::string> heard;
        bool receivesPointer() const override { return true; }
        void OnPointerEnter(PointerEventData&) override { heard.push_back("enter"); }
        void OnPointerExit(PointerEventData&) override { heard.push_back("exit"); }
        void OnApplicationFocus(bool has) override { heard.push_back(has ? "focus" : "unfocus"); }
    };
    GameObject* g = GameObject::Create("Card", canvas);
    g->rect.anchorMin = g->rect.anchorMax = g->rect.pivot = {0, 0};
    g->rect.anchoredPosition = {20, 20};
    g->rect.sizeDelta = {100, 60};
    auto* card = g->AddComponent<Listener>();
    Engine::Frame();

    render::InputBridge bridge(backend_->window());
    auto motion = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = 0;
        e.motion.x = x;
        e.motion.y = y;
        bridge.Handle(e);
        Engine::Frame();
    };
    auto window = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        bridge.Handle(e);
        Engine::Frame();
    };
    motion(300, kHeight - 200);
    motion(60, kHeight - 40);  // over the card, no button held
    EXPECT_EQ(Input::hoveredObject(render::InputBridge::kMouseTouch), g);
    EXPECT_EQ(Input::touchCount(), 0) << "a free mouse is no finger on the screen";
    motion(70, kHeight - 45);
    window(SDL_WINDOWEVENT_LEAVE);
    EXPECT_EQ(Input::hoveredObject(render::InputBridge::kMouseTouch), nullptr);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(Application::isFocused());
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(card->heard, (std::vector<std::string>{"enter", "exit", "unfocus", "focus"}));
}

TEST_F(RenderTest, AnObjectWithoutAHintDrawsNothingWhateverItsName) {
    PlainScene();
    for (const char* name : {"Floor", "Door", "EndFlag4(Clone)", "PlanetBase2"}) {
        GameObject::Create(name)->transform.localPosition = {0, 0, 4};
    }
    auto p = Shot();
    EXPECT_EQ(Count(p, {128, 128, 128}, 3), p.width * p.height) << "only the sky is drawn";
    // The look comes from the hint, on an object of any name.
    GameObject* g = GameObject::Create("Anything");
    g->transform.localPosition = {0, -0.5f, 4};
    g->AddComponent<RenderHint>("floor_tile");
    auto q = Shot();
    EXPECT_LT(Count(q, {128, 128, 128}, 3), q.width * q.height - 1000) << "the tile covers part of the sky";
}

TEST_F(RenderTest, ShapesLookTheSameWhenTheirFarSidesAreSkipped) {
    // Lit shapes seen from above and aside, turned, one mirrored and one a model, under the
    // default sun: drawn with and without the triangles that face away.
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->fieldOfView = 60;
    cam->transform.localPosition = {0, 4, -5};
    cam->transform.localRotation = Quaternion::Euler(38, 0, 0);
    GameObject::Create("Look")->AddComponent<RenderEnvironment>();
    const RenderShape shapes[] = {RenderShape::Box, RenderShape::Sphere, RenderShape::Cylinder, RenderShape::Cone,
                                  RenderShape::Gem, RenderShape::Ring,   RenderShape::Plane};
    for (int i = 0; i < 7; ++i) {
        GameObject* g = GameObject::Create("Shape");
        g->transform.localPosition = {-3.0f + static_cast<float>(i), 0, 1.5f};
        g->transform.localRotation = Quaternion::Euler(0, 25.0f * static_cast<float>(i), 0);
        g->AddComponent<RenderHint>(shapes[i], Color(0.8f, 0.5f + 0.05f * static_cast<float>(i), 0.3f, 1));
    }
    GameObject* mirrored = GameObject::Create("Mirrored");
    mirrored->transform.localPosition = {-1, 0, -0.5f};
    mirrored->transform.localScale = {-1.2f, 0.6f, 1};
    mirrored->transform.localRotation = Quaternion::Euler(0, 30, 0);
    mirrored->AddComponent<RenderHint>(RenderShape::Box, Color(0.3f, 0.6f, 0.9f, 1));
    GameObject* tile = GameObject::Create("Tile");
    tile->transform.localPosition = {1, 0, -0.5f};
    tile->AddComponent<RenderHint>("floor_tile", Color(1, 1, 1, 1));

    backend_->SetCullBackFaces(false);
    const auto whole = Shot();
    backend_->SetCullBackFaces(true);
    const auto culled = Shot();
    int differing = 0, sky = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!Near(PixelAt(whole, x, y), PixelAt(culled, x, y), 2)) ++differing;
            if (Near(PixelAt(whole, x, y), PixelAt(whole, 0, 0), 12)) ++sky;
        }
    EXPECT_LT(sky, kWidth * kHeight * 9 / 10) << "the shapes are in sight";
    // Where two faces of a shape meet at its outline a pixel may go to the other one.
    EXPECT_LE(differing, 40) << "of " << kWidth * kHeight;
}
