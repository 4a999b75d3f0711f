/*
 * Keeps a dropdown's chosen index, caption and open state in step. Picks from the open list and
 * direct assignments meet in set, which clamps, stores, refreshes the caption and then notifies,
 * so a listener already sees the new value.
 */
#include "engine/UIDropdown.h"

#include "engine/GameObject.h"
#include "engine/UIGraphics.h"

#include <algorithm>

namespace engine {

void Dropdown::set(int v, bool notify) {
    // An empty list gives hi = 0, which keeps the clamp range valid; with three options, 7 becomes
    // 2.
    int hi = options.empty() ? 0 : static_cast<int>(options.size()) - 1;
    v = std::clamp(v, 0, hi);
    if (v == value_) {
        RefreshShownValue();
        return;
    }
    value_ = v;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int v) { set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { set(v, false); }

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back(DropdownOption{t, {}});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Label* l = captionText.get())
        l->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_].text : std::string();
}

void Dropdown::Show() {
    if (IsInteractable()) expanded_ = true;
}

void Dropdown::Select(int index) {
    if (!expanded_) return;
    // Closing comes before the range check, so an index outside the options still closes the list
    // but leaves the value alone.
    expanded_ = false;
    if (index < 0 || index >= static_cast<int>(options.size())) return;
    SetValue(index);
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (expanded_) Hide();
    else Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    expanded_ = false;
}

void Dropdown::RemapReferences(const CloneMap& map) { map.Remap(captionText); }

}  // namespace engine
