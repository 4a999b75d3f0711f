/*
 * Fills one row of the learning centre's level list and reacts to a tap on it. SetDetails stores
 * the level and hands over to OnLangChanged, which writes both labels and runs again at each
 * language change. ChooseLevel records the choice in the account, then has the level manager fetch
 * that level's stages.
 */
#include "classroom/LevelSelect.h"

#include "classroom/LearningCenterLevelManager.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"

void LevelSelect::SetDetails(int order, const LCLevelDetails& details, bool showSeparator) {
    levelOrder = order;
    levelDetails = details;
    engine::SetActive(separator, showSeparator);
    // SetDetails can run again on the same entry, so the listener is added once. The lambda tests
    // its Ref because the language event may outlive this entry.
    if (!langListener_) {
        engine::Ref<LevelSelect> self(this);
        langListener_ = LanguageManager::AddLangChangeListener([self] {
            if (self) self->OnLangChanged();
        });
    }
    OnLangChanged();
}

void LevelSelect::OnLangChanged() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language) return;
    if (numberText) {
        numberText->font = language->GetFont();
        numberText->text = language->GetWord(WordKeys::Level) + " " + std::to_string(levelOrder);
    }
    if (nameText) {
        nameText->font = language->GetFont();
        nameText->text = levelDetails.levelName.GetCurrentLangValue();
    }
}

void LevelSelect::ChooseLevel() {
    LearningCenterLevelManager* manager = LearningCenterLevelManager::instance;
    auto* account = engine::Singleton<AccountManager>::Instance();
    if (!manager || !account) return;
    // A tap on the level already chosen just closes the list, without fetching its stages again.
    if (account->ChosenLevelId() == levelDetails.id) {
        manager->ChangeLevelSelectionPanelVisibility(false);
        return;
    }
    account->SetChosenLevelId(levelDetails.id);
    manager->GetStageList_LC(true, levelDetails.id, std::to_string(levelOrder), false);
    manager->UpdateLevelFrameDetail(levelOrder, levelDetails);
}

void LevelSelect::OnDestroy() {
    // The id is empty if SetDetails never ran.
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
}

void LevelSelect::RemapReferences(const engine::CloneMap& map) {
    map.Remap(numberText);
    map.Remap(nameText);
    map.Remap(separator);
}
