/*
 * Shows one mission of a chapter card and starts it when tapped. SetMissionDetails takes the
 * learner's progress from LCLevelManager and sets the lock, stars and play button from it.
 * OnClickPlayButton reports the tap, then either opens the locked dialog or writes the choice into
 * the account and GameDataCtx before opening the briefing.
 */
#include "classroom/MissionPanel.h"

#include "classroom/ChapterPanel.h"
#include "classroom/LCLevelManager.h"
#include "classroom/LearningCenterLevelManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "telemetry/MicroBehaviourManager.h"

void MissionPanel::SetMissionDetails(const QuestionInLCStageDetails& questionInStageDetails, bool isStageUnlocked) {
    question = questionInStageDetails;
    int collected = 0;
    isUnlocked = false;
    // Without a level manager the mission stays locked and shows no stars, the values set just
    // above.
    if (LCLevelManager* status = LCLevelManager::Current()) {
        const LCQuestionStatus& q = status->GetQuestionStatus(question.id);
        // An unlocked stage is not enough: the mission must also be completed or be the next one
        // to play.
        isUnlocked = isStageUnlocked && (q.isCompleted || q.isNextActiveLevel);
        collected = q.collectedStars;
    }
    if (numberText) {
        numberText->text = question.order;
        numberText->gameObject()->SetActive(isUnlocked);
    }
    // The first stars light up: with collected 2 and three stars, indexes 0 and 1 are shown and 2
    // is hidden. A count above the number of stars lights them all.
    for (std::size_t i = 0; i < stars.size(); ++i) engine::SetActive(stars[i], static_cast<int>(i) < collected);
    engine::SetActive(lockImage, !isUnlocked);
    for (auto& picture : lockedPictures) engine::SetActive(picture, !isUnlocked);
    if (playButton) playButton->interactable = isUnlocked;
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (playButtonText && language) {
        playButtonText->font = language->GetFont();
        playButtonText->text = language->GetWord(WordKeys::Play);
    }
}

void MissionPanel::OnClickPlayButton() {
    LearningCenterLevelManager* manager = LearningCenterLevelManager::instance;
    if (!manager) return;
    if (GameDataCtx::isShowMissionHand) {
        // The introduction points at the first mission; the others wait.
        if (question.order != "1") return;
        if (manager->onFirstMissionTappedInIntroduction) manager->onFirstMissionTappedInIntroduction();
    }
    ChapterPanel* chapter = gameObject()->GetComponentInParent<ChapterPanel>();
    const std::string stageName = chapter ? chapter->stage.name : "";
    const int stageId = chapter ? chapter->stage.id : 0;
    // Comes before the lock test, so a tap on a locked mission is logged too, and before the log
    // entry below, which reads currentLevelInfo back from the manager.
    manager->SetCurrentLevelInfo(0, "", stageId, stageName, question.id, question.order);
    if (auto* micro = engine::Singleton<MicroBehaviourManager>::Instance()) {
        const auto& info = manager->currentLevelInfo.value();
        micro->AddSelectQuestionLog(info.levelId, info.levelName, info.stageId, info.stageName, info.questionId,
                                    info.questionName);
    }
    if (!isUnlocked) {
        auto* language = engine::Singleton<LanguageManager>::Instance();
        manager->OpenLockedDialog(language ? language->GetWord(WordKeys::LockedDialogTextLC) : WordKeys::LockedDialogTextLC);
        return;
    }
    if (auto* account = engine::Singleton<AccountManager>::Instance()) {
        if (manager->currentLevelDetails) account->SetChosenLevelName(manager->currentLevelDetails->levelName.GetCurrentLangValue());
        account->SetChosenChapterName(stageName);
        account->SetChosenChapterId(stageId);
        account->SetChosenStageName(numberText ? numberText->text : question.order);
        account->SetChosenStageId(question.id);
        // The order is text: "3" gives 3, and text that does not start with a number gives 0.
        account->SetChosenStageNum(std::atoi(question.order.c_str()));
        account->SetPlayerNumber(0);
        // The text "null" marks having no room; GameSocket's EnterRoom and ReconnectToGame compare
        // against it and send nothing.
        account->SetRoomId("null");
    }
    GameDataCtx::isSinglePlayer = true;
    GameDataCtx::isShowTutorial = question.showTutorial;
    manager->OpenDescriptionPanel(question.info);
}

void MissionPanel::RemapReferences(const engine::CloneMap& map) {
    map.Remap(numberText);
    map.Remap(playButtonText);
    map.Remap(lockImage);
    for (auto& p : lockedPictures) map.Remap(p);
    for (auto& s : stars) map.Remap(s);
    map.Remap(playButton);
}
