/*
 * Drives the terms panel: it wires the view's controls to its own handlers, keeps whether the
 * switch is on, and stores the accepted terms version. Show resets the state and keeps the
 * caller's callback; the close button and an allowed accept both end in ClosePanel, which hides
 * the view and runs that callback once. The tap events go to the log manager if there is one.
 */
#include "shell/TNCPanelManager.h"

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "telemetry/PLLogManager.h"

namespace {
void Track(const std::string& tracker) {
    if (auto* log = engine::Singleton<PLLogManager>::Instance()) log->LogEvent(tracker);
}
}  // namespace

void TNCPanelManager::RemapReferences(const engine::CloneMap& map) { map.Remap(view); }

void TNCPanelManager::Start() {
    // Show calls this too, so the flag keeps each control from getting its listener twice, which
    // would run every handler two times per tap. Without a view the flag stays false and a later
    // call can still do the wiring.
    if (wired_ || !view) return;
    wired_ = true;
    // The listeners belong to the controls, which may outlive this component, so they hold a Ref
    // and test it first.
    engine::Ref<TNCPanelManager> self(this);
    if (view->closeBtn)
        view->closeBtn->onClick.AddListener([self] {
            if (self) self->OnCloseBtnClick();
        });
    if (view->acceptToggle)
        view->acceptToggle->onValueChanged.AddListener([self](bool isOn) {
            if (self) self->OnAcceptToggleClick(isOn);
        });
    if (view->acceptBtn)
        view->acceptBtn->onClick.AddListener([self] {
            if (self) self->OnAcceptBtnClick();
        });
}

void TNCPanelManager::Show(bool isForceAccept, std::function<void()> onPanelClosed) {
    Start();  // a panel shown in the frame it was made is wired already
    if (!isForceAccept) Track("tap_tnp_open");
    // The view turns its switch off without notifying, so OnAcceptToggleClick does not run then
    // and an acceptance left from an earlier showing has to be cleared here.
    isAccepted = false;
    panelClosedAction = std::move(onPanelClosed);
    if (view) view->Show(isForceAccept);
}

void TNCPanelManager::OnAcceptToggleClick(bool isOn) {
    isAccepted = isOn;
    // The one-argument form changes only the accept button; the switch already shows the new
    // value, as it sent this event.
    if (view) view->SetAcceptDisplay(isOn);
}

void TNCPanelManager::OnAcceptBtnClick() {
    // Checks the manager's own state as well as the button's, so a direct call with the switch off
    // neither stores a version nor closes the panel.
    if (!isAccepted) return;
    Track("tap_tnp_continue");
    // The version is stored before closing, so the close callback already finds it in the
    // preferences.
    ConfirmAccept();
    ClosePanel();
}

void TNCPanelManager::OnCloseBtnClick() {
    Track("tap_tnp_close");
    ClosePanel();
}

void TNCPanelManager::ConfirmAccept() {
    const std::string cached = engine::Preferences::GetString(GameDataConstant::CachedTNCPPVersionKey, "");
    engine::Preferences::SetString(GameDataConstant::UserAcceptedTNCPPVersionKey, cached);
    QVLOG_Normal("terms version accepted: " + cached, Log::Category::General);
}

void TNCPanelManager::ClosePanel() {
    if (view) view->Hide();
    if (panelClosedAction) {
        // The action is taken out of the member before it runs. A callback that calls Show again
        // can then store a new action without it being cleared afterwards, and one that calls
        // ClosePanel again does not run itself a second time.
        std::function<void()> closed = std::move(panelClosedAction);
        panelClosedAction = nullptr;
        closed();
    }
}
