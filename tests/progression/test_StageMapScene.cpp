// The chapter pages of "StageMap" against the reference server, for a level of one chapter
// and one of nine: pages, arrows, paging and snapping, locked chapters, the briefing, and the
// way into the game.

#include "SelectionFixture.h"

#include "engine/Screen.h"
#include "engine/UIGeometry.h"
#include "progression/LevelMapManager.h"
#include "progression/SelectionScreens.h"
#include "scenes/StageMapSceneBuilder.h"
#include "shell/LanguageManager.h"
#include "shell/ReadAloud.h"
#include "shell/WordKeys.h"
#include "support/SoundMeasure.h"

#include <cmath>

namespace selection_test {
namespace {

// Drives the chapter pages through taps and drags, with the chapters coming from a running server.
// Open chooses a level, loads the scene and waits until the expected number of chapters has
// arrived; the tests then read the pages, the paging and the snapping through map. Paging, scroll
// position and snap page describe the same place and have to agree after each kind of move. What a
// tap chooses is read from the account and GameDataCtx, which the game scene is started with.
class StageMapTest : public SelectionTest {
protected:
    // Set by Open and good for that scene only; after another load the manager has to be fetched
    // again.
    LevelMapManager* map = nullptr;

    // Chooses the level (as its entry does) and opens its chapter pages.
    void Open(int levelKey, int levelId, size_t chapters) {
        // Key and id do different work: key 1 leads to level index 0 and key 2 to index 1, while
        // the id decides which chapters arrive.
        account->SetChosenLevelKey(levelKey);
        account->SetChosenLevelId(levelId);
        ASSERT_TRUE(Load("StageMap"));
        map = LevelMapManager::instance;
        ASSERT_NE(map, nullptr);
        // The chapters come from the server some time after the load, so their number is waited
        // for.
        ASSERT_TRUE(PumpUntil([&] { return map->Chapters().size() == chapters; }));
    }
    // A page has a fixed set of buttons and leaves the spare ones inactive, so only the active
    // ones stand for questions.
    static std::vector<LevelStageObject*> Shown(EntireStageObject* page) {
        std::vector<LevelStageObject*> shown;
        for (LevelStageObject* b : page->StageButtons())
            if (b->gameObject()->activeSelf()) shown.push_back(b);
        return shown;
    }
    static std::string Word(const std::string& key) { return engine::Singleton<LanguageManager>::Instance()->GetWord(key); }
    // There is one snap for each level index, so this is the one of the scroll view in use. Call
    // it after Open.
    ScrollRectSnap* Snap() const { return map->snaps[static_cast<size_t>(map->levelIndex())].get(); }
};

TEST_F(StageMapTest, ALevelOfOneChapterHasOnePageWithNoArrowsAndSnapsWithoutNaN) {
    ASSERT_NO_FATAL_FAILURE(Open(1, kOneChapterLevel, 1));
    EXPECT_EQ(map->levelIndex(), 0);
    EXPECT_TRUE(StageMapSceneBuilder::Last().scrollViews[0]->activeSelf());
    EXPECT_FALSE(StageMapSceneBuilder::Last().scrollViews[1]->activeSelf());
    EntireStageObject* page = map->Chapters()[0];
    EXPECT_FALSE(page->leftArrow->activeSelf());
    EXPECT_FALSE(page->rightArrow->activeSelf());
    EXPECT_FALSE(map->paging->leftArrow->activeSelf());
    EXPECT_FALSE(map->paging->rightArrow->activeSelf());
    EXPECT_EQ(map->paging->pageTitleText->text, "Only chapter");
    // Nine questions, eight buttons: the page shows what it can hold, and only those count.
    std::vector<LevelStageObject*> shown = Shown(page);
    // Asserted, because the lines below index up to shown[7].
    ASSERT_EQ(shown.size(), static_cast<size_t>(StageMapSceneBuilder::kQuestionButtonsPerPage));
    EXPECT_EQ(shown[0]->stageId, 1001);
    EXPECT_EQ(shown[7]->stageNumberText->text, "8");
    // Each entry ends with a comma, the last one too, and the ninth question is left out because
    // it has no button.
    EXPECT_EQ(GameDataCtx::stageIds, "1001,1002,1003,1004,1005,1006,1007,1008,");
    EXPECT_EQ(GameDataCtx::stageNums, "1,2,3,4,5,6,7,8,");
    for (LevelStageObject* b : shown) EXPECT_FALSE(b->lockImage->activeSelf());

    ScrollRectSnap* snap = Snap();
    EXPECT_EQ(snap->screens, 1);
    // Nine pages stand at eighths, page number divided by pages minus one. With a single page that
    // divisor would be zero, so its one point is plainly 0.
    EXPECT_EQ(snap->points, std::vector<float>{0.0f});
    EXPECT_EQ(snap->pageController->pageControlObjs.size(), 1u);
    // A drag on a page with no neighbour still has to go through the snapping, where a bad
    // division would show up.
    engine::Input::Press(StageMapSceneBuilder::Last().scrollViews[0]);
    engine::Input::Drag(StageMapSceneBuilder::Last().scrollViews[0], {-300, 0});
    engine::Input::Release(StageMapSceneBuilder::Last().scrollViews[0]);
    engine::Engine::RunFor(1.0f);
    const float p = map->activeScrollView()->horizontalNormalizedPosition();
    // Asked for directly, because the position has no expected value here and NaN would spread
    // into every later move.
    EXPECT_FALSE(std::isnan(p));
    EXPECT_FALSE(std::isnan(snap->targetH));
    EXPECT_EQ(snap->page, 0);
    // With one page, a step either way stays at page 0.
    snap->NextPage();
    snap->PrevPage();
    EXPECT_EQ(snap->page, 0);
}

TEST_F(StageMapTest, ALevelOfNineChaptersPagesThroughAllOfThemAndKeepsTheLockedOnesShut) {
    ASSERT_NO_FATAL_FAILURE(Open(2, kNineChapterLevel, kChapters));
    EXPECT_EQ(map->levelIndex(), 1);
    std::vector<EntireStageObject*> pages = map->Chapters();
    // The end pages lack the arrow that would lead outside; a middle page such as index 4 has
    // both.
    EXPECT_FALSE(pages.front()->leftArrow->activeSelf());
    EXPECT_TRUE(pages.front()->rightArrow->activeSelf());
    EXPECT_TRUE(pages[4]->leftArrow->activeSelf());
    EXPECT_TRUE(pages[4]->rightArrow->activeSelf());
    EXPECT_TRUE(pages.back()->leftArrow->activeSelf());
    EXPECT_FALSE(pages.back()->rightArrow->activeSelf());
    ASSERT_EQ(map->GetStageNumTexts().size(), 9u);
    EXPECT_EQ(map->GetStageNameTexts()[8], "Chapter 9");
    EXPECT_EQ(Snap()->screens, 9);
    EXPECT_EQ(Snap()->pageController->pageControlObjs.size(), 9u);

    // The server opens the first chapter only.
    EXPECT_EQ(pages[0]->unlockedStatus, LevelStageObject::kUnlocked);
    // Starts at 1, since chapter 0 is the open one.
    for (size_t c = 1; c < pages.size(); ++c) {
        EXPECT_EQ(pages[c]->unlockedStatus, LevelStageObject::kLocked) << c;
        for (LevelStageObject* b : Shown(pages[c])) {
            EXPECT_EQ(b->stageStatus, LevelStageObject::kLocked);
            EXPECT_TRUE(b->lockImage->activeSelf());
            // Index 2 of the status sprites is the locked picture.
            EXPECT_EQ(b->stageImage->sprite, b->stageStatusSprites[2]);
        }
    }
    // A locked chapter's route uses the second progress image.
    EXPECT_EQ(pages[3]->routeProgress->sprite, pages[3]->routeProgressImages[1]);

    // Paging to the last chapter and back, past the seven pages of the largest table.
    map->paging->JumpToPage(8);
    // Pages count from 0, so 8 is the ninth chapter and stands at 8/8 = 1.
    EXPECT_EQ(map->paging->currentPageNum, 8);
    EXPECT_NEAR(map->activeScrollView()->horizontalNormalizedPosition(), 1.0f, 1e-4f);
    EXPECT_EQ(map->paging->pageTitleText->text, "Chapter 9");
    EXPECT_FALSE(map->paging->rightArrow->activeSelf());
    // The page's own arrow has to move the shared paging as well: page 7, title and scroll
    // position together.
    Tap(pages[8]->leftArrow.get());
    EXPECT_EQ(map->paging->currentPageNum, 7);
    EXPECT_EQ(map->paging->pageTitleText->text, "Chapter 8");
    EXPECT_NEAR(map->activeScrollView()->horizontalNormalizedPosition(), 7.0f / 8.0f, 1e-4f);

    // A drag that stops between pages eases to the nearer one.
    map->activeScrollView()->SetHorizontalNormalizedPosition(0.3f);
    // 0.3 of eight steps is 2.4, and the ten-unit drag is too short to reach 2.5, so release eases
    // to page 2 at 2/8 = 0.25.
    engine::Input::Press(StageMapSceneBuilder::Last().scrollViews[1]);
    engine::Input::Drag(StageMapSceneBuilder::Last().scrollViews[1], {-10, 0});
    engine::Input::Release(StageMapSceneBuilder::Last().scrollViews[1]);
    engine::Engine::RunFor(2.0f);
    EXPECT_EQ(Snap()->page, 2);
    EXPECT_NEAR(map->activeScrollView()->horizontalNormalizedPosition(), 0.25f, 1e-3f);
    // The paging follows the snap, so title and arrows do not stay at the chapter shown before the
    // drag.
    EXPECT_EQ(map->paging->currentPageNum, 2);

    // A locked question opens the locked dialog and chooses nothing.
    const int before = account->ChosenStageId();
    Tap(Shown(pages[4])[0]->gameObject());
    EXPECT_TRUE(StageMapSceneBuilder::Last().lockedDialog->activeSelf());
    EXPECT_EQ(map->lockedDialogText->text, Word(WordKeys::LockedDialogText));
    EXPECT_EQ(account->ChosenStageId(), before);
    EXPECT_FALSE(StageMapSceneBuilder::Last().descriptionPanel->activeSelf());
    Tap(StageMapSceneBuilder::Last().lockedDialogCloseButton);
    EXPECT_FALSE(StageMapSceneBuilder::Last().lockedDialog->activeSelf());
}

// The pages are remembered as pointers before the change and compared after it, which tells
// renaming from rebuilding.
TEST_F(StageMapTest, ALanguageChangeRenewsTheChapterNamesOnTheSamePages) {
    ASSERT_NO_FATAL_FAILURE(Open(2, kNineChapterLevel, kChapters));
    std::vector<EntireStageObject*> pages = map->Chapters();
    engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::SimplifiedChinese);
    // The new names are not there at once after SetLang, so the first one is waited for.
    ASSERT_TRUE(PumpUntil([&] { return map->GetStageNameTexts()[0] == "sc Chapter 1"; }));
    EXPECT_EQ(map->paging->pageTitleText->text, "sc Chapter 1");
    EXPECT_EQ(map->Chapters(), pages) << "renamed, not made again";
    // The flag is down again once the names have been renewed.
    EXPECT_FALSE(map->updateStageLanguage);
    EXPECT_EQ(map->lockedDialogText->text, Word(WordKeys::LockedDialogText));
}

// The arrows to the chapters beside sit at the title's two ends, on its row, never in the
// column of the settings gear or the player's picture above them.
TEST_F(StageMapTest, TheChapterArrowsFlankTheTitleClearOfTheTopBar) {
    ASSERT_NO_FATAL_FAILURE(Open(2, kNineChapterLevel, kChapters));
    // Covers a wide shape in two sizes and the narrower 4:3 of 800 by 600, where there is least
    // room beside the title.
    for (auto [w, h] : {std::pair{1280, 720}, {800, 600}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::SetSize(w, h);
        // A frame has to pass before the rectangles are read, so that the layout follows the new
        // size.
        engine::Engine::Frame();
        // An assertion that returns cannot be used in a lambda with a result, so a missing object
        // is reported and an empty rectangle handed back.
        auto box = [](const std::string& name) {
            engine::GameObject* g = engine::GameObject::Find(name);
            EXPECT_NE(g, nullptr) << name;
            return g ? engine::UI::ScreenRect(g).value_or(engine::Rect{}) : engine::Rect{};
        };
        const engine::Rect title = box("PageTitleText"), gear = box("SettingsButton"), picture = box("ProfilePicture");
        const engine::Rect left = *engine::UI::ScreenRect(map->paging->leftArrow.get());
        const engine::Rect right = *engine::UI::ScreenRect(map->paging->rightArrow.get());
        // Half a unit of slack allows for rounding when the layout is scaled.
        EXPECT_LE(left.xMax(), title.xMin() + 0.5f);
        EXPECT_GE(right.xMin(), title.xMax() - 0.5f);
        EXPECT_NEAR(left.center().y, title.center().y, 1.0f);
        EXPECT_NEAR(right.center().y, title.center().y, 1.0f);
        // Both arrows have to lie within the screen's width and beside the gear and the picture:
        // wholly left or wholly right of each, whatever the height.
        for (const engine::Rect& arrow : {left, right}) {
            EXPECT_GE(arrow.xMin(), 0.0f);
            EXPECT_LE(arrow.xMax(), static_cast<float>(w));
            for (const engine::Rect& above : {gear, picture})
                EXPECT_TRUE(arrow.xMax() <= above.xMin() || arrow.xMin() >= above.xMax())
                    << "an arrow at x " << arrow.xMin() << ".." << arrow.xMax() << " under " << above.xMin() << ".."
                    << above.xMax();
        }
    }
    // The screen size is shared state, so it is put back for the tests that follow.
    engine::Screen::Reset();
}

TEST_F(StageMapTest, AQuestionOpensItsBriefingTypedOutAndStartsTheGame) {
    ASSERT_NO_FATAL_FAILURE(Open(1, kOneChapterLevel, 1));
    const StageMapScene& scene = StageMapSceneBuilder::Last();
    std::vector<LevelStageObject*> shown = Shown(map->Chapters()[0]);

    // A text without a picture: the small panel.
    Tap(shown[1]->gameObject());
    // Which panel opens depends on the briefing's content: text alone takes the small one, while a
    // briefing with no entries takes the large one.
    EXPECT_TRUE(scene.descriptionPanelSmall->activeSelf());
    EXPECT_FALSE(scene.descriptionPanel->activeSelf());
    EXPECT_EQ(map->stageDescriptionPanelSmall->pictureText->text, "Only a text");
    // Close button 1 belongs to the small panel and 0 to the large one.
    Tap(scene.closeButtons[1]);
    EXPECT_FALSE(scene.descriptionPanelSmall->activeSelf());
    EXPECT_EQ(Trackers().back(), "tap_mission_close");

    // No briefing entries: the large panel with the default picture (unpacked at start-up).
    fs::create_directories(dir / "persistent" / "images");
    // The PNG signature alone is enough, because the check compares the sprite's path and not its
    // picture.
    std::ofstream(dir / "persistent" / "images" / "General_1.png") << "\x89PNG\r\n\x1a\n";
    Tap(shown[2]->gameObject());
    EXPECT_TRUE(scene.descriptionPanel->activeSelf());
    EXPECT_TRUE(Logged("no image and text "));
    EXPECT_EQ(map->stageDescriptionPanel->picture->sprite, (dir / "persistent" / "images" / "General_1.png").string());
    // With no text to show, the box is hidden instead of standing empty over the picture.
    EXPECT_FALSE(map->stageDescriptionPanel->pictureTextBox->activeSelf());
    Tap(scene.closeButtons[0]);

    // The first question: the objective of five letters typed one by one after 0.2 s.
    Tap(shown[0]->gameObject());
    // The tap on the question already makes the whole choice of question, number, chapter and
    // room; the start button comes later.
    EXPECT_EQ(account->ChosenStageId(), 1001);
    EXPECT_EQ(account->ChosenStageNum(), 1);
    EXPECT_EQ(account->ChosenChapterId(), 101);
    EXPECT_EQ(account->RoomId(), "null");
    EXPECT_TRUE(GameDataCtx::isSinglePlayer);
    EXPECT_FALSE(GameDataCtx::chosenChecksum.empty());
    EXPECT_EQ(Trackers().back(), "tap_mission");
    StageDescriptionPanel* panel = map->stageDescriptionPanel.get();
    EXPECT_EQ(panel->numberText->text, Word(WordKeys::Mission) + " 1");
    EXPECT_EQ(panel->pictureText->text, "First steps");
    EXPECT_EQ(panel->localizedLabels[0]->text, "- " + Word(WordKeys::Objective) + " -");
    // Stops just short of the 0.2 s delay, when no letter may be there yet.
    engine::Engine::RunFor(0.19f);
    EXPECT_EQ(panel->objectiveText->text, "");
    // Now at 0.27 s, 0.07 s into the typing. At 0.03 s a letter that is two or three letters, so
    // neither none nor all five.
    engine::Engine::RunFor(0.02f + 0.03f * 2);
    EXPECT_LT(panel->objectiveText->text.size(), 5u);
    EXPECT_FALSE(panel->objectiveText->text.empty());
    // Now at 0.38 s; five letters need at most 0.2 + 5 * 0.03 = 0.35 s, so the word is complete.
    engine::Engine::RunFor(0.03f * 3 + 0.02f);
    EXPECT_EQ(panel->objectiveText->text, "Hello");
    EXPECT_TRUE(shown[0]->rocketShip->activeSelf()) << "the question opened last is marked";
    EXPECT_TRUE(map->Chapters()[0]->startButton->activeSelf());

    map->activeScrollView()->SetHorizontalNormalizedPosition(0.0f);
    Tap(scene.startButtons[0]);
    EXPECT_EQ(Trackers().back(), "tap_mission_start");
    // Starting a mission also ends the introduction of the chapter pages, whose last state is 2.
    EXPECT_EQ(SelectionScreens::TutorialState(), 2);
    EXPECT_FALSE(GameDataCtx::isDeveloperMode);
    // The scene changes some time after the tap, so it is waited for.
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "GameScene"; }, 3));
}

