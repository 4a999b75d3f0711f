/*
 * Helpers that build the plain pieces of a menu screen and return them ready for further changes.
 * Text and Button both start from Box, so size and position mean the same in each; Canvas makes a
 * parentless root for such pieces, and Anchor pins a piece to one point of its parent.
 */
#pragma once

#include "engine/GameObject.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "scenes/SceneParts.h"

#include <functional>
#include <string>

// Pieces of the menu screens (units of the 1920 x 1080 reference screen).
namespace menuparts {

inline engine::GameObject* Box(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                               engine::Vector2 position = {0, 0}) {
    engine::GameObject* g = engine::GameObject::Create(name, parent);
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    return g;
}

inline engine::Label* Text(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                           engine::Vector2 position, int fontSize, engine::Color colour = engine::Color::white()) {
    engine::Label* label = sceneparts::AddLabel(Box(name, parent, size, position), "", fontSize);
    label->color = colour;
    return label;
}

// With an empty onClick no listener is added; the caller can still add one to the returned
// object's Button component.
inline engine::GameObject* Button(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                                  engine::Vector2 position, const std::string& sprite, std::function<void()> onClick) {
    engine::GameObject* g = Box(name, parent, size, position);
    sceneparts::AddImage(g, sprite);
    auto* button = g->AddComponent<engine::Button>();
    if (onClick) button->onClick.AddListener(std::move(onClick));
    return g;
}

inline engine::GameObject* Canvas(const std::string& name, int sortingOrder) {
    engine::GameObject* g = engine::GameObject::Create(name);
    g->rect.anchorMin = {0, 0};
    g->rect.anchorMax = {1, 1};
    g->rect.sizeDelta = {0, 0};
    g->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return g;
}

// With both anchors on one point, sizeDelta stays the real size and the position counts from that
// point, {1, 1} being the top right corner.
inline void Anchor(engine::GameObject* g, engine::Vector2 anchor) {
    g->rect.anchorMin = anchor;
    g->rect.anchorMax = anchor;
}

}  // namespace menuparts
