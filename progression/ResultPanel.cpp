/*
 * Runs the result screen from preparation to the choice of what is played next. InitResultPanel
 * works out the next question and resets the parts, OpenResultPanel shows the panel and starts a
 * timed reveal, and the slider keeps savedDifficultyValue up to date for
 * GetSelectedDifficultyString. Each button handler logs the press, then hands its follow-up to
 * SendThen, which lets StageResult send the play first. The chosen level, chapter and stage live
 * in AccountManager, which the panel reads for its reports and changes when it moves on to the
 * next question.
 */
#include "progression/ResultPanel.h"

#include "collab/GameSocket.h"
#include "config/GameConfig.h"
#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "shell/LanguageManager.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"

#include <charconv>

using engine::Singleton;
using engine::Task;
using engine::WaitForSeconds;

namespace {

bool IsLearningCentre() { return GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter; }

// Empty parts are kept, so positions in two parallel lists stay aligned: "7,,9" gives "7", "" and
// "9". An empty text gives one empty part, never an empty vector.
std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(delimiter, start);
        // On the last part end is npos, and npos minus start is still at least the remaining
        // length, so substr takes everything that is left.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The whole text has to be a number that fits an int: "12" gives 12, while "12a", " 12", an empty
// text and an overflowing number give nullopt.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void ResultPanel::Start() {
    CheckNextLevelButton();
    InitResultPanel();
    if (!localizedLabels.empty()) {
        engine::Ref<ResultPanel> self(this);
        langListener_ = LanguageManager::AddLangChangeListener([self] {
            if (self) self->OnLangChanged();
        });
        // The listener only reports later changes, so the labels get the current language by this
        // direct call.
        OnLangChanged();
    }
}

void ResultPanel::OnDestroy() {
    // The id is empty when Start registered no listener because there were no localizedLabels.
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
}

void ResultPanel::OnLangChanged() {
    auto* language = Singleton<LanguageManager>::Instance();
    if (!language) return;
    std::string font = language->GetFont();
    for (size_t i = 0; i < localizedLabels.size(); ++i) {
        engine::Label* label = localizedLabels[i].get();
        if (!label) continue;
        label->font = font;
        // Labels and keys are matched by index. A label beyond the end of LabelKeys gets the font
        // but keeps its text.
        if (i < LabelKeys.size()) label->text = language->GetWord(LabelKeys[i]);
    }
    // SetSlideText reads these cached words, so a new language shows there the next time it is
    // called.
    difficultyTextEasy = language->GetWord(WordKeys::Easy);
    difficultyTextNormal = language->GetWord(WordKeys::Normal);
    difficultyTextHard = language->GetWord(WordKeys::Hard);
}

// ---- preparation ----

void ResultPanel::InitResultPanel() {
    // CheckNextLevelButton reads isLastQuestion_ZUDA and currentStageDetail, so both must be
    // refreshed before it is called below.
    if (GameConfig::GameMode() == GameConfigEnum::GameMode::ZUDA) SetNextQuestionInfo_ZUDA();
    if (auto* account = Singleton<AccountManager>::Instance())
        currentStageDetail = LCStageCatalogue::GetStageDetails(account->ChosenLevelId(), account->ChosenChapterId());
    CheckNextLevelButton();
    ResetResultPanel();
}

void ResultPanel::ResetResultPanel() {
    for (auto& star : stars) SetActive(star, false);
    SetDifficulty(0);
    SetActive(starParent, false);
    SetActive(crystalsAndSteps, false);
    SetActive(difficultyGroup, false);
}

void ResultPanel::SetStarsCount(int count) {
    // With three stars and a count of 2, indexes 0 and 1 are shown and index 2 is hidden. A count
    // of zero or less hides them all, and one above the size shows them all.
    for (size_t i = 0; i < stars.size(); ++i) SetActive(stars[i], static_cast<int>(i) < count);
}

void ResultPanel::SetCrystalsAndSteps(const std::string& crystals, const std::string& steps) {
    if (crystalsText) crystalsText->text = crystals;
    if (stepsText) stepsText->text = steps;
}

void ResultPanel::ShowCrystals(bool shown) {
    if (engine::Label* text = crystalsText.get()) text->gameObject()->SetActive(shown);
    if (engine::Label* label = crystalsLabel.get()) label->gameObject()->SetActive(shown);
}

void ResultPanel::OpenResultPanel() {
    PlayFacts play = CurrentPlay();
    if (auto* mb = Singleton<MicroBehaviourManager>::Instance())
        mb->AddViewResultPanelLog(play.levelId, play.levelName, play.chapterId, play.chapterName, play.questionId,
                                  play.questionName);
    SetActive(panel, true);
    if (panelAnimator) panelAnimator->Play(OpenAnimation);
    // Stops a reveal still running from an earlier opening, so that two of them never switch parts
    // on at the same time.
    reveal_.Stop();
    reveal_ = StartCoroutine(RevealParts());
}

