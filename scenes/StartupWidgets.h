/*
 * Inline helpers that create small groups of UI objects under a given parent. Rect, a thin wrapper
 * over menuparts::Box, makes the plain boxes, and the others add images, labels and components on
 * top of it or of sceneparts::Fill. Nothing is kept between calls: what a caller must wire or
 * change later comes back as the return value or through an out pointer.
 */
#pragma once

#include "engine/GameObject.h"
#include "engine/UIGraphics.h"
#include "engine/UIInputField.h"
#include "engine/UISelectable.h"
#include "scenes/MenuParts.h"
#include "scenes/SceneParts.h"

#include <functional>
#include <string>

// The widgets the start-up screens are made of (units of the 1920 x 1080 reference screen).
namespace startup {

inline engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                                engine::Vector2 position = {0, 0}) {
    return menuparts::Box(name, parent, size, position);
}

using menuparts::Text;

// A button with a label filling it; the label is returned through text when asked.
inline engine::GameObject* Button(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                                  engine::Vector2 position, const std::string& sprite, std::function<void()> onClick,
                                  engine::Label** text = nullptr, int fontSize = 40) {
    engine::GameObject* g = Rect(name, parent, size, position);
    sceneparts::AddImage(g, sprite);
    auto* button = g->AddComponent<engine::Button>();
    // The listener is moved in, so onClick is empty from here on in this function.
    button->onClick.AddListener(std::move(onClick));
    engine::Label* label = sceneparts::AddLabel(sceneparts::Fill("Text", g, {24, 12}), "", fontSize);
    label->color = engine::Color(0.1f, 0.12f, 0.25f, 1);
    // The label is created with empty text, so a caller that wants a caption asks for the label
    // here and sets its text and font itself.
    if (text) *text = label;
    return g;
}

inline engine::InputField* Field(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                                 engine::Vector2 position, bool password = false) {
    engine::GameObject* box = Rect(name, parent, size, position);
    sceneparts::AddImage(box, "UI/FieldBackground", engine::Color(0.9f, 0.93f, 1.0f, 1));
    auto* field = box->AddComponent<engine::InputField>();
    engine::Label* text = sceneparts::AddLabel(sceneparts::Fill("Text", box, {40, 8}), "", 36);
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->color = engine::Color(0.1f, 0.12f, 0.25f, 1);
    // The label has to be handed to the input field, which is what ties the typed text to this
    // child object.
    field->textComponent = text;
    field->characterLimit = 64;
    if (password) field->contentType = engine::InputContentType::Password;
    return field;
}

// A dimmed full-screen panel with a frame in its middle; the frame is returned.
inline engine::GameObject* Popup(const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                                 engine::GameObject** frame) {
    // The return value is the dimming panel and the frame comes back through the pointer: content
    // goes into the frame, while showing and hiding is done on the panel, which takes the frame
    // with it. The pointer is written without a test, so it must not be null, unlike the optional
    // one of Button.
    engine::GameObject* panel = sceneparts::Fill(name, parent);
    sceneparts::AddImage(panel, "UI/Dim", engine::Color(0, 0, 0, 0.55f));
    *frame = Rect("Frame", panel, size);
    sceneparts::AddImage(*frame, "UI/PopupFrame");
    return panel;
}

}  // namespace startup
