/*
 * Keeps the page number, arrows and texts in step with a horizontal scroll view. The scroll
 * position is the source of truth: dragging fires the listener set in Init, while arrows and jumps
 * move the scroll view first, and both paths end in UpdatePaging, which derives the page again.
 * Init has to run before pages can be changed, because it supplies the position table.
 */
#include "progression/LevelMapPaging.h"

#include "engine/Debug.h"

#include <algorithm>

LevelMapPaging::PageTable LevelMapPaging::TableFor(int levelKey, int chapterCount) {
    const auto& ownPositions = levelKey == 1 ? levelOneNormPosition : levelTwoNormPosition;
    const auto& ownBounds = levelKey == 1 ? levelOneBounds : levelTwoBounds;
    if (chapterCount == static_cast<int>(ownPositions.size())) return {ownPositions, ownBounds};
    // Bounds lie halfway between neighbouring positions. Three chapters give positions 0, 0.5 and
    // 1 with bounds 0.25, 0.75 and 2, so a scroll position of 0.3 is page 1. A count of 0 is
    // treated as one page, which also avoids dividing by zero.
    PageTable even;
    const int n = std::max(1, chapterCount);
    for (int i = 0; i < n; ++i) even.positions.push_back(n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f);
    for (int i = 0; i + 1 < n; ++i) even.bounds.push_back((even.positions[i] + even.positions[i + 1]) / 2);
    even.bounds.push_back(2.0f);
    return even;
}

// Returns the first page whose bound lies above the position. The last page's bound is not
// consulted, so overscrolling past 1 stays on the last page, and an empty table gives 0.
int LevelMapPaging::PageFor(float position, const PageTable& table) {
    const int last = static_cast<int>(table.positions.size()) - 1;
    for (int i = 0; i < last && i < static_cast<int>(table.bounds.size()); ++i)
        if (position < table.bounds[static_cast<size_t>(i)]) return i;
    return std::max(0, last);
}

void LevelMapPaging::RemapReferences(const engine::CloneMap& map) {
    map.Remap(currentScrollRect);
    map.Remap(leftArrow);
    map.Remap(rightArrow);
    map.Remap(pageNumberText);
    map.Remap(pageTitleText);
}

void LevelMapPaging::OnDestroy() {
    if (listening_ && listener_) listening_->onValueChanged.RemoveListener(listener_);
}

void LevelMapPaging::Init(engine::ScrollRect* scrollRect, int levelKey, int chapterCount) {
    // Init can be called again for another level; without this removal the previous scroll view
    // would go on calling UpdatePaging.
    if (listening_ && listener_) listening_->onValueChanged.RemoveListener(listener_);
    currentScrollRect = scrollRect;
    PageTable table = TableFor(levelKey, chapterCount);
    normPosition = table.positions;
    pageBounds = table.bounds;
    if (currentPageNum >= pageCount()) currentPageNum = pageCount() - 1;
    listening_ = scrollRect;
    listener_ = 0;
    if (scrollRect) {
        engine::Ref<LevelMapPaging> self(this);
        listener_ = scrollRect->onValueChanged.AddListener([self](engine::Vector2) {
            if (self) self->UpdatePaging();
        });
    }
    UpdatePaging();
}

void LevelMapPaging::UpdatePaging() {
    // Both arrows are shown first and then hidden at the ends, so a single page hides both.
    engine::SetActive(leftArrow, true);
    engine::SetActive(rightArrow, true);
    const float p = currentScrollRect ? currentScrollRect->horizontalNormalizedPosition() : 0.0f;
    currentPageNum = PageFor(p, {normPosition, pageBounds});
    if (currentPageNum == 0) engine::SetActive(leftArrow, false);
    if (currentPageNum >= pageCount() - 1) engine::SetActive(rightArrow, false);
    UpdateTexts();
}

void LevelMapPaging::UpdateTexts() {
    const size_t page = static_cast<size_t>(std::max(0, currentPageNum));
    if (numberTexts && pageNumberText) {
        auto texts = numberTexts();
        pageNumberText->text = page < texts.size() ? texts[page] : "";
    }
    if (titleTexts && pageTitleText) {
        auto texts = titleTexts();
        pageTitleText->text = page < texts.size() ? texts[page] : "";
    }
}

void LevelMapPaging::SetPage(int page) {
    if (normPosition.empty()) return;
    // Clamping makes an arrow step beyond either end stay on the end page.
    currentPageNum = std::clamp(page, 0, pageCount() - 1);
    if (currentScrollRect)
        currentScrollRect->SetHorizontalNormalizedPosition(normPosition[static_cast<size_t>(currentPageNum)]);
    UpdatePaging();
}

void LevelMapPaging::ArrowClicked(bool isLeft) { SetPage(currentPageNum + (isLeft ? -1 : 1)); }

void LevelMapPaging::JumpToPage(int pageNum) {
    engine::Debug::Log("page num::" + std::to_string(pageNum));
    SetPage(pageNum);
}
