/*
 * Fills one chapter card with its stars, lock, texts and an entry for each question of the stage.
 * SetChapterDetails stores the stage first, because the later steps, OnLangChanged and ShowOverlay
 * read that copy. Texts that depend on the language are set in OnLangChanged, which runs at the
 * end of the fill and again at each language change until OnDestroy removes the listener. Hiding
 * the overlay makes the stage the current one and logs the selection.
 */
#include "classroom/ChapterPanel.h"

#include "classroom/LCLevelManager.h"
#include "classroom/LearningCenterLevelManager.h"
#include "classroom/MissionPanel.h"
#include "engine/Singleton.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "telemetry/MicroBehaviourManager.h"

void ChapterPanel::SetChapterDetails(const LCStageDetails& stageDetails) {
    stage = stageDetails;
    // Without a level manager the panel keeps the lock state and stars it already has.
    if (LCLevelManager* status = LCLevelManager::Current()) {
        const LCStageStatus& s = status->GetStageStatus(stage.id);
        isUnlock = s.isUnlocked;
        collectedStars = s.collectedStars;
    }
    // The test avoids a division by zero for a stage without stars; 3 of 12 fills a quarter.
    if (starBar) starBar->SetFillAmount(stage.totalStars > 0 ? static_cast<float>(collectedStars) / static_cast<float>(stage.totalStars) : 0.0f);
    if (starText) starText->text = std::to_string(collectedStars) + "/" + std::to_string(stage.totalStars);
    engine::SetActive(lockImage, !isUnlock);

    LearningCenterLevelManager* manager = LearningCenterLevelManager::instance;
    engine::GameObject* container = missionContainer.get();
    // A stage without questions shows the collaboration message in place of the mission list.
    engine::SetActive(missionContainer, !stage.questions.empty());
    if (collaborationMessage) collaborationMessage->gameObject()->SetActive(stage.questions.empty());
    if (container && manager && manager->missionPanelPrefab) {
        for (const auto& question : stage.questions) {
            engine::GameObject* made = engine::GameObject::Instantiate(manager->missionPanelPrefab.get(), container);
            made->name = "Mission_" + std::to_string(question.id);
            made->transform.localScale = {1, 1, 1};
            made->SetActive(true);
            if (auto* mission = made->GetComponent<MissionPanel>()) mission->SetMissionDetails(question, isUnlock);
        }
    }
    // Registers once, however often the details are set.
    if (!langListener_) {
        engine::Ref<ChapterPanel> self(this);
        langListener_ = LanguageManager::AddLangChangeListener([self] {
            if (self) self->OnLangChanged();
        });
    }
    OnLangChanged();
}

void ChapterPanel::OnLangChanged() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language) return;
    const std::string font = language->GetFont();
    if (chapterText) {
        chapterText->font = font;
        chapterText->text = language->GetWord(WordKeys::Chapter) + " " + stage.name;
    }
    if (objectiveText) {
        objectiveText->font = font;
        objectiveText->text = stage.learningObjective.GetCurrentLangValue();
    }
    if (collaborationMessage) {
        collaborationMessage->font = font;
        collaborationMessage->text = language->GetWord(WordKeys::CollaborationMessage);
    }
}

void ChapterPanel::ShowOverlay(bool isShow, bool manual) {
    engine::SetActive(overlay, isShow);
    if (isShow) return;
    LearningCenterLevelManager* manager = LearningCenterLevelManager::instance;
    if (!manager) return;
    // Comes before the log, which takes its ids and names from currentLevelInfo; a levelId of 0
    // there logs nothing.
    manager->SetCurrentLevelInfo(0, "", stage.id, stage.name, 0, "");
    const auto& info = manager->currentLevelInfo;
    if (info && info->levelId != 0)
        if (auto* micro = engine::Singleton<MicroBehaviourManager>::Instance())
            micro->AddSelectStageLog(manual, info->levelId, info->levelName, info->stageId, info->stageName);
}

void ChapterPanel::OnDestroy() {
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    // Cleared so that a repeated call does not remove the listener twice.
    langListener_.reset();
}

void ChapterPanel::RemapReferences(const engine::CloneMap& map) {
    map.Remap(chapterText);
    map.Remap(objectiveText);
    map.Remap(starBar);
    map.Remap(starText);
    map.Remap(lockImage);
    map.Remap(overlay);
    map.Remap(missionContainer);
    map.Remap(collaborationMessage);
}
