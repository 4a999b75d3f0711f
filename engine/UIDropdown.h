#pragma once

#include "engine/Ref.h"
#include "engine/UISelectable.h"

#include <string>
#include <vector>

namespace engine {

class Label;

struct DropdownOption {
    std::string text;
    std::string image;  // sprite name, may be empty
};

// A choice among options. The value is the chosen index, kept within the options (0 when
// there are none). Clicking opens or closes the list; Select(i) chooses from the open list.
class Dropdown : public Selectable {
public:
    std::vector<DropdownOption> options;
    Event<int> onValueChanged;
    Ref<Label> captionText;  // shows the chosen option's text

    int value() const { return value_; }
    void SetValue(int v);  // clamped; notifies when it changes
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();  // the value goes back to 0 without notice
    void RefreshShownValue();

    bool isExpanded() const { return expanded_; }
    void Show();
    void Hide() { expanded_ = false; }
    void Select(int index);

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

private:
    void set(int v, bool notify);
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine
