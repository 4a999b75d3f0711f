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
    for (const Canvas* c : canvases())
        if (c->gameObject() == object && c->isAlive()) return true;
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
