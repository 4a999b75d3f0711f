// The page tables of the chapter pages and the snapping scroll, on their own.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UICanvas.h"
#include "engine/UIScrollRect.h"
#include "progression/LevelMapPaging.h"
#include "progression/ScrollRectSnap.h"
#include "support/EngineState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two steps are tested together: TableFor picks the table from the level key and the number of
// chapters, and PageFor finds the page of a position in it.
TEST(LevelMapPagingTable, MapsScrollPositionsToPagesByTheLevelsTable) {
    struct Case {
        int levelKey;
        int chapters;
        float position;
        int page;
    };
    // Many cases stand in pairs on either side of a limit. With key 1 and 6 chapters, 0.084 is
    // still page 0 and 0.085 is page 1, so the limit itself belongs to the higher page.
    const Case cases[] = {
        {1, 6, 0.0f, 0},  {1, 6, 0.084f, 0}, {1, 6, 0.085f, 1}, {1, 6, 0.24f, 1}, {1, 6, 0.25f, 2},
        {1, 6, 0.849f, 4}, {1, 6, 0.85f, 5}, {1, 6, 1.0f, 5},   {2, 7, 0.074f, 0}, {2, 7, 0.075f, 1},
        {2, 7, 0.5f, 3},  {2, 7, 0.889f, 5}, {2, 7, 0.9f, 6},   {2, 7, 1.0f, 6},
        // Other chapter counts: evenly spaced pages, each nearest its own position.
        {1, 1, 0.0f, 0},  {1, 1, 0.7f, 0},   {2, 9, 0.0f, 0},   {2, 9, 0.06f, 0}, {2, 9, 0.07f, 1},
        {2, 9, 0.99f, 8}, {2, 9, 1.0f, 8},   {3, 7, 0.9f, 6},   {1, 7, 0.9f, 5},
    };
    // The evenly spaced cases can be worked out: nine pages lie 1/8 = 0.125 apart, so the change
    // to page 1 is at 0.0625, between 0.06 and 0.07. Key 1 with 7 chapters has steps of 1/6, and
    // 0.9 is nearer to 0.833 (page 5) than to 1. Key 3 with 7 chapters gives page 6 for the same
    // 0.9, as key 2 does.
    for (const Case& c : cases) {
        auto table = LevelMapPaging::TableFor(c.levelKey, c.chapters);
        // One position for each chapter, also for counts without a table of their own; a shorter
        // table would leave the last chapters out of reach.
        EXPECT_EQ(static_cast<int>(table.positions.size()), c.chapters);
        EXPECT_EQ(LevelMapPaging::PageFor(c.position, table), c.page)
            << "key " << c.levelKey << ", " << c.chapters << " chapters, position " << c.position;
    }
    EXPECT_EQ(LevelMapPaging::TableFor(1, 6).positions, LevelMapPaging::levelOneNormPosition);
    EXPECT_EQ(LevelMapPaging::TableFor(2, 7).positions, LevelMapPaging::levelTwoNormPosition);
    // The fifth of nine pages is at 4/8, which a float holds exactly, so plain equality is enough.
    EXPECT_EQ(LevelMapPaging::TableFor(2, 9).positions[4], 0.5f);
}

// Needed by the tests that create engine objects; the table test above works on plain numbers and
// does without it.
class PagingTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ResetEngineState(); }
    void TearDown() override { testsupport::ResetEngineState(); }
};

// The arrows follow the page the position is on; the texts of every page are reachable.
TEST_F(PagingTest, HidesTheOuterArrowsAndShowsThePagesTexts) {
    engine::GameObject* root = engine::GameObject::Create("Paging");
    auto* paging = root->AddComponent<LevelMapPaging>();
    paging->leftArrow = engine::GameObject::Create("Left", root);
    paging->rightArrow = engine::GameObject::Create("Right", root);
    paging->pageTitleText = engine::GameObject::Create("Title", root)->AddComponent<engine::Label>();
    std::vector<std::string> titles = {"a", "b", "c", "d", "e", "f", "g"};
    // The function refers to the local list instead of copying it, so the list has to live as long
    // as the paging asks for titles.
    paging->titleTexts = [&] { return titles; };
    // Without a scroll view the paging still starts on page 0: no left arrow, a right arrow and
    // the first title.
    paging->Init(nullptr, 2, 7);
    EXPECT_FALSE(paging->leftArrow->activeSelf());
    EXPECT_TRUE(paging->rightArrow->activeSelf());
    EXPECT_EQ(paging->pageTitleText->text, "a");
}

