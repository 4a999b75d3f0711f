/*
 * Turns pointer events into button states and clicks, while the derived class draws each state
 * through SetDisplay. While interactivity is off, the pointer handlers return early, so the
 * disabled look stays.
 */
#include "shell/CustomBtnBase.h"

void CustomBtnBase::Init_Base() {
    if (isInitialized) return;
    // Set before Init runs, so an Init that calls SetIsInteractable does not start the set-up
    // again.
    isInitialized = true;
    Init();
}

void CustomBtnBase::SetIsInteractable(bool value) {
    Init_Base();
    isInteractable = value;
    SetDisplay(value ? BtnState::Normal : BtnState::Disabled);
}

void CustomBtnBase::OnPointerDown(engine::PointerEventData&) {
    if (!isInteractable) return;
    isPressed = true;
    SetDisplay(BtnState::Pressed);
}

void CustomBtnBase::OnPointerUp(engine::PointerEventData&) {
    if (!isInteractable) return;
    SetDisplay(BtnState::Normal);
    isPressed = false;
}

void CustomBtnBase::OnPointerClick(engine::PointerEventData&) {
    if (!isInteractable) return;
    onClick.Invoke();
}

void CustomBtnBase::OnPointerEnter(engine::PointerEventData&) {
    if (!isInteractable) return;
    SetDisplay(isPressed ? BtnState::Pressed : BtnState::Highlighted);
}

void CustomBtnBase::OnPointerExit(engine::PointerEventData&) {
    if (!isInteractable) return;
    SetDisplay(BtnState::Normal);
}
