/*
 * Drives the level screen from loading to the start of a mission. On start it enters a waiting
 * collaborative game, or refreshes the learner's progress, settles on a level, fills the level
 * list and builds the chapter cards in a coroutine that takes the loading screen away. The chosen
 * level, its key and the chosen chapter live in AccountManager, while the ids and names used by
 * briefings and logs gather in currentLevelInfo. Changing the level runs the same chapter-building
 * path again, and the button handlers log a tap before they act on it.
 */
#include "classroom/LearningCenterLevelManager.h"

#include "classroom/ChapterPanel.h"
#include "classroom/ChapterPanelPaging.h"
#include "classroom/LCLevelManager.h"
#include "classroom/LevelSelect.h"
#include "collab/GameSocket.h"
#include "config/GameDataConstant.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "progression/StageDescriptionPanel.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "telemetry/MicroBehaviourManager.h"

using ErrorType = AccountManager::ErrorType;

namespace {
constexpr auto kCategory = Log::Category::GUI;

AccountManager* Account() { return engine::Singleton<AccountManager>::Instance(); }
MicroBehaviourManager* Micro() { return engine::Singleton<MicroBehaviourManager>::Instance(); }

void ShowLoading() {
    if (GeneralLoadingScreen::instance) GeneralLoadingScreen::instance->ShowLoadingScreen();
}
void HideLoading() {
    if (GeneralLoadingScreen::instance) GeneralLoadingScreen::instance->HideLoadingScreen();
}
}  // namespace

void LearningCenterLevelManager::Awake() { instance = this; }

void LearningCenterLevelManager::Start() { CheckForCollaborationGame(); }

void LearningCenterLevelManager::OnDestroy() {
    // Listener and flag are dropped together, so the flag stays true exactly while a listener is
    // registered.
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
    isAddedLangChangeEvent = false;
    // Another screen may have awakened and taken over the shared pointer; clearing it then would
    // cut that one off.
    if (instance == this) instance = nullptr;
}

void LearningCenterLevelManager::CheckForCollaborationGame() {
    // A hook that is set decides alone: when it answers false the socket is not asked, and the
    // level list loads as usual.
    if (enterCollaborationGame) {
        if (enterCollaborationGame()) {
            QVLOG_Normal("A collaborative game has started: entering it", kCategory);
            return;
        }
    } else if (engine::Singleton<GameSocket>::Exists()) {
        GameSocket* socket = engine::Singleton<GameSocket>::Instance();
        if (socket && socket->savedStartGameJson) {
            QVLOG_Normal("A collaborative game has started: entering it", kCategory);
            socket->SaveGameDetailsAndGoIntoGame();
            return;
        }
    }
    GetLevelList_LC();
}

void LearningCenterLevelManager::GetLevelList_LC() {
    // Hidden here and shown again by CreateChapters, so half-loaded chapters are not seen behind
    // the loading screen.
    engine::SetActive(chapterArrows, false);
    engine::SetActive(selectChapterText, false);
    engine::SetActive(chapterParent, false);
    ShowLoading();
    // The flag skips one request only. It is cleared before going on, so a retry or a later call
    // updates the progress again.
    if (GameDataCtx::HasUpdatedUserProgressBeforeGetLevelList) {
        QVLOG_Normal("Already updated progess before enter this scene. Bypass API.", kCategory);
        GameDataCtx::HasUpdatedUserProgressBeforeGetLevelList = false;
        return ChooseLevelAndShow();
    }
    AccountManager* account = Account();
    if (!account) return;
    // The answer may come after this screen is gone; the Ref then tests false and both callbacks
    // leave without touching it.
    engine::Ref<LearningCenterLevelManager> self(this);
    account->UpdateUserProgress(
        true,
        [self] {
            if (self) self->ChooseLevelAndShow();
        },
        [self](ErrorType type) {
            if (!self) return;
            // An expired token is reported on the loading screen itself, so that one stays up. A
            // login on another device just hides it, with no message from here.
            switch (type) {
                case ErrorType::None: return;
                case ErrorType::TokenExpired:
                    if (GeneralLoadingScreen::instance) GeneralLoadingScreen::instance->ShowTokenInvalidCanvas();
                    return;
                case ErrorType::OtherDeviceLoggedIn: return HideLoading();
                // When the update fails, progress cached earlier is good enough to show the
                // levels. The error message, whose retry handler calls GetLevelList_LC again,
                // appears when there is no cached status to apply.
                case ErrorType::NetworkError:
                case ErrorType::GeneralError: {
                    LCLevelManager* status = LCLevelManager::Current();
                    if (status && status->ApplyCachedStatus()) {
                        self->QVLOG_Normal("Applied cached status.", kCategory);
                        return self->ChooseLevelAndShow();
                    }
                    HideLoading();
                    engine::SetActive(self->generalErrorMessage, true);
                    return;
                }
            }
        });
}

