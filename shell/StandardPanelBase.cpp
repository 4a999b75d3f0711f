/*
 * Holds the part of a panel frame that does not depend on its look: one-time set-up, the title and
 * the after-hide listeners. Derived classes supply Show, Hide, SetTitleActive and
 * SetAdditionalInfo, which the set-up calls here rely on. A localized title is recorded as a label
 * and key pair, filled in at once and filled in again on each language change through a single
 * subscription. OnDestroy ends that subscription.
 */
#include "shell/StandardPanelBase.h"

#include "engine/Singleton.h"

#include <algorithm>

namespace Quorvane::UI::StandardUI {

// The label dictionaries are left out because they are keyed by raw pointers to the source's
// labels. The initialized and subscribed flags start false, so the copy can be set up once itself
// and subscribes for itself. The two object references still name the source's objects until
// RemapReferences runs.
StandardPanelBase::StandardPanelBase(const StandardPanelBase& other)
    : engine::Component(other),
      Quorvane::LogableClass(other),
      contentContainerTransform(other.contentContainerTransform),
      titleText(other.titleText),
      isTitleShown(other.isTitleShown),
      isReadyToDestroy(other.isReadyToDestroy) {}

void StandardPanelBase::RemapReferences(const engine::CloneMap& map) {
    map.Remap(contentContainerTransform);
    map.Remap(titleText);
}

void StandardPanelBase::InitPanel_LocalizedTitle(const std::string& titleStrKey,
                                                 const std::vector<std::string>& titleStrParams,
                                                 const std::vector<std::any>& additionalInfo,
                                                 std::function<void()> onPanelRequestToHide) {
    // A second call returns before anything is applied, so its title, its additional info and its
    // hide callback are all dropped. The flag is shared with InitPanel: whichever of the two runs
    // first wins.
    if (isInitialized) return;
    isInitialized = true;
    SetLocalizedTitle(titleStrKey, titleStrParams);
    SetAdditionalInfo(additionalInfo);
    // An empty std::function would throw when invoked, so only a callable one joins the listeners.
    if (onPanelRequestToHide) AfterHidePanelEvent.Add(std::move(onPanelRequestToHide));
}

void StandardPanelBase::InitPanel(const std::string& titleStr, const std::vector<std::any>& additionalInfo,
                                  std::function<void()> onPanelRequestToHide) {
    if (isInitialized) return;
    isInitialized = true;
    SetTitle(titleStr);
    SetAdditionalInfo(additionalInfo);
    if (onPanelRequestToHide) AfterHidePanelEvent.Add(std::move(onPanelRequestToHide));
}

// Removes the title's key and its parameters together. Keys are appended to a list, so without
// this a second localized title would leave two entries for one label; and since parameters are
// written only when there are some, a title without any would inherit the previous title's.
void StandardPanelBase::forgetTitleLabel() {
    engine::Label* label = titleText.get();
    std::erase_if(labelToKeyDict, [label](const auto& entry) { return entry.first == label; });
    labelToParamsDict.erase(label);
}

// Without a title label nothing changes, not even isTitleShown. An empty key hides the title and
// leaves the label with no entry, so a later language change does not write to it.
void StandardPanelBase::SetLocalizedTitle(const std::string& titleStrKey, const std::vector<std::string>& titleStrParams) {
    if (!titleText) return;
    forgetTitleLabel();
    if (titleStrKey.empty()) {
        isTitleShown = false;
        SetTitleActive(false);
        return;
    }
    isTitleShown = true;
    SetTitleActive(true);
    labelToKeyDict.emplace_back(titleText.get(), titleStrKey);
    if (!titleStrParams.empty()) labelToParamsDict[titleText.get()] = titleStrParams;
    // Subscribes on the first localized title only; later titles just change the dictionaries that
    // the same listener reads.
    if (!isAddedLangChangedEvent) {
        isAddedLangChangedEvent = true;
        // The listener holds a Ref and tests it before use, so a call that arrives after the panel
        // is gone does nothing.
        engine::Ref<StandardPanelBase> self(this);
        langListener_ = LanguageManager::AddLangChangeListener([self] {
            if (self) self->OnLangChanged();
        });
    }
    // The listener speaks only on a later change, so the current language's words have to be put
    // in here.
    OnLangChanged();
}

// Shows the given text as it is, with no key lookup. An empty text hides the title but leaves the
// label's old text in place, so ShowTitle would bring that text back.
void StandardPanelBase::SetTitle(const std::string& titleStr) {
    if (!titleText) return;
    if (!titleStr.empty()) {
        if (auto* language = engine::Singleton<LanguageManager>::Instance()) titleText->font = language->GetFont();
        titleText->text = titleStr;
        isTitleShown = true;
    } else {
        isTitleShown = false;
    }
    SetTitleActive(isTitleShown);
}

void StandardPanelBase::ShowTitle() {
    isTitleShown = true;
    SetTitleActive(true);
}

void StandardPanelBase::HideTitle() {
    isTitleShown = false;
    SetTitleActive(false);
}

// Hiding itself belongs to the derived class, so the listeners hear of it only when this is called
// once the hiding is done.
void StandardPanelBase::AfterHidePanelAction() { AfterHidePanelEvent.Invoke(); }

// Hands over the whole dictionaries, so entries that other code adds to these public members are
// refreshed along with the title.
void StandardPanelBase::OnLangChanged() {
    if (auto* language = engine::Singleton<LanguageManager>::Instance())
        language->SetWord(labelToKeyDict, &labelToParamsDict, false);
}

// A derived class that overrides this must still call it, or the subscription stays registered.
// Clearing the id makes a second call harmless, and clearing the flag lets a later localized title
// subscribe again.
void StandardPanelBase::OnDestroy() {
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
    isAddedLangChangedEvent = false;
}

}  // namespace Quorvane::UI::StandardUI
