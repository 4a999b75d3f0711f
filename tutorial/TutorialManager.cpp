/*
 * Runs the text panel shared by the tutorials: a text is typed out one prefix at a time, and
 * closing the panel passes control on according to the active scene. Callers set the text first
 * and then open the panel. A close may lead straight to the next text through a callback, so the
 * old text is fully wound up before anyone is told.
 */
#include "tutorial/TutorialManager.h"

#include "shell/ReadAloud.h"

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"
#include "tutorial/InGameTutorial.h"

#include <vector>

namespace {

// The prefixes of text, one per UTF-16 unit: a character of two units shows on the second.
std::vector<std::string> TypedPrefixes(const std::string& text) {
    // Starts with an empty prefix, so empty text still yields one entry, which blanks the label.
    // "aé" gives "", "a", "aé".
    std::vector<std::string> out{""};
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Text cut off inside a character ends here instead of running past the end. The shortened
        // length is at least 1, so the loop still advances.
        if (i + length > text.size()) length = text.size() - i;
        if (length == 4) out.push_back(out.back());  // outside the basic plane: two units
        i += length;
        out.push_back(text.substr(0, i));
    }
    return out;
}

int StoredInt(const std::string& key, int fallback) { return engine::Preferences::GetInt(key, fallback); }

}  // namespace

void TutorialManager::Awake() { instance = this; }

void TutorialManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void TutorialManager::SetTutorialTexts(const std::string& text) {
    if (tutorialText)
        if (auto* language = engine::Singleton<LanguageManager>::Instance()) tutorialText->font = language->GetFont();
    // Only starts the typing and returns; the spoken version below gets the whole text at once,
    // without waiting for the letters.
    StartCoroutine(TypeText(text));
    if (ReadAloud::IsOn()) engine::Singleton<ReadAloud>::Instance()->Speak(text);
}

// Takes the text by value because the coroutine goes on after the caller's string may be gone. The
// label is tested again after each wait, as it can vanish in between.
engine::Task TutorialManager::TypeText(std::string text) {
    co_await engine::WaitForSeconds(firstTimeShowDelay);
    for (const std::string& shown : TypedPrefixes(text)) {
        if (tutorialText) tutorialText->text = shown;
        co_await engine::WaitForSeconds(GameDataConstant::typeWriterDelay);
    }
}

void TutorialManager::OpenTutorialPanel() {
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    if (!InGameTutorial::IsTutorialOn() && scene == "LearningCenterLevel" &&
        StoredInt(GameDataConstant::LearningCenterTutorialStateKey, 0) > 2)
        return;
    if (scene == "GameScene" && pauseButton) pauseButton->SetActive(false);
    if (overlay) overlay->SetActive(true);
}

bool TutorialManager::KeepsOverlayOnClose() const {
    auto* account = engine::Singleton<AccountManager>::Instance();
    const int stage = account ? account->ChosenStageId() : 0;
    // The fallbacks 0 and -1 match none of the stages below, so a missing account leaves only the
    // learning centre's test.
    const int level = account ? account->ChosenLevelKey() : -1;
    if (const InGameTutorial* t = InGameTutorial::instance) {
        if (level == 2 && stage == 182 && t->levelTwoStageTwentyEightTutorialState <= 2) return true;
        if (level == 2 && stage == 206 &&
            (t->levelTwoStageFiftyTwoTutorialState == 1 || t->levelTwoStageFiftyTwoTutorialState == 5))
            return true;
        if (level == 1 && stage == 97 && t->level1Stage205TutorialState <= 3) return true;
    }
    // A listed stage is decided by its own test above. When that fails, the overlay closes even if
    // the learning centre's counter is still below 7.
    const bool listedStage = (level == 2 && (stage == 182 || stage == 206)) || (level == 1 && stage == 97);
    if (!listedStage && GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter &&
        StoredInt(GameDataConstant::LearningCenterTutorialStateKey, 0) == 0 && learningCenterTutorialStep &&
        learningCenterTutorialStep() < 7)
        return true;
    return false;
}

void TutorialManager::CloseTutorialPanel() {
    // Decided before the callbacks below run, because they can advance the very counters that
    // KeepsOverlayOnClose reads.
    if (overlay && !KeepsOverlayOnClose()) overlay->SetActive(false);
    // Must come before the callbacks: a callback may start typing the next text, and stopping
    // coroutines after it would kill that one too.
    StopAllCoroutines();
    if (tutorialText) tutorialText->text.clear();

    const std::string scene = engine::SceneManager::GetActiveScene().name;
    if (scene == "LevelMap") {
        // Raises 0 to 1 but leaves 2 alone, so a finished tutorial is not reopened by a later
        // close on this screen.
        if (StoredInt(GameDataConstant::TutorialStateKey, 0) <= 1)
            engine::Preferences::SetInt(GameDataConstant::TutorialStateKey, 1);
    } else if (scene == "StageMap") {
        if (onClosedInStageMap) onClosedInStageMap();
    } else if (scene == "LearningCenterLevel") {
        if (onClosedInLearningCenterLevel) onClosedInLearningCenterLevel();
    } else if (scene == "GameScene") {
        // Comes before InGameTutorial is told: if that opens another text, OpenTutorialPanel hides
        // the button again and it stays hidden.
        if (pauseButton && !IsOpen()) pauseButton->SetActive(true);
        if (InGameTutorial::instance) InGameTutorial::instance->OnTextPanelClosed();
    }
}

void TutorialManager::AdjustFrameSize(bool goShorter) {
    if (!entireFrame) return;
    // Changes the width only; the height is kept.
    entireFrame->rect.sizeDelta.x = goShorter ? kShorterFrameWidth : kFrameWidth;
}
