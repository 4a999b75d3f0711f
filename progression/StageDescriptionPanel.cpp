/*
 * Fills the briefing panel with a numbered title, translated labels, a picture and an objective
 * that a coroutine types out. Start subscribes to language changes and OnDestroy unsubscribes;
 * each change rewrites fonts and labels, and on a visible panel the title too. typing_ holds the
 * one running coroutine, which is stopped before a new text starts and when the panel is disabled.
 */
#include "progression/StageDescriptionPanel.h"

#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"

#include <filesystem>

namespace fs = std::filesystem;
using engine::Singleton;

namespace {

// Counts UTF-8 characters, so typing never cuts one in half.
std::vector<size_t> CharacterEnds(const std::string& text) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have 10 as their top bits, so a character ends where the next
        // byte is not one. "aé" is the bytes 61 C3 A9 and gives the ends 1 and 3.
        const bool nextIsContinuation =
            i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (!nextIsContinuation) ends.push_back(i + 1);
    }
    return ends;
}

std::string PictureLanguageFolder() {
    auto* language = Singleton<LanguageManager>::Instance();
    const LangType lang = language ? language->Lang() : LangType::English;
    if (lang == LangType::SimplifiedChinese) return "sc";
    if (lang == LangType::TraditionalChinese) return "tc";
    return "en";
}

}  // namespace

void StageDescriptionPanel::RemapReferences(const engine::CloneMap& map) {
    map.Remap(numberText);
    map.Remap(objectiveText);
    map.Remap(pictureText);
    map.Remap(pictureTextBox);
    map.Remap(picture);
    for (auto& label : localizedLabels) map.Remap(label);
}

void StageDescriptionPanel::Start() {
    engine::Ref<StageDescriptionPanel> self(this);
    langListener_ = LanguageManager::AddLangChangeListener([self] {
        if (self) self->OnLangChanged();
    });
    OnLangChanged();
}

void StageDescriptionPanel::OnDestroy() {
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
}

void StageDescriptionPanel::OnEnable() {
    auto* language = Singleton<LanguageManager>::Instance();
    auto* account = Singleton<AccountManager>::Instance();
    if (!numberText) return;
    numberText->text = (language ? language->GetWord(WordKeys::Mission) : std::string(WordKeys::Mission)) + " " +
                       std::to_string(account ? account->ChosenStageNum() : 0);
}

void StageDescriptionPanel::OnDisable() {
    typing_.Stop();
    if (objectiveText) objectiveText->text.clear();
}

void StageDescriptionPanel::OnLangChanged() {
    auto* language = Singleton<LanguageManager>::Instance();
    if (!language) return;
    const std::string font = language->GetFont();
    // Labels and keys are matched by position, so the order of localizedLabels has to follow
    // LabelKeys; surplus entries on either side are ignored. Only the first label gets the dashes
    // around its word.
    for (size_t i = 0; i < localizedLabels.size() && i < LabelKeys.size(); ++i) {
        engine::Label* label = localizedLabels[i].get();
        if (!label) continue;
        label->font = font;
        const std::string word = language->GetWord(LabelKeys[i]);
        label->text = i == 0 ? "- " + word + " -" : word;
    }
    for (auto* label : {objectiveText.get(), numberText.get(), pictureText.get()})
        if (label) label->font = font;
    // The title contains a translated word as well, and OnEnable is what builds it.
    if (gameObject()->activeInHierarchy()) OnEnable();
}

void StageDescriptionPanel::SetObjectiveText(const std::string& text) { ShowTypingText(text); }

std::string StageDescriptionPanel::PicturePath(const std::string& stageImagePath) {
    if (stageImagePath.empty()) return "";
    const fs::path root = engine::Application::persistentDataPath();
    // Dropping the root turns "/a/b.png" into "a/b.png"; joined as an absolute path it would
    // replace the data folder instead of extending it. Normalising folds "a/../b.png" to "b.png",
    // so a ".." that remains leads out of the folder and gives an empty result.
    const fs::path relative = fs::path(stageImagePath).relative_path().lexically_normal();
    for (const auto& part : relative)
        if (part == "..") return "";
    std::error_code ec;
    for (const fs::path& file : {root / "Resources" / PictureLanguageFolder() / relative, root / relative})
        if (fs::is_regular_file(file, ec)) return file.string();
    return "";
}

void StageDescriptionPanel::SetImageText(const std::string& stageText, const std::string& stageImagePath) {
    const std::string file = PicturePath(stageImagePath);
    if (!file.empty() && picture) {
        picture->sprite = file;
        picture->gameObject()->SetActive(true);
    }
    engine::SetActive(pictureTextBox, !stageText.empty());
    if (!stageText.empty() && pictureText) pictureText->text = stageText;
}

void StageDescriptionPanel::ShowTypingText(const std::string& fullText) {
    typing_.Stop();
    if (!objectiveText) return;
    if (fullText.empty()) {
        objectiveText->text.clear();
        return;
    }
    objectiveText->text.clear();
    typing_ = StartCoroutine(TypeText(fullText));
}

// The text is taken by value because the coroutine goes on after the caller's string may be gone.
engine::Task StageDescriptionPanel::TypeText(std::string fullText) {
    co_await engine::WaitForSeconds(firstTimeShowDelay);
    const std::vector<size_t> ends = CharacterEnds(fullText);
    // Three characters take four passes: the empty text first, then one, two and three characters.
    // The break spares the wait after the last.
    for (size_t shown = 0; shown <= ends.size(); ++shown) {
        if (objectiveText) objectiveText->text = fullText.substr(0, shown == 0 ? 0 : ends[shown - 1]);
        if (shown == ends.size()) break;
        co_await engine::WaitForSeconds(GameDataConstant::typeWriterDelay);
    }
}
