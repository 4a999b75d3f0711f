/*
 * Restyles one label after a language refresh: English and Spanish share one font size and
 * position, other languages get the second pair.
 */
#include "classroom/LearningCenterLanguageManager.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"
#include "shell/LanguageManager.h"

void LearningCenterLanguageManager::AfterRefresh() {
    // Index 1 is the place of PlayWithFriends in Keys, so reordering Keys must change it too.
    if (localizedLabels.size() < 2 || !localizedLabels[1]) return;
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language) return;
    const LangType lang = language->Lang();
    const bool latin = lang == LangType::English || lang == LangType::Spanish;
    engine::Label* label = localizedLabels[1].get();
    label->fontSize = latin ? englishPlayWithFriendsFontSize : chinesePlayWithFriendsFontSize;
    const engine::Vector3 at = latin ? englishPlayWithFriendsVector : chinesePlayWithFriendsVector;
    label->gameObject()->transform.localPosition = at;
}
