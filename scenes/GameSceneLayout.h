#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <vector>

namespace engine {
class Canvas;
}

// The game scene's interface in two arrangements: the landscape one it is built in, and for a
// window taller than wide a portrait one on a narrower reference screen (so that its words stay
// as large as at 1280 x 720), with the map on top and the palette and the program panels below
// it. It switches when the window turns. It also keeps the goal card in the palette's column,
// under the palette's lowest shown row, as tall as the room there allows.
class GameSceneLayout : public engine::Component {
public:
    static constexpr float kPortraitWidth = 1200.0f;
    static constexpr float kPortraitHeight = 2133.0f;
    static constexpr float kLandscapeWidth = 1920.0f;
    static constexpr float kLandscapeHeight = 1080.0f;
    static constexpr float kCardGap = 16.0f;
    static constexpr float kPaletteInset = 10.0f;
    static constexpr float kCardMinHeight = 290.0f;
    static constexpr float kCardMaxHeight = 400.0f;

    struct Placement {
        engine::Ref<engine::GameObject> object;
        engine::RectData portrait;
        engine::RectData landscape;
    };

    // The canvases whose reference screen follows the arrangement.
    std::vector<engine::Ref<engine::Canvas>> canvases;
    engine::Ref<engine::GameObject> goalCard;
    engine::Ref<engine::GameObject> palette;
    // The goal card stands on this (in the palette's column); under the palette when it does not fit.
    float cardBottomLandscape = 170;
    float cardBottomPortrait = 30;

    // Where the object goes in portrait (its landscape place is the one it has now).
    void PlaceInPortrait(engine::GameObject* object, engine::Vector2 anchor, engine::Vector2 pivot, engine::Vector2 size,
                         engine::Vector2 position);

    void Start() override;
    void LateUpdate() override;
    // Applies the arrangement for the window's shape and places the goal card.
    void Arrange();

    static bool IsPortrait(int width, int height) { return height > width; }
    bool portrait() const { return portrait_; }

private:
    void Apply(bool portrait);
    void PlaceGoalCard();
    void ArrangeCard(float width, float height);

    std::vector<Placement> placements_;
    bool portrait_ = false;
    bool applied_ = false;
};
