#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIDropdown.h"

// Shows a drop-down list's options as buttons while the list is open; pressing one chooses it.
// The list object (a nested canvas over the rest of the screen) is filled from the option
// template whenever the options change.
class DropdownListView : public engine::Component {
public:
    engine::Ref<engine::Dropdown> dropdown;
    engine::Ref<engine::GameObject> list;            // holds the option buttons
    engine::Ref<engine::GameObject> optionTemplate;  // an inactive button with a label
    float optionHeight = 64;

    void LateUpdate() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Rebuild();
    size_t builtFor_ = static_cast<size_t>(-1);
};
