/*
 * Runs the chapter pages of the chosen level: it asks for the chapter list, builds or renames the
 * pages, and handles paging, dialogs and the way into the game. Start sets levelIndex_, which
 * picks the container, scroll view and snap for the later steps, so it has to run before a list is
 * handled. Answers arrive in OnListAnswer, where updateStageLanguage decides between a full build
 * in CreateStages and new texts in UpdateStageName. GameDataCtx::stagePageScrollValue carries the
 * page position across scene changes.
 */
#include "progression/LevelMapManager.h"

#include "shell/ReadAloud.h"

#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "progression/SelectionAnswer.h"
#include "progression/SelectionScreens.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"

using engine::GameObject;
using engine::Ref;
using engine::Singleton;

namespace {

// Numbers are accepted as well: a stageName sent as 2 is shown as "2".
std::string TextOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

int IntOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Only a JSON true counts, so a chapter whose unlocked flag is missing, 1 or "true" is treated as
// locked.
bool BoolOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void LevelMapManager::Awake() { instance = this; }

void LevelMapManager::OnDestroy() {
    // Another manager may have taken over instance by now, and clearing it unchecked would cut
    // that one off.
    if (instance == this) instance = nullptr;
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
}

void LevelMapManager::Start() {
    auto* account = Singleton<AccountManager>::Instance();
    // Level key 1 uses index 0; each other key, and a missing account, uses index 1.
    levelIndex_ = account && account->ChosenLevelKey() == 1 ? 0 : 1;
    for (size_t i = 0; i < scrollViews.size(); ++i) {
        if (!scrollViews[i]) continue;
        scrollViews[i]->gameObject()->SetActive(static_cast<int>(i) == levelIndex_);
        scrollViews[i]->SetHorizontalNormalizedPosition(GameDataCtx::stagePageScrollValue);
    }
    GameDataCtx::stageIds.clear();
    GameDataCtx::stageNums.clear();
    engine::SetActive(errorMessage, false);
    engine::SetActive(lockedDialog, false);
    if (stageDescriptionPanel) stageDescriptionPanel->gameObject()->SetActive(false);
    if (stageDescriptionPanelSmall) stageDescriptionPanelSmall->gameObject()->SetActive(false);
    if (account) {
        if (profileName) profileName->text = account->DisplayName();
        if (profilePicture && account->UserGender() == 1) profilePicture->sprite = FemaleProfileSprite;
    }
    if (paging) {
        // Paging gets functions in place of copies, so it reads the texts as they are at the
        // moment of the call. Once the manager is gone they return an empty list.
        paging->numberTexts = [self = Ref<LevelMapManager>(this)] {
            return self ? self->stageNumTexts : std::vector<std::string>{};
        };
        paging->titleTexts = [self = Ref<LevelMapManager>(this)] {
            return self ? self->stageNameTexts : std::vector<std::string>{};
        };
    }
    Ref<LevelMapManager> self(this);
    langListener_ = LanguageManager::AddLangChangeListener([self] {
        if (self) self->OnLangChanged();
    });
    // The listener reports only changes, so the font and texts of the current language are set by
    // this direct call.
    OnLangChanged();
    GetStageLevels();
}

void LevelMapManager::OnLangChanged() {
    auto* language = Singleton<LanguageManager>::Instance();
    if (!language) return;
    const std::string font = language->GetFont();
    for (auto& label : fontLabels)
        if (label) label->font = font;
    if (lockedDialogText) {
        lockedDialogText->font = font;
        lockedDialogText->text = language->GetWord(WordKeys::LockedDialogText);
    }
    // CreateStages sets the count. Before that there are no pages to rename, and the first list
    // brings its own texts.
    if (chapterCount_ > 0) {
        // The chapter names come in the new language with the next list.
        updateStageLanguage = true;
        // The flag must be set before the request goes out, because OnListAnswer reads it to
        // choose what to do with the answer.
        GetStageLevels();
    }
}

void LevelMapManager::GetStageLevels() {
    auto* api = Singleton<APICallHandler>::Instance();
    if (!api) return;
    // The scene can be left before the server answers, so both callbacks test this Ref first.
    Ref<LevelMapManager> self(this);
    api->GetStageList(
        [self](const ServerResponse& response) {
            if (self) self->OnListAnswer(response.serverResponseCode);
        },
        [self](const ErrorResponse&) {
            if (!self) return;
            self->QVLOG_Important("Server error", Log::Category::Network);
            self->ShowErrorMessage();
        });
}

void LevelMapManager::TryAgainButton() {
    engine::SetActive(errorMessage, false);
    SelectionScreens::ShowLoading();
    GetStageLevels();
}

void LevelMapManager::ShowErrorMessage() {
    SelectionScreens::HideLoading();
    engine::SetActive(errorMessage, true);
}

void LevelMapManager::OnListAnswer(const std::string& body) {
    std::optional<SelectionAnswer> read = SelectionScreens::ReadListAnswer(
        body, [this] { ShowErrorMessage(); },
        [this](const std::string& line) { QVLOG_Important(line, Log::Category::Network); });
    // Without a readable answer the existing pages stay as they were.
    if (!read) return;
    const SelectionAnswer& answer = *read;
    if (updateStageLanguage) {
        UpdateStageName(answer.result);
        // The flag holds for one answer; the next list builds the pages in full unless the
        // language changes again.
        updateStageLanguage = false;
        return;
    }
    CreateStages(answer.result);
}

// Returns the pages in use, in child order. LayOutPages hides surplus pages but leaves them in the
// container, so the count ends the search; children that are not pages do not use up that count.
std::vector<EntireStageObject*> LevelMapManager::Chapters() const {
    std::vector<EntireStageObject*> pages;
    GameObject* container = stageContainers[static_cast<size_t>(levelIndex_)].get();
    if (!container) return pages;
    for (const auto& child : container->children()) {
        if (static_cast<int>(pages.size()) >= chapterCount_) break;
        if (auto* page = child->GetComponent<EntireStageObject>()) pages.push_back(page);
    }
    return pages;
}

// Reuses the pages already in the container, clones the template for those still needed and hides
// the rest. With 3 pages present, 5 chapters add "Chapter4" and "Chapter5", while 2 chapters hide
// the third page. The caller must pass at least count positions.
void LevelMapManager::LayOutPages(int count, const std::vector<float>& positions) {
    GameObject* container = stageContainers[static_cast<size_t>(levelIndex_)].get();
    if (!container) return;
    int have = 0;
    for (const auto& child : container->children())
        if (child->GetComponent<EntireStageObject>()) ++have;
    for (; have < count && chapterTemplate; ++have) {
        GameObject* page = GameObject::Instantiate(chapterTemplate.get(), container);
        page->name = "Chapter" + std::to_string(have + 1);
    }
    // Number of page widths between the first and the last page centre; it is 0 for one page and
    // for an empty list.
    const float span = static_cast<float>(std::max(0, count - 1));
    container->rect.anchorMin = {0, 0};
    container->rect.anchorMax = {0, 1};
    container->rect.pivot = {0, 0.5f};
    // The container stays one page wide even when the list is empty.
    container->rect.sizeDelta = {pageWidth * static_cast<float>(std::max(1, count)), 0};
    int index = 0;
    for (const auto& child : container->children()) {
        if (!child->GetComponent<EntireStageObject>()) continue;
        const bool used = index < count;
        child->SetActive(used);
        if (used) {
            child->rect.anchorMin = {0, 0.5f};
            child->rect.anchorMax = {0, 0.5f};
            // Positions are fractions of the span, and half a page is added to reach the page
            // centre. With 3 pages, pageWidth 1000 and position 0.5 this is 0.5 * 2 * 1000 + 500 =
            // 1500, the middle of the second page.
            child->rect.anchoredPosition = {positions[static_cast<size_t>(index)] * span * pageWidth + pageWidth / 2, 0};
        }
        // Counts pages only, so other children in between do not shift the positions.
        ++index;
    }
}

void LevelMapManager::CreateStages(const nlohmann::ordered_json& result) {
    auto* account = Singleton<AccountManager>::Instance();
    const int levelKey = account ? account->ChosenLevelKey() : -1;
    // Chapters returns at most this many pages, so the count has to be set before it is called
    // below.
    chapterCount_ = static_cast<int>(result.size());
    GameDataCtx::stageIds.clear();
    GameDataCtx::stageNums.clear();
    stageNumTexts.clear();
    stageNameTexts.clear();
    // One table both places the pages and feeds the snap, which keeps the snap's stops and the
    // page places in step.
    const LevelMapPaging::PageTable table = LevelMapPaging::TableFor(levelKey, chapterCount_);
    LayOutPages(chapterCount_, table.positions);
    std::vector<EntireStageObject*> pages = Chapters();
    // Without a template there can be fewer pages than chapters. The two text lists then stop at
    // the last filled page, so their indexes still match the page indexes.
    for (size_t i = 0; i < pages.size() && i < result.size(); ++i) {
        const auto& chapter = result[i];
        const std::string number = TextOf(chapter, "stageName");
        const std::string title = TextOf(chapter, "learningObjective");
        pages[i]->SetStageDetail(IntOf(chapter, "stageId"), static_cast<int>(i), chapterCount_, number, title,
                                 BoolOf(chapter, "unlocked"),
                                 chapter.contains("stages") ? chapter["stages"] : nlohmann::ordered_json::array());
        stageNumTexts.push_back(number);
        stageNameTexts.push_back(title);
    }
    engine::ScrollRect* view = activeScrollView();
    if (ScrollRectSnap* snap = snaps[static_cast<size_t>(levelIndex_)].get()) {
        snap->SetScreens(table.positions);
        // The saved scroll value selects the page, so a return from the game opens at the chapter
        // that was left.
        if (view) snap->page = ScrollRectSnap::FindNearest(GameDataCtx::stagePageScrollValue, table.positions);
        if (snap->pageController) snap->pageController->setCurrentPage(snap->page);
    }
    // Start has already set this value, but the container has been given its width since then, and
    // the same fraction now means a different place.
    if (view) view->SetHorizontalNormalizedPosition(GameDataCtx::stagePageScrollValue);
    // Comes after the text lists are filled, because paging reads them through the functions set
    // in Start.
    if (paging) paging->Init(view, levelKey, chapterCount_);
    SelectionScreens::HideLoading();
    // A list can be built more than once, for instance after a try-again, but the introduction
    // starts only with the first.
    if (!isTutorialStarted) {
        isTutorialStarted = true;
        if (SelectionScreens::startStageMapTutorial) SelectionScreens::startStageMapTutorial();
        else QVLOG_Minor("no introduction of the chapter pages in this build", Log::Category::GUI);
    }
    // Comes last because it searches the filled pages and moves the paging prepared above.
    ShowNextLevelPopUp();
}

// Entries are matched to pages by position, not by stageId, so the server must send the chapters
// in the same order in each language. Question buttons, locks and the scroll position are left
// alone.
void LevelMapManager::UpdateStageName(const nlohmann::ordered_json& result) {
    std::vector<EntireStageObject*> pages = Chapters();
    for (size_t i = 0; i < pages.size() && i < result.size(); ++i) {
        const std::string number = TextOf(result[i], "stageName");
        const std::string title = TextOf(result[i], "learningObjective");
        pages[i]->UpdateLevelName(number, title);
        if (i < stageNumTexts.size()) stageNumTexts[i] = number;
        if (i < stageNameTexts.size()) stageNameTexts[i] = title;
    }
    // Paging shows texts of its own, taken from the two lists just changed.
    if (paging) paging->UpdateTexts();
}

// Opens the chosen question once after a return to the map. The request flag is cleared whether
// the question is found or not, so a later list does not open it again.
void LevelMapManager::ShowNextLevelPopUp() {
    if (!GameDataCtx::showNextLevelPopUp) return;
    auto* account = Singleton<AccountManager>::Instance();
    const int chosen = account ? account->ChosenStageId() : 0;
    std::vector<EntireStageObject*> pages = Chapters();
    for (size_t page = 0; page < pages.size(); ++page) {
        for (LevelStageObject* button : pages[page]->StageButtons()) {
            // A hidden button can still hold the stageId of an earlier list and must not match.
            if (!button->gameObject()->activeSelf() || button->stageId != chosen) continue;
            button->SetStageLevel();
            if (paging) paging->JumpToPage(static_cast<int>(page));
            if (ScrollRectSnap* snap = snaps[static_cast<size_t>(levelIndex_)].get()) {
                // Paging and snap each keep a page number, so a jump has to be told to both.
                snap->page = static_cast<int>(page);
                if (snap->pageController) snap->pageController->setCurrentPage(snap->page);
            }
            GameDataCtx::showNextLevelPopUp = false;
            return;
        }
    }
    GameDataCtx::showNextLevelPopUp = false;
}

void LevelMapManager::OpenLockedDialog(const std::string& messageKey) {
    auto* language = Singleton<LanguageManager>::Instance();
    // Without a language manager the key itself is shown, so the dialog is not left with an older
    // message.
    if (lockedDialogText) lockedDialogText->text = language ? language->GetWord(messageKey) : messageKey;
    engine::SetActive(lockedDialog, true);
}

void LevelMapManager::CloseLockedDialog() { engine::SetActive(lockedDialog, false); }

void LevelMapManager::OpenDescriptionPanel(const StageInfo& info) {
    StageDescriptionPanel* large = stageDescriptionPanel.get();
    StageDescriptionPanel* small = stageDescriptionPanelSmall.get();
    StageDescriptionPanel* shown = large;
    std::string text;
    std::string image;
    if (info.imagesAndText.empty()) {
        QVLOG_Normal("no image and text ", Log::Category::GUI);
        image = DefaultBriefingImage;
    } else {
        const ImagesAndText& first = info.imagesAndText.front();
        // The small panel is for a text without an image. A first entry with an image, or with
        // neither, stays on the large panel, and so does each entry when there is no small one.
        // Entries after the first are not shown.
        if (first.image.empty() && !first.text.empty() && small) shown = small;
        text = first.text;
        image = first.image;
    }
    if (!shown) return;
    StageDescriptionPanel* other = shown == large ? small : large;
    // The previous briefing may have used the other panel, and both would be visible together
    // without this.
    if (other) other->gameObject()->SetActive(false);
    shown->gameObject()->SetActive(true);
    shown->SetObjectiveText(info.objective);
    shown->SetImageText(text, image);
    if (ReadAloud::IsOn()) engine::Singleton<ReadAloud>::Instance()->Speak(info.objective + ". " + text);
}

void LevelMapManager::CloseDescriptionPanel() {
    SelectionScreens::Track("tap_mission_close");
    if (ReadAloud::IsOn()) engine::Singleton<ReadAloud>::Instance()->Stop();
    // Which of the two panels is open is not recorded, so both are closed.
    if (stageDescriptionPanel) stageDescriptionPanel->gameObject()->SetActive(false);
    if (stageDescriptionPanelSmall) stageDescriptionPanelSmall->gameObject()->SetActive(false);
    // OpenDescriptionPanel does not touch the arrow; it is switched on here only in tutorial state
    // 1, which GoToGame ends by setting state 2.
    if (SelectionScreens::TutorialState() == 1 && SelectionScreens::setStageMapTutorialArrowActive)
        SelectionScreens::setStageMapTutorialArrowActive(true);
}

void LevelMapManager::SaveScrollValue() {
    if (engine::ScrollRect* view = activeScrollView())
        GameDataCtx::stagePageScrollValue = view->horizontalNormalizedPosition();
}

void LevelMapManager::GoToGame() {
    SelectionScreens::Track("tap_mission_start");
    SelectionScreens::ShowLoading();
    // Has to happen while the scroll view still exists, before the scene is changed.
    SaveScrollValue();
    // Undoes the mode that LevelDeveloperButton::GoToGame switches on.
    GameDataCtx::isDeveloperMode = false;
    SelectionScreens::SetTutorialState(2);
    GameDataCtx::isSinglePlayer = true;
    engine::SceneManager::LoadScene(SelectionScreens::GameScene);
}

// Unlike GoToGame this does not save the scroll position, so the value from the last save stays in
// place.
void LevelMapManager::BackButton() {
    SelectionScreens::Track("tap_back_to_level");
    SelectionScreens::ShowLoading();
    engine::SceneManager::LoadScene(SelectionScreens::LevelMapScene);
}

// Keeps the rocket on one button at a time. A second tap on the same button leaves it on, and a
// null argument hides the old rocket without showing a new one.
void LevelMapManager::UpdateLastStageButton(LevelStageObject* stageObject) {
    if (lastStageObject && lastStageObject.get() != stageObject) engine::SetActive(lastStageObject->rocketShip, false);
    lastStageObject = stageObject;
    if (stageObject) engine::SetActive(stageObject->rocketShip, true);
}

// Looks upwards from the button for its page and leaves the start button on that page only. For
// null, or a button outside the pages, holder matches no page and all start buttons are hidden.
void LevelMapManager::ActivateStartButton(LevelStageObject* clickedStageButton) {
    EntireStageObject* holder = clickedStageButton ? clickedStageButton->gameObject()->GetComponentInParent<EntireStageObject>() : nullptr;
    for (EntireStageObject* page : Chapters()) engine::SetActive(page->startButton, page == holder);
}

void LevelMapManager::ArrowClicked(bool isLeft) {
    if (!paging) return;
    paging->ArrowClicked(isLeft);
    if (ScrollRectSnap* snap = snaps[static_cast<size_t>(levelIndex_)].get()) {
        snap->LerpH = snap->LerpV = false;
        // Paging has to move first: the snap and its page controller copy the resulting number and
        // do not count for themselves.
        snap->page = paging->currentPageNum;
        if (snap->pageController) snap->pageController->setCurrentPage(snap->page);
    }
}
