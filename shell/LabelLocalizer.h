#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableClass.h"

#include <string>
#include <vector>

// Fills a screen's fixed labels from localization keys when the screen starts and again on
// every language change; stops listening when destroyed. A refresh first gives every label the
// current language's font, then label i the word of key i (an empty key sets the font only).
//
// A screen's localizer derives from this, names itself after the screen ("...LanguageManager")
// and lists its keys in LabelKeys(); the scene gives the labels in the same order. For a one-off
// list, labelKeys can be set instead of deriving.
class LabelLocalizer : public engine::Component, public Quorvane::LogableClass {
public:
    LabelLocalizer() = default;
    LabelLocalizer(const LabelLocalizer& other);  // a copy (from a template) subscribes on its own
    ~LabelLocalizer() override;

    std::vector<engine::Ref<engine::Label>> localizedLabels;
    std::vector<std::string> labelKeys;

    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void Refresh();
    bool isListening() const { return listenerId_ != 0; }

protected:
    // The key of each label, in label order.
    virtual std::vector<std::string> LabelKeys() const { return labelKeys; }
    // After the labels are filled (screens with size or position rules per language).
    virtual void AfterRefresh() {}

private:
    void stopListening();
    LangChangeEvent::ListenerId listenerId_ = 0;
};