// The waits add up: stars at 0.45 s, crystals and steps at 1.45 s, the slider at 1.95 s and the
// light at 2.2 s after opening.
Task ResultPanel::RevealParts() {
    co_await WaitForSeconds(kStarsDelay);
    SetActive(starParent, true);
    co_await WaitForSeconds(kCrystalsAndStepsDelay);
    SetActive(crystalsAndSteps, true);
    co_await WaitForSeconds(kDifficultyDelay);
    SetActive(difficultyGroup, true);
    co_await WaitForSeconds(kPointerLightDelay);
    SetActive(pointerLight, true);
}

void ResultPanel::HidePanel() {
    // Without this stop the waiting reveal would go on activating parts after the panel is hidden.
    reveal_.Stop();
    SetActive(panel, false);
}

void ResultPanel::SetButtonsActive(bool active) { SetActive(panelButtons, active); }

// ---- difficulty ----

void ResultPanel::SetDifficulty(int value) {
    // Each position lies just above the lower bound of its range, so the value survives the way
    // back: 1 gives 0.2, which is at least 0.18 and reads as 1 again. Anything outside 0 to 2,
    // negative values included, takes index 3 and reads as 3.
    float position = kSliderPositions[value >= 0 && value <= 2 ? value : 3];
    // The slider is moved silently and the position applied directly, so the change is handled
    // once, and also when there is no slider.
    if (difficultyScrollbar) difficultyScrollbar->SetValueWithoutNotify(position);
    ApplyDifficultyPosition(position);
}

int ResultPanel::DifficultyValueForPosition(float p) {
    // The bounds are tested from the highest down, so the first match is the right range: 0.55
    // fails 0.834, passes 0.5 and gives 2.
    if (p >= kHardFrom) return 3;
    if (p >= kNormalFrom) return 2;
    if (p >= kEasyFrom) return 1;
    return 0;
}

void ResultPanel::OnDifficultyScrollValueChanged() {
    if (difficultyScrollbar) ApplyDifficultyPosition(difficultyScrollbar->value());
}

void ResultPanel::ApplyDifficultyPosition(float position) {
    int value = DifficultyValueForPosition(position);
    if (difficultyColorAnimator) difficultyColorAnimator->SetInteger(FillParameter, value);
    SetSlideText(value);
}

void ResultPanel::SetSlideText(int value) {
    PlayFacts play = CurrentPlay();
    if (auto* mb = Singleton<MicroBehaviourManager>::Instance())
        mb->AddClickResultPanelDifficultyLog(play.levelId, play.levelName, play.chapterId, play.chapterName,
                                             play.questionId, play.questionName);
    // Stored before the label is checked, so the answer is kept even when slideText is missing.
    savedDifficultyValue = value;
    if (!slideText) return;
    if (auto* language = Singleton<LanguageManager>::Instance()) slideText->font = language->GetFont();
    switch (value) {
        case 1: slideText->text = difficultyTextEasy; break;
        case 2: slideText->text = difficultyTextNormal; break;
        case 3: slideText->text = difficultyTextHard; break;
        default: slideText->text = "?"; break;
    }
}

// The unknown word is returned for a game that was not completed, whatever the slider says, and
// for a completed one where no difficulty was given.
std::string ResultPanel::GetSelectedDifficultyString(bool isGameCompleted) const {
    if (isGameCompleted) {
        switch (savedDifficultyValue) {
            case 1: return StageResult::DifficultyString_Easy;
            case 2: return StageResult::DifficultyString_Normal;
            case 3: return StageResult::DifficultyString_Hard;
            default: break;
        }
    }
    return StageResult::DifficultyString_Unknown;
}

// ---- next question ----

void ResultPanel::SetNextQuestionInfo_ZUDA() {
    auto* account = Singleton<AccountManager>::Instance();
    std::string chosen = std::to_string(account ? account->ChosenStageId() : 0);
    std::vector<std::string> ids = Split(GameDataCtx::stageIds, ',');
    std::vector<std::string> nums = Split(GameDataCtx::stageNums, ',');
    // With ids "11,12,13", nums "1,2,3" and 12 chosen, position is 1 and next is 2, giving id 13
    // and number 3. With 13 chosen, next is 3, past the end, so the question is the last. An id
    // that is not in the list leaves -1, which makes the first entry the next one.
    int position = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == chosen) {
            position = static_cast<int>(i);
            break;
        }
    }
    size_t next = static_cast<size_t>(position + 1);
    if (next < ids.size() && !ids[next].empty()) {
        std::optional<int> id = ParseInt(ids[next]);
        // The number list may be shorter than the id list; a missing number counts as unreadable.
        std::optional<int> num = next < nums.size() ? ParseInt(nums[next]) : std::nullopt;
        if (id && num) {
            isLastQuestion_ZUDA = false;
            nextQuestionId_ZUDA = *id;
            nextQuestionNum_ZUDA = *num;
            return;
        }
        QVLOG_Important("the question list has no readable id and number at " + std::to_string(next) + ": \"" +
                            ids[next] + "\"",
                        Log::Category::General);
    }
    // Reached at the end of the list, at an empty entry and at an unreadable one. Each of these
    // makes CheckNextLevelButton hide the next button.
    isLastQuestion_ZUDA = true;
}

