/*
 * Fetches the list of levels from the server and shows it as one cloned object per level. The
 * first answer creates the objects; later ones, such as after a language change, only replace
 * their texts. Start, the language listener and the retry button all lead to GetAllLevels, whose
 * answer goes to OnListAnswer or, on a server error, to the error message. Callbacks hold a Ref
 * and test it, since the answer may come after this object is gone.
 */
#include "progression/ChooseLevelManager.h"

#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "progression/SelectionAnswer.h"
#include "progression/SelectionScreens.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "tutorial/TutorialManager.h"

using engine::GameObject;
using engine::Ref;
using engine::Singleton;

namespace {

// A missing key, a null, a fraction or a number sent as text such as "5" all give 0.
int IntOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Values that are not strings come back as their JSON text, so the number 5 gives "5"; a missing
// key or a null gives an empty string.
std::string TextOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

void ChooseLevelManager::Awake() { instance = this; }

void ChooseLevelManager::OnDestroy() {
    // Another manager may have set instance in its own Awake by now, and that one must stay.
    if (instance == this) instance = nullptr;
    // The listener list is outside this object, so the entry is removed here, or it would outlive
    // the manager.
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
}

void ChooseLevelManager::Start() {
    GameDataCtx::stagePageScrollValue = 0;
    GameDataCtx::isDeveloperMode = false;
    engine::SetActive(errorMessage, false);
    Ref<ChooseLevelManager> self(this);
    langListener_ = LanguageManager::AddLangChangeListener([self] {
        if (self) self->GetAllLevels();
    });
    GetAllLevels();
}

void ChooseLevelManager::GetAllLevels() {
    auto* api = Singleton<APICallHandler>::Instance();
    if (!api) return;
    Ref<ChooseLevelManager> self(this);
    api->GetLevelList(
        [self](const ServerResponse& response) {
            if (self) self->OnListAnswer(response.serverResponseCode);
        },
        [self](const ErrorResponse&) {
            if (!self) return;
            self->QVLOG_Important("Server error", Log::Category::Network);
            self->ShowErrorMessage();
        });
}

void ChooseLevelManager::TryAgainButton() {
    engine::SetActive(errorMessage, false);
    SelectionScreens::ShowLoading();
    GetAllLevels();
}

void ChooseLevelManager::ShowErrorMessage() {
    SelectionScreens::HideLoading();
    engine::SetActive(errorMessage, true);
}

void ChooseLevelManager::OnListAnswer(const std::string& body) {
    std::optional<SelectionAnswer> read = SelectionScreens::ReadListAnswer(
        body, [this] { ShowErrorMessage(); },
        [this](const std::string& line) { QVLOG_Important(line, Log::Category::Network); });
    // Nothing usable was read, so the list stays as it was.
    if (!read) return;
    const SelectionAnswer& answer = *read;
    // Taken before CreateAllLevels fills levels_, because the welcome text further down needs it
    // too. If an answer held no levels, the next one still counts as the first.
    const bool firstList = levels_.empty();
    // Shown first: the entries' picture tasks run only on active objects.
    engine::SetActive(levelList, true);
    if (firstList) CreateAllLevels(answer.result);
    else UpdateLevelLanguage(answer.result);
    if (onLevelsListed) {
        std::vector<int> ids;
        for (const auto& entry : answer.result) ids.push_back(IntOf(entry, "id"));
        onLevelsListed(ids);
    }
    SelectionScreens::HideLoading();
    if (firstList && SelectionScreens::TutorialState() == 0) {
        auto* language = Singleton<LanguageManager>::Instance();
        auto* account = Singleton<AccountManager>::Instance();
        // Without a language manager the key itself serves as the text.
        std::string text = language ? language->GetWord(WordKeys::WelcomeAboard) : std::string(WordKeys::WelcomeAboard);
        const std::string name = account ? account->DisplayName() : "";
        // Replaces only the first "{1}", which is 3 characters long: "Hello {1}!" with the name
        // "Player7" becomes "Hello Player7!".
        if (auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, name);
        if (TutorialManager* panel = TutorialManager::instance) {
            panel->SetTutorialTexts(text);
            panel->OpenTutorialPanel();
        } else {
            QVLOG_Normal("no tutorial text panel in this scene; the welcome is not shown", Log::Category::GUI);
        }
    }
}

void ChooseLevelManager::CreateAllLevels(const nlohmann::ordered_json& result) {
    GameObject* original = levelTemplate.get();
    if (!original) return;
    int key = 0;
    for (const auto& entry : result) {
        // Counts from 1, so the first clone is "Level1"; this is the position in the list, not the
        // server's id.
        ++key;
        GameObject* made = GameObject::Instantiate(original, levelParent.get());
        made->name = "Level" + std::to_string(key);
        made->SetActive(true);
        auto* level = made->GetComponent<LevelObject>();
        if (!level) continue;
        level->SetLevelObjectValues(key, IntOf(entry, "id"), TextOf(entry, "levelName"), TextOf(entry, "levelNickname"),
                                    IntOf(entry, "collectedStars"), IntOf(entry, "totalStars"),
                                    TextOf(entry, "imagePath"));
        levels_.emplace_back(level);
    }
}

// Pairs objects and entries by position, not by id, so the answer must keep the order of the first
// list. The shorter side sets the end: with 5 objects and 3 entries, the last 2 keep their old
// texts. Objects that are gone are skipped.
void ChooseLevelManager::UpdateLevelLanguage(const nlohmann::ordered_json& result) {
    for (size_t i = 0; i < levels_.size() && i < result.size(); ++i)
        if (levels_[i]) levels_[i]->UpdateTextValues(TextOf(result[i], "levelName"), TextOf(result[i], "levelNickname"));
}
