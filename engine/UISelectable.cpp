/*
 * Turns pointer events into presses, clicks, toggle states and slider values. Presses, clicks and
 * drags take effect only while IsInteractable() holds, but a release clears the press regardless.
 * Toggle and Slider pass their changes through set(), which returns early on an equal value,
 * stores the new one and notifies last, so listeners already read the new state.
 */
#include "engine/UISelectable.h"

#include "engine/GameObject.h"
#include "engine/UIGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && UI::GroupsInteractable(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle ----

void Toggle::set(bool on, bool notify) {
    if (on_ == on) return;
    on_ = on;
    if (on) {
        // on_ is already true here, and the others are set to false, which skips this branch, so
        // the recursion stops after one level. Their listeners run before this toggle's own.
        if (ToggleGroup* g = group.get()) {
            for (Toggle* t : GameObject::FindObjectsOfType<Toggle>(true))
                if (t != this && t->group.get() == g && t->isOn()) t->set(false, notify);
        }
    }
    if (notify) onValueChanged.Invoke(on_);
}

void Toggle::SetIsOn(bool on) { set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    // In a group that needs one toggle on, clicking the one that is on keeps it on.
    ToggleGroup* g = group.get();
    if (on_ && g && !g->allowSwitchOff) return;
    SetIsOn(!on_);
}

void Toggle::RemapReferences(const CloneMap& map) { map.Remap(group); }

// ---- Slider ----

float Slider::clampValue(float v) const {
    // The limits may be given in reverse, and std::clamp is undefined when its low bound exceeds
    // the high one.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::nearbyint(v);
    return v;
}

void Slider::set(float v, bool notify) {
    v = clampValue(v);
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.Invoke(value_);
}

// Setting the current value again fits it to the new limit: raising the minimum from 0 to 3 turns
// a value of 1 into 3 and notifies. A value still in range stays silent.
void Slider::SetMinValue(float v) {
    min_ = v;
    set(value_, true);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    set(value_, true);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (max_ == min_) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

// With limits 10 and 20, t = 0.25 gives 12.5, which whole numbers round to 12.
void Slider::SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::setFromPointer(const PointerEventData& e) {
    if (!IsInteractable()) return;
    auto r = UI::ScreenRect(gameObject());
    if (!r) return;
    float t = 0;
    switch (direction) {
        // For a rectangle at x = 100 and 200 wide, a pointer at 150 gives 0.25 here and 0.75 from
        // right to left. Points outside are clamped by SetNormalizedValue(), and a rectangle
        // without extent gives 0.
        case SliderDirection::LeftToRight: t = r->width > 0 ? (e.position.x - r->x) / r->width : 0; break;
        case SliderDirection::RightToLeft: t = r->width > 0 ? (r->xMax() - e.position.x) / r->width : 0; break;
        case SliderDirection::BottomToTop: t = r->height > 0 ? (e.position.y - r->y) / r->height : 0; break;
        case SliderDirection::TopToBottom: t = r->height > 0 ? (r->yMax() - e.position.y) / r->height : 0; break;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The override hides the base handler, which records the press.
    Selectable::OnPointerDown(e);
    setFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) { setFromPointer(e); }

void Scrollbar::SetSize(float s) { size_ = std::clamp(s, 0.0f, 1.0f); }

}  // namespace engine

