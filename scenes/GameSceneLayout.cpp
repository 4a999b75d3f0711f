/*
 * Switches the game interface between landscape and portrait and fits the goal card to the
 * palette. Objects are registered with a portrait rect, while the rect they hold at that moment is
 * kept as the landscape one. Start and LateUpdate both lead to Arrange, which swaps the stored
 * rects and the canvases' reference resolutions only when the orientation changes. The card has no
 * stored rect here: its place is worked out from the palette's on-screen bounds, and its contents
 * are laid out again when its size changes.
 */
#include "scenes/GameSceneLayout.h"

#include "editor/CommandManager.h"

#include "engine/Screen.h"
#include "engine/UICanvas.h"
#include "engine/UIGeometry.h"
#include "scenes/CanvasFit.h"

#include <algorithm>
#include <optional>

using engine::GameObject;
using engine::Vector2;

// Call this once the object has its final landscape rect and before the first Arrange; an entry
// added later takes effect only at the next orientation change. If an object is registered twice,
// the later entry wins, because Apply goes through them in order.
void GameSceneLayout::PlaceInPortrait(GameObject* object, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 position) {
    if (!object) return;
    Placement p;
    p.object = engine::Ref<GameObject>(object);
    p.landscape = object->rect;
    p.portrait.anchorMin = p.portrait.anchorMax = anchor;
    p.portrait.pivot = pivot;
    p.portrait.sizeDelta = size;
    p.portrait.anchoredPosition = position;
    placements_.push_back(p);
}

void GameSceneLayout::Start() { Arrange(); }
void GameSceneLayout::LateUpdate() { Arrange(); }

void GameSceneLayout::Arrange() {
    const bool portrait = IsPortrait(engine::Screen::width(), engine::Screen::height());
    // applied_ forces the first pass even when portrait_ already matches the screen.
    if (!applied_ || portrait != portrait_) Apply(portrait);
    // A run puts the goal card away and the palette holds still until it ends.
    if (const CommandManager* cm = CommandManager::instance; cm && !cm->areCommandsRunning) return;
    PlaceGoalCard();
}

void GameSceneLayout::Apply(bool portrait) {
    portrait_ = portrait;
    applied_ = true;
    for (const Placement& p : placements_)
        if (p.object) p.object->rect = portrait ? p.portrait : p.landscape;
    for (const auto& canvas : canvases) {
        if (!canvas) continue;
        canvas->referenceResolution = portrait ? Vector2{kPortraitWidth, kPortraitHeight} : Vector2{kLandscapeWidth, kLandscapeHeight};
        if (auto* fit = canvas->gameObject()->GetComponent<CanvasFit>()) fit->Fit();
    }
}

void GameSceneLayout::PlaceGoalCard() {
    GameObject* card = goalCard.get();
    if (!card || !palette) return;
    // ScreenRect results are divided by this scale to get canvas units, so a scale of zero or less
    // ends the placement.
    const float scale = engine::UI::ScaleFactor(card);
    if (scale <= 0) return;
    // The palette's lowest shown row and its right edge, in the card's canvas units.
    std::optional<float> lowest;
    float top = 0, left = 0, right = 0;
    if (auto box = engine::UI::ScreenRect(palette.get())) {
        top = box->yMax() / scale;
        left = box->xMin() / scale;
        right = box->xMax() / scale;
    }
    // Hidden entries don't count, so the card moves up when lower rows are hidden. With no row
    // shown, the palette's top edge is used instead.
    for (const auto& entry : palette->children()) {
        if (!entry->activeSelf()) continue;
        if (auto r = engine::UI::ScreenRect(entry.get())) lowest = std::min(lowest.value_or(r->yMin()), r->yMin());
    }
    const float under = (lowest ? *lowest / scale : top) - kCardGap;
    const float bottom = portrait_ ? cardBottomPortrait : cardBottomLandscape;
    // As wide as the palette's rows (inside its box's padding).
    float width = std::max(200.0f, right - left - 2 * kPaletteInset);
    float height = std::min(kCardMaxHeight, under - bottom);
    Vector2 position{left + kPaletteInset, under - height};
    if (height < kCardMinHeight) {
        // No room under the palette: beside it, over the map (the camera frames the stage clear of it).
        height = kCardMaxHeight;
        position = {right + kCardGap, bottom + 30};
    }
    engine::RectData& rect = card->rect;
    const engine::RectData before = rect;
    // With anchors and pivot at zero, the position is the card's lower-left corner, measured from
    // its parent's lower-left corner.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 0};
    rect.sizeDelta = {width, height};
    rect.anchoredPosition = position;
    // The contents depend only on width and height, so a card that merely moves keeps its layout.
    if (before.sizeDelta.x != width || before.sizeDelta.y != height) ArrangeCard(width, height);
}

// The title at the top, the start button at the bottom, the three goals evenly between.
void GameSceneLayout::ArrangeCard(float width, float height) {
    GameObject* card = goalCard.get();
    auto child = [card](const std::string& name) -> GameObject* {
        engine::Transform* t = card->transform.Find(name);
        return t ? t->gameObject() : nullptr;
    };
    constexpr float kTitle = 62, kButtonArea = 84;
    if (GameObject* title = child("GoalCardTitle")) title->rect.sizeDelta = {width - 190, 56};
    if (GameObject* start = child("GoalCardStartButton")) {
        start->rect.sizeDelta = {240, 66};
        start->rect.anchoredPosition = {0, 44};
    }
    // For a height of 386 each row gets (386 - 62 - 84) / 3 = 80, which puts the row centres at
    // -102, -182 and -262. The stars are then 64 a side; in rows lower than 68 they shrink to stay
    // 4 under the row height.
    const float rowHeight = (height - kTitle - kButtonArea) / 3;
    for (int i = 0; i < 3; ++i) {
        const float y = -kTitle - rowHeight * (static_cast<float>(i) + 0.5f);
        const std::string n = std::to_string(i + 1);
        if (GameObject* star = child("Star" + n)) {
            const float side = std::min(64.0f, rowHeight - 4);
            star->rect.sizeDelta = {side, side};
            star->rect.anchoredPosition = {-width / 2 + 50, y};
        }
        if (GameObject* text = child("Goal" + n)) {
            text->rect.sizeDelta = {width - 110, rowHeight - 2};
            text->rect.anchoredPosition = {45, y};
        }
    }
}
