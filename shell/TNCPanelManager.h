#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "shell/TNCPanelView.h"
#include "telemetry/LogableClass.h"

#include <functional>

// The terms-and-privacy panel: shown forced (only acceptance closes it) or freely (the close
// button closes it); accepting stores the shown terms version as the accepted one.
class TNCPanelManager : public engine::Component, public Quorvane::LogableClass {
public:
    std::function<void()> panelClosedAction;  // called once when the panel closes
    engine::Ref<TNCPanelView> view;
    bool isAccepted = false;

    // Wires the view's close button, switch and accept button.
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void Show(bool isForceAccept, std::function<void()> onPanelClosed);
    void ClosePanel();
    // The account's cached terms version becomes its accepted one.
    void ConfirmAccept();
    void OnAcceptToggleClick(bool isOn);
    void OnAcceptBtnClick();
    void OnCloseBtnClick();

private:
    bool wired_ = false;
};
