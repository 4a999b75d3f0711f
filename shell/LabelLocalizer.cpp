/*
 * Writes words and fonts into a list of labels, at start and after each language change. LabelKeys
 * gives the keys, Refresh pairs them with the labels by index, and AfterRefresh lets a derived
 * class adjust the result.
 */
#include "shell/LabelLocalizer.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"
#include "shell/LanguageManager.h"

#include <algorithm>

// listenerId_ is left out on purpose and stays 0. With a copied id, destroying the copy would
// remove the original's listener.
LabelLocalizer::LabelLocalizer(const LabelLocalizer& other)
    : engine::Component(other), localizedLabels(other.localizedLabels), labelKeys(other.labelKeys) {}

LabelLocalizer::~LabelLocalizer() { stopListening(); }

void LabelLocalizer::Start() {
    if (listenerId_ == 0) {
        engine::Ref<LabelLocalizer> self(this);
        listenerId_ = LanguageManager::AddLangChangeListener([self] {
            if (LabelLocalizer* live = self.get()) live->Refresh();
        });
    }
    Refresh();
}

void LabelLocalizer::OnDestroy() { stopListening(); }

void LabelLocalizer::stopListening() {
    // Both OnDestroy and the destructor come here; resetting the id to 0 makes the second call do
    // nothing.
    if (listenerId_ == 0) return;
    LanguageManager::RemoveLangChangeListener(listenerId_);
    listenerId_ = 0;
}

void LabelLocalizer::RemapReferences(const engine::CloneMap& map) {
    for (auto& label : localizedLabels) map.Remap(label);
}

void LabelLocalizer::Refresh() {
    LanguageManager* lm = engine::Singleton<LanguageManager>::Instance();
    if (!lm) return;
    const std::vector<std::string> keys = LabelKeys();
    if (keys.size() != localizedLabels.size())
        QVLOG_Minor(name() + " has " + std::to_string(localizedLabels.size()) + " labels for " +
                        std::to_string(keys.size()) + " keys",
                    Log::Category::GUI);

    const std::string font = lm->GetFont();
    for (auto& ref : localizedLabels)
        if (engine::Label* label = ref.get()) label->font = font;
    // The shorter list sets the limit: 5 keys with 4 labels fill 4 labels, and the mismatch is
    // only logged.
    size_t n = std::min(keys.size(), localizedLabels.size());
    for (size_t i = 0; i < n; ++i) {
        engine::Label* label = localizedLabels[i].get();
        if (label && !keys[i].empty()) label->text = lm->GetWord(keys[i]);
    }
    AfterRefresh();
}
