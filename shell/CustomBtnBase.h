#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

// Look of a sprite button.
enum class BtnState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

// Base of the app's own sprite buttons: it tracks press, hover and interactivity and leaves
// the look to the derived class.
class CustomBtnBase : public engine::Component {
public:
    engine::Event<> onClick;
    bool isPressed = false;
    bool isInteractable = true;
    bool isInitialized = false;

    // Set-up of the derived button; runs once.
    virtual void Init() = 0;
    virtual void SetDisplay(BtnState state) = 0;

    void Init_Base();
    void SetIsInteractable(bool value);
    bool GetIsInteractable() const { return isInteractable; }

    void Start() override { Init_Base(); }
    bool receivesPointer() const override { return true; }
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    // Hover: the pointer entered or left the button.
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
};
