/*
 * Turns the end of a drag, or a page step, into a smooth move to one page. DragEnd starts a short
 * delay, after which the nearest point becomes the target; NextPage and PrevPage set the target
 * directly through EaseTo. Update then moves the view while the Lerp flags are set. The points
 * must be filled before any of this, which Start and SetScreens see to.
 */
#include "progression/ScrollRectSnap.h"

#include "engine/Time.h"

#include <cmath>

void ScrollRectSnap::RemapReferences(const engine::CloneMap& map) {
    map.Remap(scrollRect);
    map.Remap(pageController);
}

void ScrollRectSnap::Start() {
    if (!scrollRect) scrollRect = gameObject()->GetComponent<engine::ScrollRect>();
    // Points given before Start are kept.
    if (points.empty()) SetScreens(screens);
}

void ScrollRectSnap::SetScreens(int count) {
    std::vector<float> even;
    const int n = count < 1 ? 1 : count;
    // One page has a single point and no step between points.
    const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    // Five pages give a step of 0.25 and the points 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < n; ++i) even.push_back(static_cast<float>(i) * step);
    SetScreens(even);
}

void ScrollRectSnap::SetScreens(const std::vector<float>& pagePositions) {
    // At least one point always remains, so indexing points with a page in range is valid.
    points = pagePositions.empty() ? std::vector<float>{0.0f} : pagePositions;
    screens = static_cast<int>(points.size());
    stepSize = screens > 1 ? 1.0f / static_cast<float>(screens - 1) : 0.0f;
    // When pages are removed the current one moves to the new last: page 4 of 3 screens becomes 2.
    if (page >= screens) page = screens - 1;
    if (pageController) {
        pageController->init(screens);
        // Needed because init has just put the row back on dot 0.
        pageController->setCurrentPage(page);
    }
}

int ScrollRectSnap::FindNearest(float f, const std::vector<float>& array) {
    int nearest = 0;
    float best = INFINITY;
    for (size_t i = 0; i < array.size(); ++i) {
        float d = std::fabs(array[i] - f);
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void ScrollRectSnap::OnDrag(engine::PointerEventData&) { OnDrag(); }
void ScrollRectSnap::OnEndDrag(engine::PointerEventData&) { DragEnd(); }

void ScrollRectSnap::OnDrag() {
    // A new drag cancels both the easing and a snap still waiting, so neither pulls against the
    // finger.
    LerpH = false;
    LerpV = false;
    delay_.Stop();
}

void ScrollRectSnap::DragEnd() {
    delay_.Stop();
    delay_ = StartCoroutine(setLerpDelay());
}

engine::Task ScrollRectSnap::setLerpDelay() {
    co_await engine::WaitForSeconds(kLerpDelay);
    // Fetched after the wait, since the view may have gone in the meantime.
    engine::ScrollRect* view = scrollRect.get();
    if (!view) co_return;
    if (view->horizontal && snapInH) {
        page = FindNearest(view->horizontalNormalizedPosition(), points);
        targetH = points[static_cast<size_t>(page)];
    }
    if (view->vertical && snapInV) {
        // When both axes snap, this later assignment decides the page.
        page = FindNearest(view->verticalNormalizedPosition(), points);
        targetV = points[static_cast<size_t>(page)];
    }
    LerpH = true;
    LerpV = true;
    if (pageController) pageController->setCurrentPage(page);
}

// The index is not checked here; NextPage and PrevPage keep it within the points.
void ScrollRectSnap::EaseTo(int to) {
    page = to;
    targetH = points[static_cast<size_t>(page)];
    targetV = targetH;
    LerpH = true;
    LerpV = scrollRect && scrollRect->vertical;
    if (pageController) pageController->setCurrentPage(page);
}

void ScrollRectSnap::NextPage() {
    if (page >= screens - 1) return;
    EaseTo(page + 1);
}

void ScrollRectSnap::PrevPage() {
    if (page <= 0) return;
    EaseTo(page - 1);
}

void ScrollRectSnap::Update() {
    engine::ScrollRect* view = scrollRect.get();
    if (!view) return;
    // With elasticity 0.1 the factor is 8 per second, so a frame of 1/60 s covers about 13% of the
    // remaining way. The cap at 1 keeps a long frame from overshooting the target.
    const float t = std::fmin(1.0f, elasticity * 80.0f * engine::Time::deltaTime());
    auto ease = [t](float from, float to, bool& lerping) {
        float next = from + (to - from) * t;
        // Moving by a fraction of the rest only creeps towards the target, so a gap below 0.0001
        // is closed outright and the easing ends.
        if (std::fabs(next - to) < 1e-4f) {
            next = to;
            lerping = false;
        }
        return next;
    };
    if (LerpH) view->SetHorizontalNormalizedPosition(ease(view->horizontalNormalizedPosition(), targetH, LerpH));
    if (LerpV && !view->vertical) LerpV = false;  // nothing to move on that axis
    if (LerpV) view->SetVerticalNormalizedPosition(ease(view->verticalNormalizedPosition(), targetV, LerpV));
}
