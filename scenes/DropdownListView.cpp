/*
 * Keeps the option buttons in step with the dropdown by polling: LateUpdate compares the option
 * count with the one last built, rebuilds an open list when they differ, then matches the list's
 * visibility to the dropdown. A pressed button passes its index to the dropdown's Select.
 */
#include "scenes/DropdownListView.h"

#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"

#include <vector>

void DropdownListView::RemapReferences(const engine::CloneMap& map) {
    map.Remap(dropdown);
    map.Remap(list);
    map.Remap(optionTemplate);
}

void DropdownListView::LateUpdate() {
    if (!dropdown || !list) return;
    const bool open = dropdown->isExpanded();
    // builtFor_ starts at the largest size_t, so the first opening builds the list even for zero
    // options.
    if (open && builtFor_ != dropdown->options.size()) Rebuild();
    if (list->activeSelf() != open) list->SetActive(open);
}

void DropdownListView::Rebuild() {
    builtFor_ = dropdown->options.size();
    // Collected first and destroyed afterwards, so that the loop does not walk a child list while
    // it changes.
    std::vector<engine::GameObject*> old;
    for (auto& child : list->children())
        if (child.get() != optionTemplate.get()) old.push_back(child.get());
    for (engine::GameObject* child : old) engine::GameObject::Destroy(child);
    if (!optionTemplate) return;
    list->rect.sizeDelta.y = optionHeight * static_cast<float>(builtFor_);
    engine::Ref<engine::Dropdown> owner = dropdown;
    for (size_t i = 0; i < builtFor_; ++i) {
        engine::GameObject* option = engine::GameObject::Instantiate(optionTemplate.get(), list.get());
        option->name = "Option" + std::to_string(i);
        option->rect.anchorMin = {0, 1};
        option->rect.anchorMax = {1, 1};
        option->rect.pivot = {0.5f, 1};
        option->rect.sizeDelta = {0, optionHeight};
        option->rect.anchoredPosition = {0, -optionHeight * static_cast<float>(i)};
        option->SetActive(true);
        if (auto* label = option->GetComponentInChildren<engine::Label>(true)) label->text = dropdown->options[i].text;
        const int index = static_cast<int>(i);
        if (auto* button = option->GetComponent<engine::Button>())
            button->onClick.AddListener([owner, index] {
                if (owner) owner->Select(index);
            });
    }
}
