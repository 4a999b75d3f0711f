/*
 * Builds a one-button popup from code and removes it when the button is pressed. Show creates a
 * canvas, a frame, a message and a button under one root object, fills in the words and connects
 * the button to OnButtonClick. The caller's action is stored in the popup and moved out on the
 * first press, so it runs at most once.
 */
#include "progression/NetworkErrorPopup.h"

#include "engine/Singleton.h"
#include "engine/UICanvas.h"
#include "shell/LanguageManager.h"

using engine::GameObject;

NetworkErrorPopup* NetworkErrorPopup::Show(const std::string& contentKey, const std::string& buttonKey,
                                           std::function<void()> action) {
    GameObject* root = GameObject::Create(ObjectName);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 100;
    // Anchors at opposite corners with a zero sizeDelta stretch the root over the whole area, so
    // the dark image covers it too.
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    auto* blocker = root->AddComponent<engine::Image>();
    blocker->color = engine::Color(0, 0, 0, 0.5f);

    auto* popup = root->AddComponent<NetworkErrorPopup>();
    popup->contentStrKey = contentKey;
    popup->buttonTextKey = buttonKey;
    popup->onButtonClick = std::move(action);

    GameObject* frame = GameObject::Create("Frame", root);
    frame->rect.sizeDelta = {900, 520};
    frame->AddComponent<engine::Image>()->sprite = "UI/PopupFrame";

    GameObject* message = GameObject::Create("ContentText", frame);
    message->rect.sizeDelta = {800, 260};
    message->rect.anchoredPosition = {0, 60};
    auto* messageLabel = message->AddComponent<engine::Label>();
    messageLabel->fontSize = 44;
    messageLabel->alignment = engine::TextAnchor::MiddleCenter;
    popup->contentText = messageLabel;

    GameObject* buttonObject = GameObject::Create("TryAgainButton", frame);
    buttonObject->rect.sizeDelta = {360, 120};
    buttonObject->rect.anchoredPosition = {0, -160};
    buttonObject->AddComponent<engine::Image>()->sprite = "UI/ButtonGeneral";
    auto* button = buttonObject->AddComponent<engine::Button>();
    popup->button = button;
    GameObject* buttonLabelObject = GameObject::Create("Text", buttonObject);
    buttonLabelObject->rect.sizeDelta = {340, 100};
    auto* buttonLabel = buttonLabelObject->AddComponent<engine::Label>();
    buttonLabel->fontSize = 40;
    buttonLabel->alignment = engine::TextAnchor::MiddleCenter;
    popup->buttonText = buttonLabel;

    // Without a LanguageManager the popup still appears and its button still works, but no font or
    // words are set.
    if (auto* language = engine::Singleton<LanguageManager>::Instance()) {
        std::string font = language->GetFont();
        messageLabel->font = font;
        buttonLabel->font = font;
        if (!contentKey.empty()) messageLabel->text = language->GetWord(contentKey);
        if (!buttonKey.empty()) buttonLabel->text = language->GetWord(buttonKey);
    }
    message->SetActive(!contentKey.empty());

    // The listener tests a Ref instead of keeping a raw pointer, so a press after the popup is
    // gone does nothing.
    engine::Ref<NetworkErrorPopup> self(popup);
    button->onClick.AddListener([self] {
        if (self) self->OnButtonClick();
    });
    return popup;
}

void NetworkErrorPopup::OnButtonClick() {
    // Emptied before the action runs, so a second press during the action finds nothing to call.
    // The explicit nullptr is needed because a moved-from std::function has an unspecified state.
    std::function<void()> action = std::move(onButtonClick);
    onButtonClick = nullptr;
    // The action may itself destroy this popup, so from here on only the local Ref is used and no
    // member is touched.
    engine::Ref<GameObject> root(gameObject());
    if (action) action();
    if (root) {
        root->SetActive(false);
        GameObject::Destroy(root.get());
    }
}
