#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UIScrollRect.h"

#include <functional>
#include <string>
#include <vector>

// Which chapter page the scroll position shows: the arrows, the page's number and title, and
// the scroll position of each page.
//
// A level's pages follow a table of positions (normPosition) and of the upper bounds of each
// page's share of the scroll (pageBounds). The first level of six chapters and the other levels
// of seven have tables of their own; any other number of chapters has pages evenly spaced,
// each taking the positions nearer to it than to its neighbours, so a level of one chapter or
// of more than seven is paged as well.
class LevelMapPaging : public engine::Component {
public:
    struct PageTable {
        std::vector<float> positions;  // scroll position of each page
        std::vector<float> bounds;     // page i for a position below bounds[i] (the last: any)
    };
    static inline const std::vector<float> levelOneNormPosition = {0, 0.21f, 0.405f, 0.625f, 0.81f, 1.0f};
    static inline const std::vector<float> levelOneBounds = {0.085f, 0.25f, 0.45f, 0.65f, 0.85f, 2.0f};
    static inline const std::vector<float> levelTwoNormPosition = {0, 0.176f, 0.34f, 0.507f, 0.668f, 0.832f, 1.0f};
    static inline const std::vector<float> levelTwoBounds = {0.075f, 0.23f, 0.39f, 0.56f, 0.73f, 0.89f, 2.0f};
    // The table of a level by its key (1: the first level) and its number of chapters.
    static PageTable TableFor(int levelKey, int chapterCount);
    // The page of a scroll position.
    static int PageFor(float position, const PageTable& table);

    engine::Ref<engine::ScrollRect> currentScrollRect;
    std::vector<float> normPosition;
    std::vector<float> pageBounds;
    int currentPageNum = 0;
    engine::Ref<engine::GameObject> leftArrow;
    engine::Ref<engine::GameObject> rightArrow;
    engine::Ref<engine::Label> pageNumberText;
    engine::Ref<engine::Label> pageTitleText;
    // The pages' number and title texts (the map manager's).
    std::function<std::vector<std::string>()> numberTexts;
    std::function<std::vector<std::string>()> titleTexts;

    // Takes the scroll view and the table of the level; follows the scroll position.
    void Init(engine::ScrollRect* scrollRect, int levelKey, int chapterCount);
    void UpdatePaging();
    void ArrowClicked(bool isLeft);
    void JumpToPage(int pageNum);
    void UpdateTexts();
    int pageCount() const { return static_cast<int>(normPosition.size()); }

    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void SetPage(int page);
    engine::Ref<engine::ScrollRect> listening_;
    int listener_ = 0;
};
