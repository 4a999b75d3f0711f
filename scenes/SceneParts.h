#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UIGraphics.h"

#include <string>

// Small pieces the scene builders make interface objects from (units of the 1920 x 1080
// reference screen).
namespace sceneparts {

// An object filling its parent, less the given margins, moved by position.
inline engine::GameObject* Fill(const std::string& name, engine::GameObject* parent, engine::Vector2 shrink = {0, 0},
                                engine::Vector2 position = {0, 0}) {
    engine::GameObject* g = engine::GameObject::Create(name, parent);
    g->rect.anchorMin = {0, 0};
    g->rect.anchorMax = {1, 1};
    g->rect.pivot = {0.5f, 0.5f};
    g->rect.sizeDelta = {-shrink.x, -shrink.y};
    g->rect.anchoredPosition = position;
    return g;
}

inline engine::Image* AddImage(engine::GameObject* g, const std::string& sprite,
                               engine::Color color = engine::Color::white(), bool raycast = true) {
    auto* image = g->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = raycast;
    return image;
}

inline engine::Image* AddImage(engine::GameObject* g, const std::string& sprite, bool raycast) {
    return AddImage(g, sprite, engine::Color::white(), raycast);
}

// A centred label that lets the pointer through.
inline engine::Label* AddLabel(engine::GameObject* g, const std::string& text, int size = 36) {
    auto* label = g->AddComponent<engine::Label>();
    label->text = text;
    label->fontSize = size;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return label;
}

}  // namespace sceneparts
