#pragma once

#include "engine/Ref.h"
#include "engine/UISelectable.h"

#include <string>

namespace engine {

class Label;

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Password };

// An editable text. Clicking it gives it the keyboard focus (one field at a time); typed text
// (Input::TypeText) goes to the focused field; losing the focus or submitting ends the edit
// (onEndEdit). The character limit counts characters (UTF-8 code points); 0 means none.
// The text label shows displayText() (stars for passwords); the placeholder is enabled while
// the text is empty.
class InputField : public Selectable {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    int characterLimit = 0;
    InputContentType contentType = InputContentType::Standard;
    Ref<Label> textComponent;
    Ref<Label> placeholder;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);  // cut to the limit; notifies when it changes
    void SetTextWithoutNotify(const std::string& text);
    std::string displayText() const;

    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();  // ends the edit when focused
    static InputField* focused();

    // Typing: characters that the content type refuses and those beyond the limit are dropped.
    void AppendText(const std::string& typed);
    void Backspace();

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

private:
    void set(const std::string& text, bool notify);
    void refreshVisuals();
    std::string text_;
};

// UTF-8 helpers shared by text widgets.
size_t Utf8Length(const std::string& s);
std::string Utf8Prefix(const std::string& s, size_t codePoints);

}  // namespace engine
