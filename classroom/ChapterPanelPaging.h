#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <vector>

class ChapterPanel;

// The pager of the chapter cards: cards 400 units apart, the focused one in front and larger,
// the arrows hidden at the ends. Moves ease for a short while after each change.
class ChapterPanelPaging : public Quorvane::LogableMonoBahaviour {
public:
    static constexpr float kCardSpacing = 400.0f;
    static constexpr float kFocusedScale = 0.9f;
    static constexpr float kOtherScale = 0.75f;

    engine::Ref<engine::GameObject> cardParent;  // holds the chapter cards
    engine::Ref<engine::GameObject> leftArrow;
    engine::Ref<engine::GameObject> rightArrow;

    void InitPanels(int index);
    void MoveToPage(int index, bool animate = true);
    void Swipe(bool toLeft);
    int Index() const { return index_; }
    float Position() const { return position_; }
    std::vector<ChapterPanel*> Cards() const;
    void HideUnusedPanels();

    void Update() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Place();
    std::vector<engine::Ref<ChapterPanel>> cards_;
    int index_ = 0;
    float position_ = 0;
    float lastPosition_ = 0;
    float target_ = 0;
    float timer_ = 1;
};
