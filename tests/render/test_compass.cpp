#include "RenderFixture.h"

#include "engine/GameObject.h"
#include "engine/RenderHint.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"

using namespace engine;

namespace {

// Where the compass's red (the north needle and its "N") lies, from the compass's centre, in
// picture pixels with y up; false when there is almost no red.
bool RedCentre(const render::Picture& p, int x0, int y0, int size, Vector2& out) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            Rgb c = PixelAt(p, x, y);
            if (c.r > 170 && c.g < 100 && c.b < 100) sx += x, sy += y, ++n;
        }
    if (n < 40) return false;
    out = {static_cast<float>(sx / n - (x0 + size / 2.0)), static_cast<float>((y0 + size / 2.0) - sy / n)};
    return true;
}

}  // namespace

// The compass shows north where the map camera shows it: a camera turned to the east has north
// on its left, one turned round has it below, whatever its downward tilt.
TEST_F(RenderTest, CompassNorthTurnsWithTheCamera) {
    struct Case {
        float pitch, yaw;
        Vector2 north;  // expected direction on the screen, y up
    };
    const Case cases[] = {{0, 0, {0, 1}}, {45, 0, {0, 1}}, {45, 90, {-1, 0}}, {30, 180, {0, -1}}, {60, -90, {1, 0}}};
    GameObject* camera = GameObject::Create("Main Camera");
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject* compass = GameObject::Create("Compass", canvas);
    compass->rect.anchorMin = compass->rect.anchorMax = {0, 0};
    compass->rect.pivot = {0, 0};
    compass->rect.anchoredPosition = {100, 80};
    compass->rect.sizeDelta = {200, 200};
    compass->AddComponent<Image>()->sprite = "GameScene/Compass";
    compass->AddComponent<UIRenderHint>(UIPart::Compass);
    for (const Case& k : cases) {
        camera->transform.SetRotation(Quaternion::Euler(k.pitch, k.yaw, 0));
        auto p = Shot();
        Vector2 red;
        SCOPED_TRACE(testing::Message() << "pitch " << k.pitch << " yaw " << k.yaw);
        ASSERT_TRUE(RedCentre(p, 100, kHeight - 280, 200, red));
        float len = std::hypot(red.x, red.y);
        ASSERT_GT(len, 20.0f) << "the red lies off the centre";
        EXPECT_GT((red.x * k.north.x + red.y * k.north.y) / len, 0.9f) << red.x << "," << red.y;
    }
}