void ResultPanel::CheckNextLevelButton() {
    // In this mode the button follows the flag both ways. In the others the stage detail can only
    // hide it, and a missing detail or account leaves it as it is.
    if (GameConfig::GameMode() == GameConfigEnum::GameMode::ZUDA) {
        SetActive(nextButton, !isLastQuestion_ZUDA);
        return;
    }
    auto* account = Singleton<AccountManager>::Instance();
    if (currentStageDetail && account && currentStageDetail->GetIsLastQuestion(account->ChosenStageId()))
        SetActive(nextButton, false);
}

void ResultPanel::GoToNextQuestion() {
    GameDataCtx::showNextLevelPopUp = true;
    if (auto* socket = Singleton<GameSocket>::Instance()) socket->ResetSavedGameJson();
    HidePanel();
    auto* account = Singleton<AccountManager>::Instance();
    if (!account) return;
    // The account must hold the new question before the game is started again or the scene is
    // loaded below. An order that is not a plain number is stored as 0.
    if (nextLevelQuestionInStageDetail.hasOrder()) {
        account->SetChosenStageId(nextLevelQuestionInStageDetail.id);
        account->SetChosenStageNum(ParseInt(nextLevelQuestionInStageDetail.order).value_or(0));
        GameDataCtx::isSinglePlayer = true;
        GameDataCtx::isShowTutorial = nextLevelQuestionInStageDetail.showTutorial;
    }
    if (IsLearningCentre()) {
        if (StageMapManager* map = StageMapManager::instance) map->InitGame(true, true);
        return;
    }
    if (!isLastQuestion_ZUDA) {
        account->SetChosenStageId(nextQuestionId_ZUDA);
        account->SetChosenStageNum(nextQuestionNum_ZUDA);
    }
    engine::SceneManager::LoadScene("StageMap");
}

// ---- buttons ----

ResultPanel::PlayFacts ResultPanel::CurrentPlay() {
    auto* account = Singleton<AccountManager>::Instance();
    // Zeros and empty names stand in for a missing account, so the reports can still be made.
    if (!account) return {0, "", 0, "", 0, ""};
    return {account->ChosenLevelId(),   account->ChosenLevelName(), account->ChosenChapterId(),
            account->ChosenChapterName(), account->ChosenStageId(),  account->ChosenStageName()};
}

void ResultPanel::ReportToTracker(const std::string& tracker) const {
    if (auto* log = Singleton<PLLogManager>::Instance()) log->LogEvent(tracker);
}

// Without a StageResult there is nothing to send and afterwards runs at once. Otherwise
// StageResult owns the callback, so callers must not rely on it having run when this returns, and
// must capture only what can outlive the wait.
void ResultPanel::SendThen(bool sendEntireTrial, std::function<void()> afterwards) {
    StageResult* result = StageResult::instance;
    if (!result) {
        afterwards();
        return;
    }
    if (sendEntireTrial) result->SendEntireTrialsToServer(false, std::move(afterwards));
    else result->SendDifficultyToServer(std::move(afterwards));
}

void ResultPanel::OnClickMainMenuButton() {
    ReportToTracker("tap_game_result_quit");
    PlayFacts play = CurrentPlay();
    if (auto* mb = Singleton<MicroBehaviourManager>::Instance())
        mb->AddClickResultPanelMainMenuLog(play.levelId, play.levelName, play.chapterId, play.chapterName,
                                           play.questionId, play.questionName);
    // Leaving sends the entire trial in every mode, whereas restart and next do so only in the
    // learning centre and otherwise send just the difficulty. The instance is looked up again
    // inside the callback because it may have gone by then.
    SendThen(true, [] {
        if (StageResult* result = StageResult::instance) result->BackToMainMenu();
    });
}

void ResultPanel::OnClickRestartButton() {
    ReportToTracker("tap_game_result_restart");
    PlayFacts play = CurrentPlay();
    if (auto* mb = Singleton<MicroBehaviourManager>::Instance())
        mb->AddClickResultPanelRestartBtnLog(play.levelId, play.levelName, play.chapterId, play.chapterName,
                                             play.questionId, play.questionName);
    // The panel may be destroyed before the send finishes, so the callback checks this Ref before
    // using it.
    engine::Ref<ResultPanel> self(this);
    SendThen(IsLearningCentre(), [self] {
        if (!self) return;
        self->HidePanel();
        if (StageMapManager* map = StageMapManager::instance) map->InitGame(true, true);
    });
}

void ResultPanel::OnClickNextButton() {
    ReportToTracker("tap_game_result_next_level");
    PlayFacts play = CurrentPlay();
    if (auto* mb = Singleton<MicroBehaviourManager>::Instance())
        mb->AddClickResultPanelNextBtnLog(play.levelId, play.levelName, play.chapterId, play.chapterName,
                                          play.questionId, play.questionName);
    engine::Ref<ResultPanel> self(this);
    // The move to the next question waits for the send because GoToNextQuestion replaces the
    // chosen stage and clears the saved game.
    SendThen(IsLearningCentre(), [self] {
        if (self) self->GoToNextQuestion();
    });
}
