/*
 * Shows the terms text in the current language and switches the panel between its forced and free
 * forms. Show sets the controls on each call, but reloads the words and the terms file only when
 * the language differs from the one last loaded. Loading goes from the localized labels to the
 * file's text and font, and then to the height of the scrolling area. The manager decides what a
 * tap means; this class only changes what is seen.
 */
#include "shell/TNCPanelView.h"

#include "config/GameManager.h"
#include "engine/Singleton.h"
#include "shell/LanguageManager.h"

#include "engine/UIGeometry.h"
#include "engine/UIInputField.h"

#include <algorithm>
#include <fstream>
#include <sstream>

void TNCPanelView::RemapReferences(const engine::CloneMap& map) {
    map.Remap(wholePanelObject);
    map.Remap(closeBtn);
    map.Remap(acceptToggle);
    map.Remap(acceptBtn);
    map.Remap(acceptUIBase);
    map.Remap(tncContentText);
    map.Remap(titleText);
    map.Remap(acceptDescText);
    map.Remap(acceptBtnText);
}

void TNCPanelView::Show(bool isForceAccept) {
    // The controls are set before the language check, because the same text may be shown forced
    // one time and free the next.
    if (closeBtn) closeBtn->gameObject()->SetActive(!isForceAccept);
    engine::SetActive(acceptUIBase, isForceAccept);
    if (isForceAccept) SetAcceptDisplay(false, true);
    auto* language = engine::Singleton<LanguageManager>::Instance();
    // Without a language manager English stands in, so the comparison below still has a value to
    // work with.
    const LangType current = language ? language->Lang() : LangType::English;
    // The optional is empty before the first showing, so the first call always loads. After that,
    // reopening in the same language skips reading the file and measuring the text.
    if (previousLangTypeWhenShow && *previousLangTypeWhenShow == current) {
        engine::SetActive(wholePanelObject, true);
        return;
    }
    SetLocalization();
    SetTNCContent();
    previousLangTypeWhenShow = current;
    // Turned on last, so the panel does not appear with the previous language's words.
    engine::SetActive(wholePanelObject, true);
}

void TNCPanelView::Hide() { engine::SetActive(wholePanelObject, false); }

void TNCPanelView::SetAcceptDisplay(bool isAccept) { SetAcceptDisplay(isAccept, false); }

void TNCPanelView::SetAcceptDisplay(bool isAccept, bool isNeedToControlToggle) {
    // Show uses this to put the switch back. Setting it without notifying keeps the reset from
    // coming back through onValueChanged as if the player had tapped; a real tap passes false, as
    // the switch has already moved.
    if (isNeedToControlToggle && acceptToggle) acceptToggle->SetIsOnWithoutNotify(isAccept);
    if (acceptBtn) acceptBtn->SetIsInteractable(isAccept);
}

void TNCPanelView::SetLocalization() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language) return;
    LanguageManager::LabelToKeyDict words;
    // Labels that are not set are left out one by one, so a panel lacking one of them still gets
    // the others' words.
    if (titleText) words.emplace_back(titleText.get(), "TNC_TITLE");
    if (acceptDescText) words.emplace_back(acceptDescText.get(), "TNC_ACCEPT_DESC");
    if (acceptBtnText) words.emplace_back(acceptBtnText.get(), "TNC_ACCEPT_BTN_TEXT");
    language->SetWord(words);
}

void TNCPanelView::SetTNCContent() {
    if (!tncContentText) return;
    const std::string path = GameManager::GetTNCPPFilePathForDisplay();
    // Binary mode passes the file's bytes to the label unchanged, with no line-end translation on
    // any platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // No terms file for the language nor for English: the panel says so instead of staying blank.
        QVLOG_Important("no terms file to show: " + path, Log::Category::GUI);
        auto* language = engine::Singleton<LanguageManager>::Instance();
        tncContentText->text = language ? language->GetWord("TNC_NOT_AVAILABLE") : std::string();
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    tncContentText->text = text.str();
    if (auto* language = engine::Singleton<LanguageManager>::Instance()) tncContentText->font = language->GetFont();
    // Must follow the new text and font size of the label, since the height is worked out from
    // them.
    FitContentToText();
}

void TNCPanelView::FitContentToText() {
    // The scrolling area is as tall as the text needs: lines wrapped at about half the font size
    // per character of the label's width (wide scripts take more room, which only adds space).
    engine::GameObject* content = tncContentText->gameObject();
    // With font size 20, line spacing 1 and width 400, a line holds 400 / 10 = 40 characters. A
    // paragraph of 100 characters counts 1 + 100 / 40 = 3 lines, and the height becomes 3 * 20 *
    // 1.3 + 20 = 98, unless the parent is taller.
    const float size = static_cast<float>(tncContentText->fontSize) * tncContentText->lineSpacing;
    const float width = std::max(1.0f, engine::UI::LocalSize(content).x);
    // At least one character per line: a very narrow label would otherwise give 0 and the loop
    // below would divide by it.
    const size_t perLine = std::max<size_t>(1, static_cast<size_t>(width / (tncContentText->fontSize * 0.5f)));
    size_t lines = 0;
    std::istringstream text(tncContentText->text);
    // The 1 makes an empty line count as a line. Length is taken in characters, not bytes, so
    // multi-byte scripts are not counted several times over. A paragraph that fills its last line
    // exactly gets one line too many, which only adds space.
    for (std::string line; std::getline(text, line);) lines += 1 + engine::Utf8Length(line) / perLine;
    const float least = content->parent() ? engine::UI::LocalSize(content->parent()).y : 0.0f;
    // Never lower than the parent, so a short text still fills the visible area; the extra
    // font-size term leaves room below the last line.
    content->rect.sizeDelta.y = std::max(least, static_cast<float>(lines) * size * 1.3f + size);
}
