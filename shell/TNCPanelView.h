#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "shell/CustomBtnBase.h"
#include "config/LangType.h"
#include "telemetry/LogableClass.h"

#include <optional>

// The terms-and-privacy panel's objects: the scrolling terms text, the close button, and the
// acceptance switch with its accept button.
class TNCPanelView : public engine::Component, public Quorvane::LogableClass {
public:
    engine::Ref<engine::GameObject> wholePanelObject;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Toggle> acceptToggle;
    engine::Ref<CustomBtnBase> acceptBtn;
    engine::Ref<engine::GameObject> acceptUIBase;  // the switch and the accept button together
    engine::Ref<engine::Label> tncContentText;
    engine::Ref<engine::Label> titleText;
    engine::Ref<engine::Label> acceptDescText;
    engine::Ref<engine::Label> acceptBtnText;
    // The language of the text now loaded in the panel.
    std::optional<LangType> previousLangTypeWhenShow;

    // Forced: no close button, the acceptance switch off and the accept button disabled.
    void Show(bool isForceAccept);
    void Hide();
    void SetAcceptDisplay(bool isAccept);
    void SetAcceptDisplay(bool isAccept, bool isNeedToControlToggle);
    void SetLocalization();
    // The terms file of the current language, else the English one.
    void SetTNCContent();
    // The terms text's scrolling content grows to the height the text needs.
    void FitContentToText();

    void RemapReferences(const engine::CloneMap& map) override;
};
