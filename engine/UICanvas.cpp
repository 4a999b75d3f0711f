#include "engine/UICanvas.h"

#include "engine/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Every canvas in existence, templates included. Never freed: components may outlive any static.
std::vector<Canvas*>& canvases() {
    static auto* list = new std::vector<Canvas*>;
    return *list;
}
uint64_t generation = 0;

// The canvases by the object they sit on, rebuilt when a canvas has been made or destroyed since
// (a canvas is on its object from the moment it is added until it is freed).
struct ByObject {
    std::vector<std::pair<const GameObject*, const Canvas*>> list;
    uint64_t generation = ~uint64_t{0};
};
ByObject& byObject() {
    static auto* index = new ByObject;
    if (index->generation != generation) {
        index->list.clear();
        for (const Canvas* c : canvases()) index->list.emplace_back(c->gameObject(), c);
        std::sort(index->list.begin(), index->list.end());
        index->generation = generation;
    }
    return *index;
}
}  // namespace

uint64_t Canvas::Generation() { return generation; }

Canvas::Canvas() {
    canvases().push_back(this);
    ++generation;
}

Canvas::Canvas(const Canvas& o)
    : Component(o), renderMode(o.renderMode), sortingOrder(o.sortingOrder), overrideSorting(o.overrideSorting),
      scaleMode(o.scaleMode), referenceResolution(o.referenceResolution), matchWidthOrHeight(o.matchWidthOrHeight),
      constantScaleFactor(o.constantScaleFactor) {
    canvases().push_back(this);
    ++generation;
}

Canvas::~Canvas() {
    auto& list = canvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ++generation;
}

bool Canvas::AnyExists() { return !canvases().empty(); }

bool Canvas::AnyOn(const GameObject* object) {
    if (!object) return false;
    const auto& list = byObject().list;
    auto it = std::lower_bound(list.begin(), list.end(), std::pair<const GameObject*, const Canvas*>{object, nullptr});
    for (; it != list.end() && it->first == object; ++it)
        if (it->second->isAlive()) return true;
    return false;
}

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    float w = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    float h = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::pow(2.0f, w + (h - w) * m);
}

}  // namespace engine
