/*
 * Edits a text held as UTF-8 bytes while counting and cutting it by code points. Typing, deleting
 * and assigning all end in set, which applies the limit, refreshes the labels and notifies if
 * asked. Focus is one reference shared by all fields, so activating a field first ends the edit of
 * the one that held it.
 */
#include "engine/UIInputField.h"

#include "engine/GameObject.h"
#include "engine/UIGraphics.h"

namespace engine {
namespace {
Ref<InputField>& focus() {
    static Ref<InputField> f;
    return f;
}
// Bytes of the form 10xxxxxx continue a character, so counting the others counts code points: a
// two-byte "é" counts once.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!continuation(c)) ++n;
    return n;
}

std::string Utf8Prefix(const std::string& s, size_t codePoints) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!continuation(static_cast<unsigned char>(s[i]))) {
            // Cuts at the first byte of the first surplus character, so no character is split: two
            // code points of "aéb" keep three bytes.
            if (seen == codePoints) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

void InputField::set(const std::string& text, bool notify) {
    std::string t = characterLimit > 0 ? Utf8Prefix(text, static_cast<size_t>(characterLimit)) : text;
    // Compared after cutting, so extra text that the limit removes entirely causes neither a
    // refresh nor a notification.
    if (t == text_) return;
    text_ = std::move(t);
    refreshVisuals();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& text) { set(text, true); }
void InputField::SetTextWithoutNotify(const std::string& text) { set(text, false); }

std::string InputField::displayText() const {
    if (contentType == InputContentType::Password) return std::string(Utf8Length(text_), '*');
    return text_;
}

void InputField::refreshVisuals() {
    if (Label* l = textComponent.get()) l->text = displayText();
    if (Label* p = placeholder.get()) p->SetEnabled(text_.empty());
}

bool InputField::isFocused() const { return focus().get() == this; }
InputField* InputField::focused() { return focus().get(); }

void InputField::ActivateInputField() {
    if (!IsInteractable() || isFocused()) return;
    if (InputField* other = focus().get()) other->DeactivateInputField();
    focus() = Ref<InputField>(this);
}

void InputField::DeactivateInputField() {
    if (!isFocused()) return;
    // Released before the event, so a listener finds the field unfocused and a nested
    // DeactivateInputField returns at once instead of ending the edit twice.
    focus().reset();
    onEndEdit.Invoke(text_);
}

void InputField::AppendText(const std::string& typed) {
    // Characters gather in a copy, so a whole typed string gives at most one notification.
    std::string t = text_;
    for (size_t i = 0; i < typed.size();) {
        unsigned char c = static_cast<unsigned char>(typed[i]);
        size_t len = 1;
        while (i + len < typed.size() && continuation(static_cast<unsigned char>(typed[i + len]))) ++len;
        std::string ch = typed.substr(i, len);
        i += len;
        bool ok = true;
        if (contentType == InputContentType::IntegerNumber) {
            ok = (c >= '0' && c <= '9') || (c == '-' && t.empty());
        } else if (contentType == InputContentType::DecimalNumber) {
            // The tests look at the text built so far, existing text included: typing "2-3.x"
            // after "1" gives "123.".
            ok = (c >= '0' && c <= '9') || (c == '-' && t.empty()) || (c == '.' && t.find('.') == std::string::npos);
        }
        if (c == '\n' || c == '\r') ok = false;
        if (!ok) continue;
        if (characterLimit > 0 && Utf8Length(t) >= static_cast<size_t>(characterLimit)) break;
        t += ch;
    }
    set(t, true);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    size_t n = Utf8Length(text_);
    set(Utf8Prefix(text_, n - 1), true);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) ActivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (isFocused()) focus().reset();  // no end-of-edit while the field goes away
}

void InputField::RemapReferences(const CloneMap& map) {
    map.Remap(textComponent);
    map.Remap(placeholder);
}

}  // namespace engine