// Settles the level in order of preference: one already chosen, then the account's default, then
// the first in the catalogue, with -1 standing for none. The key is the level's order counted from
// 1 and must follow the id. With nothing chosen and a default id whose order is 3, the id is
// stored, the key becomes 3 and "3" goes on as the level's name.
void LearningCenterLevelManager::ChooseLevelAndShow() {
    AccountManager* account = Account();
    LCLevelManager* catalogue = LCLevelManager::Current();
    if (!account || !catalogue) {
        QVLOG_Critical("no account or learning-centre catalogue", kCategory);
        return;
    }
    if (account->ChosenLevelId() != -1) {
        account->SetChosenLevelKey(catalogue->GetLevelOrderById(account->ChosenLevelId()));
    } else if (account->DefaultLevelId() == -1) {
        if (catalogue->GetLevelDetailsList().empty()) {
            QVLOG_Critical("no levels available", kCategory);
            HideLoading();
            return;
        }
        account->SetChosenLevelId(catalogue->GetLevelIdByOrder(1));
        account->SetChosenLevelKey(1);
    } else {
        account->SetChosenLevelId(account->DefaultLevelId());
        account->SetChosenLevelKey(catalogue->GetLevelOrderById(account->DefaultLevelId()));
    }
    const std::string levelKey = std::to_string(account->ChosenLevelKey());
    SetCurrentLevelInfo(account->ChosenLevelId(), levelKey);
    SetLevelDetails(catalogue->GetLevelDetailsList());
    // The first argument marks the choice as automatic in the log; the last asks CreateChapters to
    // return to the chapter chosen earlier.
    GetStageList_LC(false, account->ChosenLevelId(), levelKey, true);
}

// Rebuilds the level list from the template. The chosen level id must be set by now, because the
// entry that matches it also fills the level frame.
void LearningCenterLevelManager::SetLevelDetails(const std::vector<LCLevelDetails>& list) {
    engine::GameObject* parent = levelSelectParent.get();
    if (!parent || !levelEntryTemplate) return;
    // Counting down keeps the remaining indexes valid even if a destroyed child leaves the list at
    // once.
    for (int i = parent->transform.childCount() - 1; i >= 0; --i) engine::GameObject::Destroy(parent->transform.GetChild(i)->gameObject());
    AccountManager* account = Account();
    int levelOrder = 1;
    for (const LCLevelDetails& level : list) {
        engine::GameObject* made = engine::GameObject::Instantiate(levelEntryTemplate.get(), parent);
        made->name = "Level" + std::to_string(levelOrder);
        made->SetActive(true);
        // The last argument tells whether another level follows: in a list of three, entries 1 and
        // 2 get true and entry 3 gets false.
        if (auto* entry = made->GetComponent<LevelSelect>())
            entry->SetDetails(levelOrder, level, levelOrder < static_cast<int>(list.size()));
        if (account && level.id == account->ChosenLevelId()) SetCurrentLevelDetails(levelOrder, level);
        ++levelOrder;
    }
}

