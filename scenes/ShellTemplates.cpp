/*
 * Builds the shell's popup, panel frame, overlay, terms panel and loading screen in code and
 * serves them as resources by path. A public getter hands its path and a Make function to
 * Registered, which returns what is known under that path or makes and registers it. The Make
 * functions wire labels, buttons and child objects into controller components and leave the parts
 * that wait for a trigger hidden. The popup's builder asks for the panel frame in turn, so the
 * getters work in any order. AddGeneralLoadingScreen uses a copy, so the template stays as built.
 */
#include "scenes/ShellTemplates.h"

#include "config/GameDataConstant.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UICanvas.h"
#include "engine/UILayout.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"
#include "scenes/SceneParts.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LabelLocalizer.h"
#include "shell/LCGeneralAlertPopupViewController.h"
#include "shell/LCGeneralPanel.h"
#include "shell/NonInteractableSpriteBtn.h"
#include "shell/TNCPanelManager.h"

using engine::GameObject;
using engine::Vector2;
using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {

// Sorting orders: popups over everything, the blocking overlay under them, the terms panel and
// the loading screen over the scenes' own canvases.
constexpr int kPopupOrder = 200;
// An alert raised while this overlay blocks the screen still shows above it.
constexpr int kLoadingOverlayOrder = 190;
constexpr int kTermsOrder = 150;
constexpr int kLoadingScreenOrder = 120;

// The position is an offset from the anchor with y growing upwards: the panel title at {0, 235},
// 90 high, ends at 280, inside the upper half (300) of its 600-high frame. The anchors keep their
// defaults; a caller that wants another corner changes them afterwards.
GameObject* Rect(const std::string& name, GameObject* parent, Vector2 size, Vector2 position = {0, 0}) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    return g;
}

engine::Label* Text(const std::string& name, GameObject* parent, Vector2 size, Vector2 position, int fontSize,
                    const std::string& text = {}) {
    return AddLabel(Rect(name, parent, size, position), text, fontSize);
}

// Anchors on opposite corners with a zero size delta make the root as large as the area it lies
// in. A higher order is drawn over a lower one.
void MakeCanvas(GameObject* root, int order) {
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    root->AddComponent<engine::Canvas>()->sortingOrder = order;
}

// The path is registered only after make returns, so a Make function must not ask for its own
// template: the lookup would still find nothing and the calls would recurse. Asking for a
// different one, as MakeAlertPopup does, works. Later calls for the path give the same shared
// object.
GameObject* Registered(const std::string& path, GameObject* (*make)()) {
    if (GameObject* known = engine::Resources::Load(path)) return known;
    GameObject* made = make();
    engine::Resources::RegisterTemplate(path, made);
    return made;
}

GameObject* MakePanelFrame() {
    GameObject* frame = GameObject::CreateTemplate("LCGeneralPanel");
    frame->rect.sizeDelta = {1000, 600};
    AddImage(frame, "UI/PopupFrame");
    auto* panel = frame->AddComponent<Quorvane::UI::StandardUI::LCGeneralPanel>();
    engine::Label* title = Text("TitleText", frame, {900, 90}, {0, 235}, 52);
    title->fontStyle = engine::FontStyle::Bold;
    panel->titleText = title;
    GameObject* content = Fill("ContentContainer", frame, {60, 150}, {0, -45});
    panel->contentContainerTransform = content;
    return frame;
}

GameObject* MakeAlertPopup() {
    GameObject* root = GameObject::CreateTemplate("LCGeneralPopupCanvas");
    MakeCanvas(root, kPopupOrder);
    AddImage(Fill("Blocker", root), "UI/Dim");
    GameObject* base = Rect("PanelBase", root, {1000, 600});
    auto* popup = root->AddComponent<Quorvane::UI::AlertPopup::LCGeneralAlertPopupViewController>();
    popup->panelBaseTransform = base;
    // Makes and registers the panel frame here if it was not asked for before. The component is
    // looked up by its base type, so the popup does not depend on the concrete panel class.
    popup->standardPanelTemplate =
        ShellTemplates::PanelFrameTemplate()->GetComponent<Quorvane::UI::StandardUI::StandardPanelBase>();

    GameObject* whole = Fill("WholeContent", root);
    engine::Label* message = Text("ContentText", whole, {880, 260}, {0, 70}, 42);
    message->raycastTarget = false;
    popup->contentText = message;
    GameObject* row = Rect("ButtonsContainer", whole, {900, 130}, {0, -150});
    auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
    layout->spacing = 40;
    layout->childAlignment = engine::TextAnchor::MiddleCenter;
    popup->buttonsContainerTransform = row;
    // The message and the button row start hidden as one object, while the blocker and PanelBase
    // stay active under the root.
    whole->SetActive(false);
    popup->wholeContentObject = whole;

    GameObject* button = Rect("GeneralButton", root, {420, 120});
    AddImage(button, "UI/ButtonOk");
    button->AddComponent<engine::Button>();
    Text("Text", button, {400, 100}, {0, 0}, 38, "OK");
    // An inactive pattern for the popup's buttons. It hangs on the root and not in the row, so the
    // row starts empty.
    button->SetActive(false);
    popup->generalButtonObjectTemplate = button;
    return root;
}

