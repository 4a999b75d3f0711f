#pragma once

#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIScrollRect.h"
#include "progression/PageController.h"

#include <vector>

// Snaps the chapter pages' scroll view to the nearest page after a drag, and eases to the next
// or previous page. Lives on the scroll view's object (it hears the drags there).
//
// The page count starts at 1 and is set again whenever the chapters are known (SetScreens):
// with one page there is one snap point at 0 and nothing to move to.
class ScrollRectSnap : public engine::Component {
public:
    static constexpr float kLerpDelay = 0.2f;

    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<PageController> pageController;
    std::vector<float> points;  // the snap positions, one per page
    int screens = 1;
    float stepSize = 0;
    float elasticity = 0.1f;
    bool LerpH = false;
    float targetH = 0;
    bool LerpV = false;
    float targetV = 0;
    bool snapInH = true;
    bool snapInV = true;
    int page = 0;

    void Start() override;
    void Update() override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    bool receivesPointer() const override { return true; }
    void RemapReferences(const engine::CloneMap& map) override;

    // The page count; points are evenly spaced unless the pages' own positions are given.
    void SetScreens(int count);
    void SetScreens(const std::vector<float>& pagePositions);

    void DragEnd();
    void OnDrag();
    // The index of the nearest point (the first on ties); 0 for no points.
    static int FindNearest(float f, const std::vector<float>& array);
    void NextPage();
    void PrevPage();

private:
    engine::Task setLerpDelay();
    void EaseTo(int page);
    engine::TaskHandle delay_;
};