void LearningCenterLevelManager::SetCurrentLevelDetails(int levelOrder, const LCLevelDetails& levelDetails) {
    currentLevelDetails = levelDetails;
    currentLevelOrder = levelOrder;
    // This runs at every change of level, but one listener is enough: it reads the current fields
    // when the language changes, so it need not be registered again.
    if (!isAddedLangChangeEvent) {
        engine::Ref<LearningCenterLevelManager> self(this);
        langListener_ = LanguageManager::AddLangChangeListener([self] {
            if (self) self->RefreshLevelLabels();
        });
        isAddedLangChangeEvent = true;
    }
    RefreshLevelLabels();
}

// Serves both a new level and a new language. The copy in currentLevelDetails lets the texts be
// redrawn without going back to the catalogue, and the font is set along with the words because it
// depends on the language.
void LearningCenterLevelManager::RefreshLevelLabels() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language || !currentLevelDetails) return;
    const std::string font = language->GetFont();
    if (levelNumber) {
        levelNumber->font = font;
        levelNumber->text = language->GetWord(WordKeys::Level) + " " + std::to_string(currentLevelOrder);
    }
    if (levelName) {
        levelName->font = font;
        levelName->text = currentLevelDetails->levelName.GetCurrentLangValue();
    }
}

// Switches the screen to a level's chapters. A level without a stage list in the catalogue leaves
// the vector empty, so the page still opens, with no chapter cards.
void LearningCenterLevelManager::GetStageList_LC(bool isManuallyClicked, int chosenLevelId, const std::string& chosenLevelNumber,
                                                 bool isTryMatchStageId) {
    SetCurrentLevelInfo(chosenLevelId, chosenLevelNumber);
    if (auto* micro = Micro()) micro->AddSelectLevelLog(isManuallyClicked, chosenLevelId, chosenLevelNumber);
    std::vector<LCStageDetails> stages;
    if (LCLevelManager* catalogue = LCLevelManager::Current())
        if (const auto* list = catalogue->GetStageDetailsList(chosenLevelId)) stages = *list;
    // An earlier build may still be waiting out its delay. Left running, it would reveal the page
    // too early and could reset the chosen chapter while the newer build is under way.
    StopCoroutine(chapters_);
    chapters_ = StartCoroutine(CreateChapters(std::move(stages), isTryMatchStageId));
    ChangeLevelSelectionPanelVisibility(false);
}

// Builds the cards while their parent is hidden, waits kChaptersShownDelay and then reveals
// everything together. The list is taken by value, so it belongs to the coroutine and does not
// depend on the caller's local vector.
engine::Task LearningCenterLevelManager::CreateChapters(std::vector<LCStageDetails> stageDetailsList, bool isTryMatchStageId) {
    engine::SetActive(chapterParent, false);
    engine::GameObject* parent = chapterParent.get();
    if (parent)
        for (int i = parent->transform.childCount() - 1; i >= 0; --i) {
            // Other objects may sit under the same parent, so a child is removed only if it
            // carries a ChapterPanel.
            engine::GameObject* child = parent->transform.GetChild(i)->gameObject();
            if (child->GetComponent<ChapterPanel>()) engine::GameObject::Destroy(child);
        }
    AccountManager* account = Account();
    // With no chapter chosen there is nothing to look for, and the end of the coroutine then opens
    // the first page.
    if (account && account->ChosenChapterId() == -1) isTryMatchStageId = false;
    QVLOG_Normal("Count of StageDetailsList :: " + std::to_string(stageDetailsList.size()), kCategory);
    int matched = -1;
    for (std::size_t i = 0; i < stageDetailsList.size(); ++i) {
        if (!parent || !chapterPanelTemplate) break;
        engine::GameObject* made = engine::GameObject::Instantiate(chapterPanelTemplate.get(), parent);
        made->name = "Chapter" + std::to_string(i + 1);
        made->SetActive(true);
        if (auto* chapter = made->GetComponent<ChapterPanel>()) chapter->SetChapterDetails(stageDetailsList[i]);
        // Keeps the position, not the id: for stage ids 10, 11 and 12 with 11 chosen, matched
        // becomes 1 and that page opens, while the card itself is named "Chapter2".
        if (isTryMatchStageId && account && stageDetailsList[i].id == account->ChosenChapterId()) matched = static_cast<int>(i);
    }
    co_await engine::WaitForSeconds(kChaptersShownDelay);
    HideLoading();
    engine::SetActive(chapterArrows, true);
    engine::SetActive(selectChapterText, true);
    engine::SetActive(chapterParent, true);
    // A chapter that was not looked for or not found falls back to page 0, and the stored choice
    // is reset to -1. A chapter of the previous level is thus not carried over into a new one.
    int page = 0;
    if (isTryMatchStageId && matched >= 0)
        page = matched;
    else if (account)
        account->SetChosenChapterId(-1);
    if (chapterPaging) chapterPaging->InitPanels(page);
    SetCorrectPlanet();
}

