#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class CloneMap;

// A control the pointer can work. Subclasses that override the pointer callbacks call these.
class Selectable : public Component {
public:
    bool interactable = true;

    // Interactable, active and enabled, and no canvas group above forbids interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    bool receivesPointer() const override { return true; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override { pressed_ = false; }

protected:
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

// Toggles in one group: turning one on turns the others off; unless switching off is allowed,
// clicking the toggle that is on leaves it on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
};

class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    Ref<ToggleGroup> group;

    bool isOn() const { return on_; }
    void SetIsOn(bool on);  // notifies when it changes
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

private:
    void set(bool on, bool notify);
    bool on_ = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between a minimum and a maximum. The value is clamped (and rounded to whole numbers
// when asked, halves to even); listeners hear of every change. Pressing or dragging on the
// slider's rectangle sets the value from the pointer.
class Slider : public Selectable {
public:
    Event<float> onValueChanged;
    SliderDirection direction = SliderDirection::LeftToRight;

    float value() const { return value_; }
    void SetValue(float v) { set(v, true); }
    void SetValueWithoutNotify(float v) { set(v, false); }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool whole);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void setFromPointer(const PointerEventData& e);

    float value_ = 0;
    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
};

// A scroll position in [0, 1] (by default) with the visible share of the content as its size.
class Scrollbar : public Slider {
public:
    Scrollbar() { direction = SliderDirection::BottomToTop; }
    float size() const { return size_; }
    void SetSize(float s);

private:
    float size_ = 0.2f;
};

}  // namespace engine
