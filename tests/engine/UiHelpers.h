#pragma once

#include "engine/GameObject.h"
#include "engine/UICanvas.h"

#include <string>

// Small builders for interface objects in engine tests.
namespace uitest {

inline engine::GameObject* canvas(const std::string& name, int sortingOrder = 0) {
    auto* g = engine::GameObject::Create(name);
    g->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return g;
}

// A rectangle of the given size; anchors and pivot default to the parent's centre.
inline engine::GameObject* rect(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                                engine::Vector2 pos = {0, 0}, engine::Vector2 anchor = {0.5f, 0.5f},
                                engine::Vector2 pivot = {0.5f, 0.5f}) {
    auto* g = engine::GameObject::Create(name, parent);
    g->rect.anchorMin = g->rect.anchorMax = anchor;
    g->rect.pivot = pivot;
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = pos;
    return g;
}

}  // namespace uitest