// Shows one planet and hides the others. The key counts from 1 and the vector from 0: with three
// planets, key 2 shows planets[1], while key 5 is out of range and shows planets[0].
void LearningCenterLevelManager::SetCorrectPlanet() {
    for (auto& planet : planets) engine::SetActive(planet, false);
    if (planets.empty()) return;
    AccountManager* account = Account();
    int index = account ? account->ChosenLevelKey() - 1 : 0;
    if (index < 0 || index >= static_cast<int>(planets.size())) index = 0;
    engine::SetActive(planets[static_cast<std::size_t>(index)], true);
    if (planetAnimation) planetAnimation->Play("Show3DIsland");
}

// Prepares the frame for a newly picked level: the old planet and chapters go away, and a later
// GetStageList_LC brings the new ones in. The chosen level id is not stored here.
void LearningCenterLevelManager::UpdateLevelFrameDetail(int levelOrder, const LCLevelDetails& levelDetails) {
    SetCurrentLevelDetails(levelOrder, levelDetails);
    // Orders below 4 are stored as they are and higher ones as 1, so order 5 makes
    // SetCorrectPlanet show the first planet.
    if (AccountManager* account = Account()) account->SetChosenLevelKey(levelOrder < 4 ? levelOrder : 1);
    if (planetAnimation) planetAnimation->Play("Hide3DIsland");
    engine::SetActive(chapterArrows, false);
    engine::SetActive(selectChapterText, false);
    engine::SetActive(chapterParent, false);
    ChangeLevelSelectionPanelVisibility(false);
}

// Merges into the stored info instead of replacing it: a zero id or an empty name means "keep what
// is there". Level, stage and question can so be filled in by separate calls, but a call cannot
// clear a field, and a level passed alone leaves the earlier stage and question in place.
void LearningCenterLevelManager::SetCurrentLevelInfo(int levelId, const std::string& levelName, int stageId,
                                                     const std::string& stageName, int questionId,
                                                     const std::string& questionName) {
    if (!currentLevelInfo) currentLevelInfo.emplace();
    CurrentLevelInfo& info = *currentLevelInfo;
    if (levelId != 0) info.levelId = levelId;
    if (!levelName.empty()) info.levelName = levelName;
    if (stageId != 0) info.stageId = stageId;
    if (!stageName.empty()) info.stageName = stageName;
    if (questionId != 0) info.questionId = questionId;
    if (!questionName.empty()) info.questionName = questionName;
}

void LearningCenterLevelManager::OpenLockedDialog(const std::string& message) {
    QVLOG_Normal("open lock dialog", kCategory);
    if (lockedDialogText) lockedDialogText->text = message;
    engine::SetActive(lockedDialog, true);
}

void LearningCenterLevelManager::CloseLockedDialog() { engine::SetActive(lockedDialog, false); }

