/*
 * Creates the tutorial panel's object tree in code and ties it to a TutorialManager placed on the
 * same canvas. Build makes the part both screens share; AddTo and AddToMenu call it first and then
 * add what their screen needs. The manager is given the overlay, the frame and the label, so later
 * code works through it and does not search the tree.
 */
#include "scenes/TutorialPanelBuilder.h"

#include "engine/GameObject.h"
#include "engine/UICanvas.h"
#include "engine/UISelectable.h"
#include "progression/SelectionScreens.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/InGameTutorialBuilder.h"
#include "scenes/SceneParts.h"
#include "tutorial/InGameTutorial.h"
#include "tutorial/TutorialManager.h"

using engine::GameObject;
using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {
// Over the scene's own interface, under the settings panel and the popups.
constexpr int kTutorialOrder = 90;
}  // namespace

TutorialManager* TutorialPanelBuilder::Build() {
    GameObject* canvas = GameObject::Create("TutorialCanvas");
    // Anchors at opposite corners with a zero sizeDelta stretch the canvas rectangle over the
    // whole screen.
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>()->sortingOrder = kTutorialOrder;
    auto* manager = canvas->AddComponent<TutorialManager>();

    GameObject* overlay = Fill("TutorialOverlay", canvas);
    engine::Image* dim = AddImage(overlay, "", engine::Color(0, 0, 0, InGameTutorial::kDimAlpha));
    // The overlay takes pointer hits itself, so while it is open presses do not reach the
    // interface beneath it.
    dim->raycastTarget = true;
    manager->overlay = overlay;

    // The frame along the bottom of the screen; its width follows AdjustFrameSize (in units of a
    // screen twice the reference size, as the frame's own art is drawn).
    GameObject* frame = GameObject::Create("TutorialFrame", overlay);
    // Anchor and pivot both sit at the bottom centre, so a change of width grows the frame equally
    // to both sides and the 30 units below stay as the gap to the screen's edge.
    frame->rect.anchorMin = frame->rect.anchorMax = {0.5f, 0};
    frame->rect.pivot = {0.5f, 0};
    frame->rect.sizeDelta = {TutorialManager::kFrameWidth, 560};
    frame->rect.anchoredPosition = {0, 30};
    // Sizes inside the frame count half on the screen: its height of 560 shows as 280 and the 84
    // point text as 42. The anchored position is in the overlay's units and is not halved.
    frame->transform.localScale = {0.5f, 0.5f, 1};
    AddImage(frame, "UI/TutorialTextFrame");
    manager->entireFrame = frame;
    GameObject* text = Fill("TutorialText", frame, {400, 120}, {-60, 0});
    engine::Label* label = AddLabel(text, "", 84);
    label->alignment = engine::TextAnchor::MiddleLeft;
    manager->tutorialText = label;
    GameObject* close = GameObject::Create("TutorialCloseButton", frame);
    close->rect.anchorMin = close->rect.anchorMax = {1, 0.5f};
    close->rect.sizeDelta = {220, 220};
    close->rect.anchoredPosition = {-170, 0};
    AddImage(close, "UI/ButtonNext");
    // The listener keeps a Ref and tests it, so a press that comes when the manager is gone does
    // nothing.
    engine::Ref<TutorialManager> target(manager);
    close->AddComponent<engine::Button>()->onClick.AddListener([target] {
        if (target) target->CloseTutorialPanel();
    });
    overlay->SetActive(false);
    return manager;
}

void TutorialPanelBuilder::AddTo(GameScene& scene) {
    TutorialManager* manager = Build();
    manager->pauseButton = scene.pauseButton;
    // The in-game tutorial gets the image of this same overlay, so both work on one object. A
    // scene without a tutorial skips this.
    if (scene.tutorial && manager->overlay) scene.tutorial->overlayImage = manager->overlay->GetComponent<engine::Image>();
    InGameTutorialBuilder::AddTo(scene, manager);
}

TutorialManager* TutorialPanelBuilder::AddToMenu() {
    TutorialManager* manager = Build();
    // The hook is looked up when the panel closes, not here, so it may be set after this call;
    // while it is unset, closing does nothing more.
    manager->onClosedInStageMap = [] {
        if (SelectionScreens::setStageMapTutorialArrowActive) SelectionScreens::setStageMapTutorialArrowActive(true);
    };
    return manager;
}
