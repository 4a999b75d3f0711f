/*
 * Lines the chapter cards up in a row and slides the row until the chosen one is centred at offset
 * zero. InitPanels must run first, since paging works on the list it gathers from the parent's
 * children. MoveToPage then picks the index and target and restarts the timer, Update moves
 * position_ towards the target frame by frame, and Place turns it into card positions. OnDisable
 * empties the list, so InitPanels is needed again afterwards.
 */
#include "classroom/ChapterPanelPaging.h"

#include "classroom/ChapterPanel.h"
#include "engine/Time.h"
#include "model/GameDataCtx.h"

#include <algorithm>

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

std::vector<ChapterPanel*> ChapterPanelPaging::Cards() const {
    std::vector<ChapterPanel*> out;
    for (const auto& card : cards_)
        if (card) out.push_back(card.get());
    return out;
}

void ChapterPanelPaging::InitPanels(int index) {
    cards_.clear();
    if (engine::GameObject* parent = cardParent.get())
        for (int i = 0; i < parent->transform.childCount(); ++i)
            if (auto* card = parent->transform.GetChild(i)->gameObject()->GetComponent<ChapterPanel>()) cards_.emplace_back(card);
    // The first card is drawn on top.
    for (std::size_t j = 0; j < cards_.size(); ++j) cards_[j]->gameObject()->transform.SetAsFirstSibling();
    for (std::size_t j = 0; j < cards_.size(); ++j)
        cards_[j]->gameObject()->rect.anchoredPosition = {static_cast<float>(j) * kCardSpacing, 0};
    MoveToPage(index, false);
}

void ChapterPanelPaging::MoveToPage(int index, bool animate) {
    // The empty check also keeps the clamp below from getting an upper bound of -1.
    if (GameDataCtx::isShowMissionHand || cards_.empty()) return;
    index_ = std::clamp(index, 0, static_cast<int>(cards_.size()) - 1);
    // The row moves against the index: page 2 gives -800, so card 2 lands at -800 + 2 * 400 = 0.
    target_ = -static_cast<float>(index_) * kCardSpacing;
    lastPosition_ = position_;
    timer_ = 0;
    // A timer of 1 is already past the 0.3 limit in Update, so the next frame holds the row at the
    // target.
    if (!animate) {
        position_ = target_;
        timer_ = 1;
    }
    for (int j = 0; j < static_cast<int>(cards_.size()); ++j) cards_[static_cast<std::size_t>(j)]->ShowOverlay(j != index_, animate);
    // The focused card above its neighbours: left, right, then itself on top.
    auto toFront = [this](int j) {
        if (j >= 0 && j < static_cast<int>(cards_.size())) cards_[static_cast<std::size_t>(j)]->gameObject()->transform.SetAsLastSibling();
    };
    toFront(index_ - 1);
    toFront(index_ + 1);
    toFront(index_);
    engine::SetActive(leftArrow, index_ > 0);
    engine::SetActive(rightArrow, index_ < static_cast<int>(cards_.size()) - 1);
    Place();
    HideUnusedPanels();
}

// Stepping past either end is harmless to the index because MoveToPage clamps it.
void ChapterPanelPaging::Swipe(bool toLeft) { MoveToPage(index_ + (toLeft ? -1 : 1)); }

void ChapterPanelPaging::HideUnusedPanels() {
    for (int j = 0; j < static_cast<int>(cards_.size()); ++j)
        cards_[static_cast<std::size_t>(j)]->gameObject()->SetActive(std::abs(j - index_) <= 1);
}

void ChapterPanelPaging::Place() {
    for (std::size_t j = 0; j < cards_.size(); ++j)
        if (cards_[j]) cards_[j]->gameObject()->rect.anchoredPosition = {position_ + static_cast<float>(j) * kCardSpacing, 0};
}

void ChapterPanelPaging::Update() {
    const float dt = engine::Time::deltaTime();
    timer_ += dt * 0.5f;
    // The timer runs at half speed, so the slide lasts about 0.6 seconds before the row is set
    // exactly on the target.
    if (timer_ < 0.3f) position_ = Lerp(lastPosition_, target_, timer_ * 3.0f);
    else position_ = target_;
    Place();
    for (int j = 0; j < static_cast<int>(cards_.size()); ++j) {
        if (!cards_[static_cast<std::size_t>(j)]) continue;
        auto& scale = cards_[static_cast<std::size_t>(j)]->gameObject()->transform.localScale;
        const float goal = j == index_ ? kFocusedScale : kOtherScale;
        // Closes part of the remaining gap per frame, a tenth at dt = 0.02; the clamp in Lerp
        // prevents overshoot on long frames.
        const float s = Lerp(scale.x, goal, dt * 5.0f);
        scale = {s, s, 1};
    }
}

void ChapterPanelPaging::OnDisable() {
    cards_.clear();
    index_ = 0;
    position_ = lastPosition_ = target_ = 0;
}

void ChapterPanelPaging::RemapReferences(const engine::CloneMap& map) {
    map.Remap(cardParent);
    map.Remap(leftArrow);
    map.Remap(rightArrow);
}
