/*
 * Shows one hint through the shared text panel and switches the stage map's arrows. StartTutorial
 * only reads the stored state, so each call repeats the hint while that state is 1.
 */
#include "tutorial/StageMapTutorial.h"

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "tutorial/TutorialManager.h"

void StageMapTutorial::Awake() { instance = this; }

void StageMapTutorial::OnDestroy() {
    // Another scene's component may already have taken the pointer, and that one must stay.
    if (instance == this) instance = nullptr;
}

void StageMapTutorial::StartTutorial() {
    if (engine::Preferences::GetInt(GameDataConstant::TutorialStateKey, 0) != 1) return;
    auto* account = engine::Singleton<AccountManager>::Instance();
    // With no account this is false, so the Jupiter text is chosen.
    const bool firstPlanet = account && account->ChosenLevelKey() == 1;
    if (TutorialManager* panel = TutorialManager::instance) {
        if (auto* language = engine::Singleton<LanguageManager>::Instance())
            panel->SetTutorialTexts(language->GetWord(firstPlanet ? WordKeys::TutorialMars : WordKeys::TutorialJupiter));
        panel->OpenTutorialPanel();
    }
    SetActive(stageDescriptionArrow, true);
}

void StageMapTutorial::SetTutorialArrowActive(bool show) {
    SetActive(tutorialCircle, show);
    SetActive(tutorialArrow, show);
}
