/*
 * Keeps a row of dots in step with a page count and colours the current one white. init always
 * ends on dot 0, so a caller on another page must call setCurrentPage afterwards, as
 * ScrollRectSnap::SetScreens does.
 */
#include "progression/PageController.h"

#include "engine/UIGraphics.h"

using engine::GameObject;

void PageController::RemapReferences(const engine::CloneMap& map) {
    map.Remap(circle);
    map.Remap(container);
    for (auto& dot : pageControlObjs) map.Remap(dot);
}

void PageController::init(int count) {
    for (auto& dot : pageControlObjs)
        if (dot) GameObject::Destroy(dot.get());
    pageControlObjs.clear();
    GameObject* original = circle.get();
    GameObject* parent = container ? container.get() : gameObject();
    // The old dots are already gone here, so without a template the row stays empty.
    if (!original) return;
    for (int i = 0; i < count; ++i) {
        GameObject* dot = GameObject::Instantiate(original, parent);
        dot->SetActive(true);
        pageControlObjs.emplace_back(dot);
    }
    setCurrentPage(0);
}

void PageController::setCurrentPage(int page) {
    for (size_t i = 0; i < pageControlObjs.size(); ++i) {
        GameObject* dot = pageControlObjs[i].get();
        if (!dot) continue;
        auto* image = dot->GetComponent<engine::Image>();
        if (!image) continue;
        // A page outside the row matches no index and leaves the dots grey.
        image->color = static_cast<int>(i) == page ? engine::Color::white()
                                                   : engine::Color(kOtherDotGrey, kOtherDotGrey, kOtherDotGrey, 1);
    }
}
