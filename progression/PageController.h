#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <vector>

// The row of page dots under the chapter pages: one dot per page, the current one white.
class PageController : public engine::Component {
public:
    static constexpr float kOtherDotGrey = 0.7f;

    engine::Ref<engine::GameObject> circle;  // the dot template (inactive)
    engine::Ref<engine::GameObject> container;
    std::vector<engine::Ref<engine::GameObject>> pageControlObjs;

    // Makes count dots (removing earlier ones); dot 0 is current.
    void init(int count);
    void setCurrentPage(int page);

    void RemapReferences(const engine::CloneMap& map) override;
};
