/*
 * Drives the result panel through its difficulty slider, its language change, its timed opening
 * and its search for the next question. Each test builds the scene first and then acts on the
 * slider or on the panel's own methods. For the next question the order matters: game mode,
 * question lists and chosen stage are set before BuildScene, because the panel decides about its
 * next button while it is prepared. A later change of the chosen stage takes effect here through
 * another call of InitResultPanel.
 */
#include "ResultFixture.h"

#include "engine/Animator.h"
#include "engine/Time.h"
#include "engine/UISelectable.h"

namespace result_test {
namespace {

class ResultPanelTest : public ResultTest {};

TEST_F(ResultPanelTest, SliderPositionsGiveTheirDifficulty) {
    BuildScene(3);
    // The positions stand close to the limits: 0.17 is still no choice and 0.18 is Easy, 0.49 is
    // Easy and 0.5 is Just right, 0.833 is Just right and 0.834 is Hard. Going back to 0 at the
    // end shows that a choice can be taken back.
    struct Case {
        float position;
        int value;
        const char* text;
    } cases[] = {{0.17f, 0, "?"},          {0.18f, 1, "Easy"}, {0.49f, 1, "Easy"}, {0.5f, 2, "Just right"},
                 {0.833f, 2, "Just right"}, {0.834f, 3, "Hard"}, {1.0f, 3, "Hard"}, {0.0f, 0, "?"}};
    auto* colour = panel->difficultyColorAnimator.get();
    for (const Case& c : cases) {
        // One move has to reach three places: the saved value, the Fill number of the colour
        // animator and the text. They are checked together so that none falls behind.
        scene.difficultySlider->SetValue(c.position);  // as a drag would
        EXPECT_EQ(panel->savedDifficultyValue, c.value) << c.position;
        EXPECT_EQ(colour->GetInteger("Fill"), c.value) << c.position;
        EXPECT_EQ(panel->slideText->text, c.text) << c.position;
    }
}

TEST_F(ResultPanelTest, SetDifficultyPlacesTheHandleAndCountsAsAChange) {
    BuildScene(3);
    // Each place lies inside the range that gives the same value back: 0.2 is read as 1, 0.6 as 2
    // and 0.85 as 3. A value above 3, here 7, is placed like 3.
    struct Case {
        int value;
        float position;
        int saved;
    } cases[] = {{1, 0.2f, 1}, {2, 0.6f, 2}, {3, 0.85f, 3}, {7, 0.85f, 3}, {0, 0.0f, 0}};
    for (const Case& c : cases) {
        panel->SetDifficulty(c.value);
        EXPECT_FLOAT_EQ(scene.difficultySlider->value(), c.position) << c.value;
        EXPECT_EQ(panel->savedDifficultyValue, c.saved) << c.value;
    }
    // Putting the handle where it already is still resets the saved value.
    panel->savedDifficultyValue = 2;
    panel->SetDifficulty(0);
    EXPECT_EQ(panel->savedDifficultyValue, 0);
    EXPECT_EQ(panel->slideText->text, "?");
}

TEST_F(ResultPanelTest, DifficultyWordIsUnknownUnlessTheGameWasCompleted) {
    BuildScene(3);
    // The index is the difficulty value. These words are separate from the panel's texts: value 2
    // is "normal" here and "Just right" on the panel.
    const char* words[] = {"unknown", "easy", "normal", "hard"};
    for (int value = 0; value <= 3; ++value) {
        panel->SetDifficulty(value);
        EXPECT_EQ(panel->GetSelectedDifficultyString(true), words[value]);
        // A game that was not completed gives "unknown" whatever the slider says.
        EXPECT_EQ(panel->GetSelectedDifficultyString(false), "unknown");
    }
}

TEST_F(ResultPanelTest, PreparedPanelHidesEverythingAndLabelsFollowTheLanguage) {
    BuildScene(3);
    EXPECT_FALSE(scene.resultPanelParent->activeSelf());
    EXPECT_FALSE(panel->starParent->activeSelf());
    EXPECT_FALSE(panel->crystalsAndSteps->activeSelf());
    EXPECT_FALSE(panel->difficultyGroup->activeSelf());
    for (auto& star : panel->stars) EXPECT_FALSE(star->activeSelf());
    EXPECT_EQ(panel->slideText->text, "?");

    // The English texts are kept to compare them with the Spanish ones further down.
    std::vector<std::string> english;
    for (auto& label : panel->localizedLabels) english.push_back(label->text);
    EXPECT_EQ(english, (std::vector<std::string>{"Result", "Mission complete!", "Crystals", "Blocks used",
                                                 "Was it easy or hard?"}));
    EXPECT_EQ(panel->difficultyTextNormal, "Just right");

    auto* language = engine::Singleton<LanguageManager>::Instance();
    language->SetLang(LangType::Spanish);
    // Labels and LabelKeys belong together by index, so a label added to one must be added at the
    // same place in the other.
    for (size_t i = 0; i < panel->localizedLabels.size(); ++i) {
        EXPECT_EQ(panel->localizedLabels[i]->text, language->GetWord(ResultPanel::LabelKeys[i]));
        // The check before it would also pass if the word had stayed the same; this one shows that
        // the text really changed.
        EXPECT_NE(panel->localizedLabels[i]->text, english[i]) << ResultPanel::LabelKeys[i];
        EXPECT_EQ(panel->localizedLabels[i]->font, language->GetFont());
    }
    EXPECT_EQ(panel->difficultyTextHard, language->GetWord("HARD"));
    // 0.9 is in the range of Hard, so the text comes from the words renewed by the language
    // change.
    scene.difficultySlider->SetValue(0.9f);
    EXPECT_EQ(panel->slideText->text, language->GetWord("HARD"));
    EXPECT_EQ(panel->slideText->font, language->GetFont());

    // Once the panel is gone, a language change leaves it alone.
    GameObject::Destroy(scene.resultCanvas);
    // The frame lets the destruction finish before the language changes again. Nothing is expected
    // afterwards: the test passes if the change does not touch the destroyed labels.
    engine::Engine::Frame();
    language->SetLang(LangType::English);
}

TEST_F(ResultPanelTest, OpeningRevealsItsPartsOneAfterTheOther) {
    BuildScene(3);
    panel->OpenResultPanel();
    EXPECT_TRUE(scene.resultPanelParent->activeSelf());
    EXPECT_EQ(panel->panelAnimator->currentState(), "ResultPanel_On");
    // Read right after the opening, as the zero point for all the times below.
    float opened = engine::Time::time();
    // Each part appears at its time after the opening, in this order, and stays.
    struct Part {
        GameObject* object;
        float at;
    } parts[] = {{panel->starParent.get(), 0.45f},
                 {panel->crystalsAndSteps.get(), 1.45f},
                 {panel->difficultyGroup.get(), 1.95f},
                 {panel->pointerLight.get(), 2.2f}};
    for (const Part& part : parts) {
        // Waiting for the parts in turn also checks their order. If the second came together with
        // the first, it would be found at about 0.45 instead of 1.45 and fail the time check.
        ASSERT_TRUE(RunUntil([&] { return part.object->activeSelf(); }, 3.0f)) << part.object->name;
        EXPECT_NEAR(engine::Time::time() - opened, part.at, 0.025f) << part.object->name;
    }
    for (const Part& part : parts) EXPECT_TRUE(part.object->activeSelf()) << part.object->name;
}

// ---- next question, edition ZUDA ----

struct ZudaCase {
    const char* ids;
    const char* nums;
    int chosen;
    bool last;
    int nextId;
    int nextNum;
};

class ZudaNextQuestionTest : public ResultPanelTest, public ::testing::WithParamInterface<ZudaCase> {};

TEST_P(ZudaNextQuestionTest, FindsTheQuestionAfterTheChosenOne) {
    const ZudaCase& c = GetParam();
    // Everything the search reads is set before the scene is built, since the answer is expected
    // right after BuildScene.
    GameConfig::SetGameMode(GameConfigEnum::GameMode::ZUDA);
    GameDataCtx::stageIds = c.ids;
    GameDataCtx::stageNums = c.nums;
    account->SetChosenStageId(c.chosen);
    BuildScene(0);
    EXPECT_EQ(panel->isLastQuestion_ZUDA, c.last);
    EXPECT_EQ(scene.nextButton->activeSelf(), !c.last);
    if (!c.last) {
        EXPECT_EQ(panel->nextQuestionId_ZUDA, c.nextId);
        EXPECT_EQ(panel->nextQuestionNum_ZUDA, c.nextNum);
    }
}

// For 101 in "101,102,103" the entry after it is 102, whose number 2 stands at the same place in
// the other list. An id that is not in the list leads to the first entry, while an empty or
// unreadable entry counts as the end and hides the button.
INSTANTIATE_TEST_SUITE_P(
    Lists, ZudaNextQuestionTest,
    ::testing::Values(ZudaCase{"101,102,103", "1,2,3", 101, false, 102, 2},
                      ZudaCase{"101,102,103", "1,2,3", 102, false, 103, 3},
                      ZudaCase{"101,102,103", "1,2,3", 103, true, 0, 0},     // the last of its list
                      ZudaCase{"101,102,103", "1,2,3", 555, false, 101, 1},  // missing: the first entry
                      ZudaCase{"101,,103", "1,,3", 101, true, 0, 0},         // an empty id ends the list
                      ZudaCase{"", "", 101, true, 0, 0},
                      ZudaCase{"101,abc", "1,2", 101, true, 0, 0}));  // unreadable: nothing to go to

TEST_F(ResultPanelTest, LearningCentreHidesTheNextButtonOnTheLastQuestionOfTheStage) {
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    account->SetChosenLevelId(2);
    account->SetChosenChapterId(5);
    // Stands in for the catalogue and answers for level 2 and stage 5 only, so the stage detail
    // checked at the end is there only if the panel asked with the account's level and chapter
    // ids.
    LCStageCatalogue::getStageDetails = [](int level, int stage) -> std::optional<LCStageInfo> {
        if (level != 2 || stage != 5) return std::nullopt;
        return LCStageInfo{5, {{300, "1", false}, {301, "2", false}}};
    };
    account->SetChosenStageId(300);
    BuildScene(0);
    EXPECT_TRUE(scene.nextButton->activeSelf());
    // 301 is the second and last question of the stage. The panel is prepared again because the
    // change of the account alone is not expected to move the button.
    account->SetChosenStageId(301);
    panel->InitResultPanel();
    EXPECT_FALSE(scene.nextButton->activeSelf());
    ASSERT_TRUE(panel->currentStageDetail);
    EXPECT_EQ(panel->currentStageDetail->id, 5);
}

}  // namespace
}  // namespace result_test