// Picks the briefing's layout from the first image-and-text entry; later entries are not read. An
// image opens the large panel and text alone the small one. With neither, the large panel shows
// the default picture beside the objective.
void LearningCenterLevelManager::OpenDescriptionPanel(const QuestionInStagePopupInfo& info) {
    QVLOG_Normal("stage info ::" + std::to_string(info.imagesAndText.size()), kCategory);
    if (info.imagesAndText.empty()) return SetNoImageTextDescriptionPanel(info.objective);
    const QuestionInStagePopupImageAndText& first = info.imagesAndText.front();
    const std::string image = first.image.GetCurrentLangValue();
    const std::string text = first.text.GetCurrentLangValue();
    if (image.empty() && text.empty()) return SetNoImageTextDescriptionPanel(info.objective);
    ShowDescription(!image.empty(), info.objective.GetCurrentLangValue(), text, image);
}

void LearningCenterLevelManager::SetNoImageTextDescriptionPanel(const LocalizationJSONClass& objective) {
    ShowDescription(true, objective.GetCurrentLangValue(), "", GameDataConstant::defaultStageImagePopUp);
}

void LearningCenterLevelManager::ShowDescription(bool large, const std::string& objective, const std::string& text,
                                                 const std::string& image) {
    StageDescriptionPanel* shown = large ? stageDescriptionPanel.get() : stageDescriptionPanelSmall.get();
    StageDescriptionPanel* other = large ? stageDescriptionPanelSmall.get() : stageDescriptionPanel.get();
    // The other panel is closed even when the wanted one is missing, so two briefings are not open
    // side by side.
    if (other) other->gameObject()->SetActive(false);
    if (!shown) return;
    shown->gameObject()->SetActive(true);
    // The question's name comes from currentLevelInfo, so SetCurrentLevelInfo has to run before
    // the briefing opens. A name of "4" gives the word for mission followed by 4; without a
    // language manager the raw word key stands in.
    if (shown->numberText && currentLevelInfo) {
        auto* language = engine::Singleton<LanguageManager>::Instance();
        shown->numberText->text = (language ? language->GetWord(WordKeys::Mission) : std::string(WordKeys::Mission)) + " " +
                                  currentLevelInfo->questionName;
    }
    shown->SetObjectiveText(objective);
    shown->SetImageText(text, image);
}

void LearningCenterLevelManager::OnClickPlayWithFriendsButton() {
    if (auto* micro = Micro()) micro->AddClickPlayWithFriendsLog();
    ChangePlayWithFriendsPanelVisibility(true);
}

void LearningCenterLevelManager::OnClickClosePlayWithFriends() { ChangePlayWithFriendsPanelVisibility(false); }

void LearningCenterLevelManager::ChangePlayWithFriendsPanelVisibility(bool visible) {
    // The panel opens whether or not playing is possible; the notice inside it explains why
    // nothing can be started. Closing needs no check of the connection.
    engine::SetActive(playgroundPanel, visible);
    if (!visible) return;
    // An invitation comes over the collaboration connection: without an open one there is none.
    bool available = false;
    if (isPlayWithFriendsAvailable)
        available = isPlayWithFriendsAvailable();
    else if (engine::Singleton<GameSocket>::Exists())
        available = engine::Singleton<GameSocket>::Instance()->IsManagerOpen();
    engine::SetActive(playgroundNotAvailable, !available);
    if (!available) QVLOG_Important("playing with friends is not available: no collaboration connection in this program", kCategory);
}

void LearningCenterLevelManager::SetPlayWithFriendsButtonActive(bool active) { engine::SetActive(playWithFriendsButton, active); }

void LearningCenterLevelManager::OnClickOpenLevelSelection() {
    if (auto* micro = Micro()) micro->AddClickLevelListLog();
    // While the mission hand is showing, the tap is logged but the list stays closed.
    if (GameDataCtx::isShowMissionHand) return;
    ChangeLevelSelectionPanelVisibility(true);
}

void LearningCenterLevelManager::OnClickCloseLevelSelection() { ChangeLevelSelectionPanelVisibility(false); }

