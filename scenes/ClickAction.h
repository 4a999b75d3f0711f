#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/UISelectable.h"

#include <functional>

// What a tap on an object of a template does. Unlike a button's listeners, the action is copied
// with the template, and it is handed the object that was tapped (the copy), so it reaches the
// copy's own components.
class ClickAction : public engine::Component {
public:
    std::function<void(engine::GameObject* tapped)> action;

    bool receivesPointer() const override { return true; }
    void OnPointerClick(engine::PointerEventData&) override {
        auto* button = gameObject()->GetComponent<engine::Button>();
        if (button && !button->IsInteractable()) return;
        if (action) action(gameObject());
    }
};

// Makes the object a button whose tap runs the action on the tapped copy.
inline void OnTap(engine::GameObject* g, std::function<void(engine::GameObject*)> action) {
    if (!g->GetComponent<engine::Button>()) g->AddComponent<engine::Button>();
    g->AddComponent<ClickAction>()->action = std::move(action);
}