GameObject* MakeLoadingCanvas() {
    GameObject* root = GameObject::CreateTemplate("LCGeneralLoadingCanvas");
    MakeCanvas(root, kLoadingOverlayOrder);
    AddImage(Fill("Blocker", root), "UI/Dim");
    AddImage(Rect("Spinner", root, {160, 160}, {0, 40}), "UI/LoadingRingPill", false);
    engine::Label* words = Text("LoadingText", root, {800, 80}, {0, -100}, 44);
    words->color = engine::Color::white();
    auto* localizer = root->AddComponent<LabelLocalizer>();
    localizer->localizedLabels = {words};
    localizer->labelKeys = {"LOADING"};
    // Only the Canvas component is switched off. The root stays active, so showing the overlay
    // means enabling the canvas, not activating the object.
    root->GetComponent<engine::Canvas>()->SetEnabled(false);
    return root;
}

GameObject* MakeTNCCanvas() {
    GameObject* root = GameObject::CreateTemplate("TNCCanvas");
    MakeCanvas(root, kTermsOrder);
    auto* manager = root->AddComponent<TNCPanelManager>();
    auto* view = root->AddComponent<TNCPanelView>();
    manager->view = view;

    GameObject* whole = Fill("TNCPanel", root);
    AddImage(whole, "UI/Dim");
    view->wholePanelObject = whole;
    GameObject* frame = Rect("Frame", whole, {1500, 940});
    AddImage(frame, "UI/PopupFrame");
    view->titleText = Text("TitleText", frame, {1200, 90}, {0, 405}, 54);
    view->titleText->fontStyle = engine::FontStyle::Bold;

    GameObject* close = Rect("CloseButton", frame, {100, 100}, {690, 410});
    AddImage(close, "UI/CloseButton");
    view->closeBtn = close->AddComponent<engine::Button>();

    GameObject* viewport = Rect("TNCViewport", frame, {1380, 600}, {0, 40});
    AddImage(viewport, "UI/TNCReaderBackground");
    viewport->AddComponent<engine::RectMask>();
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    // With anchors and pivot at the top, a change of height moves the lower edge and leaves the
    // first line in place. The width follows the viewport less 40, here 1380 - 40 = 1340, and the
    // top edge starts 20 below the viewport's.
    GameObject* content = GameObject::Create("TNCContent", viewport);
    content->rect.anchorMin = {0, 1};
    content->rect.anchorMax = {1, 1};
    content->rect.pivot = {0.5f, 1};
    content->rect.sizeDelta = {-40, 600};
    content->rect.anchoredPosition = {0, -20};
    scroll->content = content;
    scroll->viewport = viewport;
    auto* terms = content->AddComponent<engine::Label>();
    terms->fontSize = 30;
    terms->alignment = engine::TextAnchor::UpperLeft;
    terms->raycastTarget = false;
    view->tncContentText = terms;

    GameObject* accept = Rect("AcceptUIBase", frame, {1380, 150}, {0, -370});
    view->acceptUIBase = accept;
    GameObject* toggle = Rect("AcceptToggle", accept, {70, 70}, {-640, 0});
    view->acceptToggle = toggle->AddComponent<engine::Toggle>();
    // Sets the starting state without raising the change event, so building the panel is not taken
    // for a choice by the player.
    view->acceptToggle->SetIsOnWithoutNotify(false);
    // Across the 1380-wide row the toggle covers -675 to -605, this text -580 to 240 and the
    // button 290 to 670. The gaps are 25 and 50, so widening one part means moving the others.
    view->acceptDescText = Text("AcceptDescText", accept, {820, 120}, {-170, 0}, 32);
    view->acceptDescText->alignment = engine::TextAnchor::MiddleLeft;
    GameObject* button = Rect("AcceptButton", accept, {380, 120}, {480, 0});
    AddImage(button, "UI/ButtonConfirm");
    auto* sprite = button->AddComponent<NonInteractableSpriteBtn>();
    sprite->nonInteractableSprite = "UI/ButtonDisabled";
    sprite->disabledColor = engine::Color(0.72f, 0.74f, 0.8f, 1);  // a grey box until the terms are accepted
    view->acceptBtn = sprite;
    view->acceptBtnText = Text("Text", button, {360, 100}, {0, 0}, 38);
    // Only the panel is hidden. The manager and the view sit on the root, which stays active while
    // the terms are closed.
    whole->SetActive(false);
    return root;
}