// The other levels' table over a real scroll view of seven pages: 0.9 is the last page.
TEST_F(PagingTest, TheLastPageOfTheOtherLevelsHidesTheRightArrow) {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* view = engine::GameObject::Create("View", canvas);
    view->rect.sizeDelta = {100, 100};
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    engine::GameObject* content = engine::GameObject::Create("Content", view);
    // The content is anchored and pivoted at the left edge of the view, so position 0 shows its
    // left end, the first page.
    content->rect.anchorMin = {0, 0};
    content->rect.anchorMax = {0, 1};
    content->rect.pivot = {0, 0.5f};
    // Seven pages of 100 in a view 100 wide leave 600 to scroll.
    content->rect.sizeDelta = {700, 0};
    scroll->content = content;
    auto* paging = view->AddComponent<LevelMapPaging>();
    paging->leftArrow = engine::GameObject::Create("Left", view);
    paging->rightArrow = engine::GameObject::Create("Right", view);
    paging->Init(scroll, 2, 7);
    // Only the scroll view is moved. The page has to follow through the connection made by Init,
    // as it does when a player drags.
    scroll->SetHorizontalNormalizedPosition(0.9f);
    EXPECT_EQ(paging->currentPageNum, 6);
    EXPECT_TRUE(paging->leftArrow->activeSelf());
    EXPECT_FALSE(paging->rightArrow->activeSelf());
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_EQ(paging->currentPageNum, 3);
    EXPECT_TRUE(paging->rightArrow->activeSelf());
    // True means the left arrow: from page 3 to page 2. The view has to move along to that page's
    // place in the table, and is compared with a small tolerance because its position is a
    // computed float.
    paging->ArrowClicked(true);
    EXPECT_EQ(paging->currentPageNum, 2);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), LevelMapPaging::levelTwoNormPosition[2], 1e-4f);
    paging->JumpToPage(0);
    EXPECT_FALSE(paging->leftArrow->activeSelf());
    // The arrow is hidden on page 0, so it is called directly to show that the page number does
    // not become -1.
    paging->ArrowClicked(true);
    EXPECT_EQ(paging->currentPageNum, 0) << "no page before the first";
}

TEST_F(PagingTest, TheSnapOfOnePageHasOnePointAndTheCountIsSetAgainLater) {
    engine::GameObject* root = engine::GameObject::Create("Snap");
    auto* snap = root->AddComponent<ScrollRectSnap>();
    // Starts the component with the screen count it has by default.
    engine::Engine::Frame();
    EXPECT_EQ(snap->screens, 1);
    EXPECT_EQ(snap->points, std::vector<float>{0.0f});
    // Spacing the points by 1 / (screens - 1) would divide by zero for one screen, so the step has
    // to be 0 in this case.
    EXPECT_EQ(snap->stepSize, 0.0f);
    snap->NextPage();
    EXPECT_EQ(snap->page, 0);
    // A target that is not a number would pass into the scroll position and stay there, since
    // arithmetic on it never gives a number again.
    EXPECT_FALSE(std::isnan(snap->targetH));
    snap->SetScreens(5);
    // Five screens have four gaps: 1 / 4 = 0.25.
    EXPECT_EQ(snap->points, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    snap->NextPage();
    snap->NextPage();
    EXPECT_EQ(snap->page, 2);
    EXPECT_EQ(snap->targetH, 0.5f);
    // Page 2 does not exist among two screens, whose last index is 1.
    snap->SetScreens(2);
    EXPECT_EQ(snap->page, 1) << "kept inside the new count";
    // 0.5 is equally far from both points; a search that also replaced its find on equal distance
    // would give 1.
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.5f, {0.0f, 1.0f}), 0) << "the first on ties";
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.51f, {0.0f, 1.0f}), 1);
}

}  // namespace
