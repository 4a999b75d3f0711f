/*
 * Builds the briefing as one object tree and wires its parts into the StageDescriptionPanel on the
 * backdrop. The large and the small variant share the title row, objective, buttons and text box;
 * the size decides whether there is a picture and where the goal lines go. Parts a variant does
 * not show are still created and then deactivated, so the panel gets the same set of labels each
 * time.
 */
#include "scenes/BriefingPanelBuilder.h"

#include "progression/StageDescriptionPanel.h"
#include "scenes/MenuParts.h"

using engine::GameObject;
using engine::Ref;
using namespace menuparts;

namespace {
const engine::Color kDarkText{0.16f, 0.2f, 0.35f, 1};
}

BriefingPanelBuilder::Built BriefingPanelBuilder::Build(GameObject* root, const Options& options) {
    const bool large = options.large;
    GameObject* dim = sceneparts::Fill(options.name, root);
    sceneparts::AddImage(dim, "UI/Dim");
    auto* panel = dim->AddComponent<StageDescriptionPanel>();
    const engine::Vector2 size = large ? engine::Vector2{1400, 860} : engine::Vector2{1100, 640};
    GameObject* frame = Box("Frame", dim, size);
    sceneparts::AddImage(frame, "UI/BriefingPanel");
    // Positions count from the frame's centre, so edges are half sizes: top is 430 and halfWidth
    // 700 when large, 320 and 550 when small. The start button thus lands at (470, -340) or (320,
    // -230).
    const float top = size.y / 2;
    const float halfWidth = size.x / 2;
    engine::Label* objectiveTitle = Text("ObjectiveTitle", frame, {700, 60}, {0, top - 60}, 40, kDarkText);
    panel->numberText = Text("MissionNumberText", frame, {500, 70}, {-halfWidth + 290, top - 60}, 44, kDarkText);
    panel->numberText->alignment = engine::TextAnchor::MiddleLeft;
    panel->objectiveText = Text("ObjectiveText", frame, {size.x - 160, 100}, {0, top - 150}, 44, kDarkText);
    engine::Label* mission = Text("MissionLabel", frame, {1, 1}, {0, 0}, 1);
    mission->gameObject()->SetActive(false);  // the number text says it
    engine::Label* collect;
    engine::Label* reach;
    if (options.showsGoals) {
        collect = Text("CollectLabel", frame, {520, 50}, {0, 0}, 32, kDarkText);
        reach = Text("ReachLabel", frame, {520, 50}, {0, 0}, 32, kDarkText);
    } else {
        // Hidden goal lines still need real labels, since both go into localizedLabels below.
        collect = Text("CollectLabel", frame, {1, 1}, {0, 0}, 1);
        collect->gameObject()->SetActive(false);
        reach = Text("ReachLabel", frame, {1, 1}, {0, 0}, 1);
        reach->gameObject()->SetActive(false);
    }
    GameObject* start = Button(options.startButtonName, frame, {340, 110}, {halfWidth - 230, -top + 90}, "UI/ReadyButton",
                               options.onStart);
    engine::Label* startText = Text("Text", start, {320, 100}, {0, 0}, 42);
    GameObject* close = Button("BriefingCloseButton", frame, {90, 90}, {halfWidth - 30, top - 30}, "UI/CloseButton",
                               options.onClose);
    GameObject* box;
    if (large) {
        GameObject* picture = Box("Picture", frame, {460, 460}, {-330, -60});
        panel->picture = sceneparts::AddImage(picture, "UI/BriefingPictureFrame", false);
        panel->picture->preserveAspect = true;
        box = Box("PictureTextBox", frame, {560, 300}, {330, 40});
    } else {
        box = Box("PictureTextBox", frame, {900, 240}, {0, 0});
    }
    if (options.showsGoals) {
        if (large) {
            collect->gameObject()->rect.anchoredPosition = {330, -160};
            reach->gameObject()->rect.anchoredPosition = {330, -215};
        } else {
            // The small frame puts the goals at the lower left. At 560 wide they span x from -500
            // to 60, clear of the start button, whose left edge is at 150.
            collect->gameObject()->rect.anchoredPosition = {-220, -top + 90};
            reach->gameObject()->rect.anchoredPosition = {-220, -top + 40};
            collect->gameObject()->rect.sizeDelta = {560, 46};
            reach->gameObject()->rect.sizeDelta = {560, 46};
        }
    }
    sceneparts::AddImage(box, "UI/BriefingTextPanel", false);
    // The heading and the text share the box without overlapping: in a box 300 high the heading
    // ends at y 85, just where the 210 high text begins.
    engine::Label* tips = Text("TipsLabel", box, {500, 50}, {0, box->rect.sizeDelta.y / 2 - 40}, 32, kDarkText);
    panel->pictureText = Text("PictureText", box, {box->rect.sizeDelta.x - 40, box->rect.sizeDelta.y - 90}, {0, -20}, 36,
                              kDarkText);
    panel->pictureTextBox = box;
    // Six entries in the same order for every variant, so an index means the same label whatever
    // the options.
    panel->localizedLabels = {Ref<engine::Label>(objectiveTitle), Ref<engine::Label>(mission), Ref<engine::Label>(collect),
                              Ref<engine::Label>(reach),          Ref<engine::Label>(startText), Ref<engine::Label>(tips)};
    dim->SetActive(false);
    return {panel, start, close};
}