GameObject* MakeGeneralLoadingScreen() {
    GameObject* root = GameObject::CreateTemplate("GeneralLoadingScreen");
    MakeCanvas(root, kLoadingScreenOrder);
    auto* screen = root->AddComponent<GeneralLoadingScreen>();
    GameObject* canvas = Fill("LoadingCanvas", root);
    AddImage(canvas, "", engine::Color(0.10f, 0.14f, 0.30f, 1));
    screen->canvas = canvas;
    GameObject* logo = Rect("LogoFadeIn", canvas, {260, 260}, {0, 80});
    AddImage(logo, "UI/LoadingRingPill", false);
    screen->logoFadeIn = logo;
    screen->loadingStars = Rect("LoadingStars", canvas, {600, 60}, {0, -200});
    screen->loadingText = Text("LoadingText", canvas, {900, 90}, {0, -250}, 56);
    screen->textBookEditionText = Text("TextBookEditionText", canvas, {900, 60}, {0, -340}, 34);
    screen->versionNumText = Text("VersionNumText", canvas, {400, 50}, {-40, 40}, 28);
    GameObject* version = screen->versionNumText->gameObject();
    // Moves the label from the middle to the bottom right corner. With the pivot on the same
    // corner, its position {-40, 40} means 40 in from the right and 40 up from the bottom,
    // whatever the canvas size.
    version->rect.anchorMin = version->rect.anchorMax = {1, 0};
    version->rect.pivot = {1, 0};
    for (engine::Label* l : {screen->loadingText.get(), screen->textBookEditionText.get(), screen->versionNumText.get()})
        l->color = engine::Color::white();

    GameObject* token = Fill("TokenCanvas", root);
    AddImage(token, "UI/Dim");
    GameObject* frame = Rect("Frame", token, {1000, 600});
    AddImage(frame, "UI/PopupFrame");
    screen->tokenHeaderText = Text("TokenHeaderText", frame, {900, 90}, {0, 200}, 54);
    screen->tokenHeaderText->fontStyle = engine::FontStyle::Bold;
    screen->pleaseLoginText = Text("PleaseLoginText", frame, {880, 200}, {0, 40}, 42);
    GameObject* confirm = Rect("ConfirmButton", frame, {360, 120}, {0, -190});
    AddImage(confirm, "UI/ButtonConfirm");
    confirm->AddComponent<engine::Button>();
    screen->confirmButtonText = Text("Text", confirm, {340, 100}, {0, 0}, 40);
    // The token dialog starts hidden while LoadingCanvas stays active, so a fresh copy shows the
    // loading picture at once.
    token->SetActive(false);
    screen->tokenCanvas = token;
    return root;
}

}  // namespace

GameObject* ShellTemplates::PanelFrameTemplate() { return Registered(kPanelFramePath, &MakePanelFrame); }
GameObject* ShellTemplates::AlertPopupTemplate() {
    return Registered(GameDataConstant::DefaultAlertPopupResourcesFileName, &MakeAlertPopup);
}
GameObject* ShellTemplates::LoadingCanvasTemplate() {
    return Registered(GameDataConstant::DefaultLoadingCanvasResourcesFileName, &MakeLoadingCanvas);
}
GameObject* ShellTemplates::TNCCanvasTemplate() {
    return Registered(GameDataConstant::TNCCanvasResourcesFileName, &MakeTNCCanvas);
}
GameObject* ShellTemplates::GeneralLoadingScreenTemplate() {
    return Registered(kGeneralLoadingScreenPath, &MakeGeneralLoadingScreen);
}

// Can be called again at no cost: templates already registered are returned as they are.
void ShellTemplates::RegisterAll() {
    PanelFrameTemplate();
    AlertPopupTemplate();
    LoadingCanvasTemplate();
    TNCCanvasTemplate();
    GeneralLoadingScreenTemplate();
}

// The returned component belongs to the new copy, so changes to it do not carry over to the next
// scene's loading screen.
GeneralLoadingScreen* ShellTemplates::AddGeneralLoadingScreen() {
    return GameObject::Instantiate(GeneralLoadingScreenTemplate())->GetComponent<GeneralLoadingScreen>();
}
