#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

// Passes the pointer's press and release on an interface object to whoever listens (the
// camera slider of the game scene, say).
class PointerRelay : public engine::Component {
public:
    engine::Event<> onPointerDown;
    engine::Event<> onPointerUp;

    bool receivesPointer() const override { return true; }
    void OnPointerDown(engine::PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(engine::PointerEventData&) override { onPointerUp.Invoke(); }
};