// Overlay and default frame are opposites, so setting both here keeps exactly one of them on view.
void LearningCenterLevelManager::ChangeLevelSelectionPanelVisibility(bool visible) {
    engine::SetActive(levelSelectOverlay, visible);
    engine::SetActive(levelSelectDefaultFrame, !visible);
}

namespace {
// Shared by both close buttons. If no level info was ever stored, the log gets zero ids and empty
// names instead of being skipped.
void CancelSelectQuestion(const std::optional<LearningCenterLevelManager::CurrentLevelInfo>& info) {
    auto* micro = Micro();
    if (!micro) return;
    LearningCenterLevelManager::CurrentLevelInfo i = info.value_or(LearningCenterLevelManager::CurrentLevelInfo{});
    micro->AddCancelSelectQuestionLog(i.levelId, i.levelName, i.stageId, i.stageName, i.questionId, i.questionName);
}
}  // namespace

void LearningCenterLevelManager::OnClickCloseStageDescription() {
    CancelSelectQuestion(currentLevelInfo);
    // The cancel is logged even when the mission hand keeps the briefing open.
    // CloseStageDescription has no such check and closes it regardless.
    if (!GameDataCtx::isShowMissionHand) CloseStageDescription();
}

void LearningCenterLevelManager::OnClickCloseStageDescriptionSmall() {
    CancelSelectQuestion(currentLevelInfo);
    if (!GameDataCtx::isShowMissionHand) CloseStageDescriptionSmall();
}

void LearningCenterLevelManager::CloseStageDescription() {
    if (stageDescriptionPanel) stageDescriptionPanel->gameObject()->SetActive(false);
}

void LearningCenterLevelManager::CloseStageDescriptionSmall() {
    if (stageDescriptionPanelSmall) stageDescriptionPanelSmall->gameObject()->SetActive(false);
}

void LearningCenterLevelManager::OnClickStageDescriptionPlayButton() {
    if (auto* micro = Micro()) {
        CurrentLevelInfo i = currentLevelInfo.value_or(CurrentLevelInfo{});
        micro->AddPlayQuestionLog(i.levelId, i.levelName, i.stageId, i.stageName, i.questionId, i.questionName);
    }
    ShowLoading();
    // These shared values outlive this screen, so they are set before the scene is loaded.
    // Clearing the mission hand also lifts the block on the level list and on the briefing's close
    // buttons.
    GameDataCtx::isDeveloperMode = false;
    GameDataCtx::isSinglePlayer = true;
    GameDataCtx::isShowMissionHand = false;
    engine::SceneManager::LoadScene("GameScene");
}

void LearningCenterLevelManager::OnClickRetryGetLevelAndStageAPI() {
    // The message goes first, so that it does not linger over the loading screen of the new
    // attempt.
    engine::SetActive(generalErrorMessage, false);
    GetLevelList_LC();
}

// Points the references at the matching objects of a clone. A Ref field added to the class needs a
// line here as well, or the clone would keep the reference it was copied with.
void LearningCenterLevelManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(playgroundPanel);
    map.Remap(playgroundNotAvailable);
    map.Remap(playWithFriendsButton);
    map.Remap(chapterParent);
    map.Remap(chapterPaging);
    map.Remap(chapterArrows);
    map.Remap(selectChapterText);
    map.Remap(levelSelectOverlay);
    map.Remap(levelSelectDefaultFrame);
    map.Remap(levelNumber);
    map.Remap(levelName);
    map.Remap(levelEntryTemplate);
    map.Remap(levelSelectParent);
    map.Remap(planetAnimation);
    for (auto& p : planets) map.Remap(p);
    map.Remap(chapterPanelTemplate);
    map.Remap(missionPanelPrefab);
    map.Remap(stageDescriptionPanel);
    map.Remap(stageDescriptionPanelSmall);
    map.Remap(lockedDialogText);
    map.Remap(lockedDialog);
    map.Remap(generalErrorMessage);
}
