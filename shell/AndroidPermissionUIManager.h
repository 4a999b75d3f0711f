#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"

#include <optional>
#include <vector>

// The no-permission panel: a screen-covering blocker and a panel whose four labels are the
// title, the message, the quit button and the confirm button (open the settings).
class AndroidPermissionUIManager : public engine::Component {
public:
    static constexpr int kTitle = 0, kMessage = 1, kQuit = 2, kConfirm = 3;

    std::vector<engine::Ref<engine::Label>> localizedLabels;
    engine::Ref<engine::GameObject> permissionOverlay;
    engine::Ref<engine::GameObject> noPermissionPanel;

    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void OnLangChanged();
    void OpenAndroidPermissionPanel();

private:
    std::optional<LangChangeEvent::ListenerId> langListener_;
};