// The silent case runs first, so the single clip counted later can only come from the second
// briefing.
TEST_F(StageMapTest, WithReadAloudOnTheBriefingIsReadOutUntilItCloses) {
    ASSERT_NO_FATAL_FAILURE(Open(1, kOneChapterLevel, 1));
    const StageMapScene& scene = StageMapSceneBuilder::Last();
    std::vector<LevelStageObject*> shown = Shown(map->Chapters()[0]);
    auto* reader = engine::Singleton<ReadAloud>::Instance();
    Tap(shown[1]->gameObject());
    EXPECT_TRUE(reader->voice->playedClips().empty()) << "silent while read-aloud is off";
    Tap(scene.closeButtons[1]);

    ReadAloud::SetOn(true);
    Tap(shown[0]->gameObject());
    ASSERT_EQ(reader->voice->playedClips().size(), 1u);
    EXPECT_TRUE(reader->voice->isPlaying());
    // Measures the sound file itself, since a voice can report that it is playing while the clip
    // is empty or silent.
    const testsupport::Loudness heard = testsupport::Measure(reader->lastFile());
    EXPECT_GT(heard.seconds, 0.5f) << "the objective and the briefing's text";
    EXPECT_GT(heard.rms, 0.02f) << "speech, not silence";
    Tap(scene.closeButtons[0]);
    EXPECT_FALSE(reader->voice->isPlaying()) << "closing the briefing ends its reading";
}

// The second half stops the server before loading, so the pages fail on their first request, and
// then checks that trying again recovers in the same scene.
TEST_F(StageMapTest, BackGoesToTheLevelListAndTheServerDownShowsTheErrorMessage) {
    ASSERT_NO_FATAL_FAILURE(Open(2, kNineChapterLevel, kChapters));
    Tap(StageMapSceneBuilder::Last().backButton);
    EXPECT_EQ(Trackers().back(), "tap_back_to_level");
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "LevelMap"; }, 3));

    // Remembered before stopping, so the server can come back on the port the game already uses.
    const int port = server->port();
    server->Stop();
    ASSERT_TRUE(Load("StageMap"));
    // The long limit leaves room for the requests to give up before the message appears.
    ASSERT_TRUE(PumpUntil([] { return StageMapSceneBuilder::Last().errorMessage->activeSelf(); }, 40));
    ASSERT_NO_FATAL_FAILURE(StartServer(port));
    Tap(StageMapSceneBuilder::Last().tryAgainButton);
    // Goes through the instance, because map still belongs to the scene Open loaded.
    ASSERT_TRUE(PumpUntil([] { return LevelMapManager::instance->Chapters().size() == kChapters; }));
}

}  // namespace
}  // namespace selection_test
