#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "shell/LanguageManager.h"
#include "telemetry/LogableClass.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::UI::StandardUI {

// The frame round a popup or another panel: an optional title that follows the language, a
// content area, and listeners told after the panel has hidden.
class StandardPanelBase : public engine::Component, public Quorvane::LogableClass {
public:
    // Told after the panel has hidden; adding and removing are atomic against each other (the
    // same compare-and-swap list as the language-change event).
    using AfterHideEvent = LangChangeEvent;

    StandardPanelBase() = default;
    // A copy (from a template) has no listeners and no language subscription of its own yet.
    StandardPanelBase(const StandardPanelBase& other);

    engine::Ref<engine::GameObject> contentContainerTransform;
    AfterHideEvent AfterHidePanelEvent;
    engine::Ref<engine::Label> titleText;
    LanguageManager::LabelToKeyDict labelToKeyDict;
    LanguageManager::LabelToParamsDict labelToParamsDict;
    bool isAddedLangChangedEvent = false;
    bool isTitleShown = false;
    bool isReadyToDestroy = false;
    bool isInitialized = false;

    virtual void SetAdditionalInfo(const std::vector<std::any>& additionalInfo) = 0;
    virtual void SetTitleActive(bool isShowTitle) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;

    // Once per frame object; later calls do nothing.
    void InitPanel_LocalizedTitle(const std::string& titleStrKey, const std::vector<std::string>& titleStrParams,
                                  const std::vector<std::any>& additionalInfo,
                                  std::function<void()> onPanelRequestToHide);
    void InitPanel(const std::string& titleStr, const std::vector<std::any>& additionalInfo,
                   std::function<void()> onPanelRequestToHide);
    void SetLocalizedTitle(const std::string& titleStrKey, const std::vector<std::string>& titleStrParams);
    void SetTitle(const std::string& titleStr);
    void ShowTitle();
    void HideTitle();
    engine::GameObject* GetContentContainerTransform() const { return contentContainerTransform.get(); }
    bool GetIsReadyToDestroy() const { return isReadyToDestroy; }
    // Tells the after-hide listeners.
    void AfterHidePanelAction();
    AfterHideEvent::ListenerId AddAfterHidePanelListener(std::function<void()> listener) {
        return AfterHidePanelEvent.Add(std::move(listener));
    }
    bool RemoveAfterHidePanelListener(AfterHideEvent::ListenerId id) { return AfterHidePanelEvent.Remove(id); }

    void OnLangChanged();
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void forgetTitleLabel();
    std::optional<LangChangeEvent::ListenerId> langListener_;
};

}  // namespace Quorvane::UI::StandardUI
