/*
 * Assembles the configuration scene as an object tree in code and returns pointers to the parts a
 * caller may want to reach. Small helpers make rectangles, labels and buttons, and two further
 * functions make inactive row templates that GameConfigSceneManager later clones into the vertical
 * layout. Build goes from back to front: background, form, checking overlay, no-permission panel.
 * The managers come after the visuals because they are handed pointers to them, and the button
 * clicks are connected last, once both managers exist.
 */
#include "scenes/GameConfigSceneBuilder.h"

#include "engine/GameObject.h"
#include "engine/UICanvas.h"
#include "engine/UIDropdown.h"
#include "engine/UIInputField.h"
#include "engine/UILayout.h"
#include "engine/UISelectable.h"
#include "scenes/DropdownListView.h"
#include "scenes/SceneParts.h"
#include "shell/AndroidPermissionManager.h"
#include "shell/AndroidPermissionUIManager.h"
#include "shell/LabelLocalizer.h"
#include "storage/StreamingAssetsHandler.h"

using engine::GameObject;
using engine::Vector2;
using platform::AndroidPermission;
using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {

// Controls inside a row are 16 units lower than this, so a centred control is 80 high with 8 units
// free above and below.
constexpr float kRowHeight = 96;
// With centred anchors and pivots a row runs from -740 to 740: the 400 wide label covers -740 to
// -340 and the 1040 wide control covers -310 to 730.
constexpr float kFormWidth = 1480;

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

GameObject* Button(const std::string& name, GameObject* parent, Vector2 size, Vector2 position, const std::string& sprite) {
    GameObject* g = Rect(name, parent, size, position);
    AddImage(g, sprite);
    g->AddComponent<engine::Button>();
    return g;
}

// The object must already carry an engine::Button, as those made by Button() do, because the
// component is used without a test.
void OnClick(GameObject* button, std::function<void()> action) {
    button->GetComponent<engine::Button>()->onClick.AddListener(std::move(action));
}

// A form row: the field's name at the left, the control at the right.
GameObject* Row(const std::string& name, GameObject* parent) {
    // The child has to be called "Label": the controller finds it by that name in the cloned row
    // and writes the field's key into it. Until then it is blank.
    GameObject* row = Rect(name, parent, {kFormWidth, kRowHeight});
    engine::Label* label = Text("Label", row, {400, kRowHeight}, {-kFormWidth / 2 + 200, 0}, 30);
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->color = engine::Color::white();
    return row;
}

// Makes the pattern for a drop-down field. The controller clones the whole row, looks for the
// Dropdown among its children and replaces the options, so none are added here.
GameObject* DropdownRowTemplate(GameObject* holder) {
    GameObject* row = Row("DropdownRow", holder);
    GameObject* box = Rect("Dropdown", row, {1040, kRowHeight - 16}, {kFormWidth / 2 - 530, 0});
    AddImage(box, "UI/FieldBackground");
    auto* dropdown = box->AddComponent<engine::Dropdown>();
    engine::Label* caption = Text("Caption", box, {1000, kRowHeight - 16}, {0, 0}, 28);
    caption->alignment = engine::TextAnchor::MiddleLeft;
    dropdown->captionText = caption;

    // The open list, over every other row.
    GameObject* list = GameObject::Create("OptionList", box);
    // Both anchors lie on the box's bottom edge and the pivot is at the list's top, so the list
    // hangs down from the box. It takes the box's full width and starts with no height.
    list->rect.anchorMin = {0, 0};
    list->rect.anchorMax = {1, 0};
    list->rect.pivot = {0.5f, 1};
    list->rect.sizeDelta = {0, 0};
    auto* over = list->AddComponent<engine::Canvas>();
    // The list is a child of its own row, so rows created later would be drawn over it. A canvas
    // with its own sorting order lifts it above them.
    over->overrideSorting = true;
    over->sortingOrder = 50;
    AddImage(list, "UI/ListBackground");
    GameObject* option = Rect("OptionTemplate", list, {1040, 64});
    AddImage(option, "UI/ListButton");
    option->AddComponent<engine::Button>();
    engine::Label* optionText = AddLabel(Fill("Text", option, {40, 0}), "", 28);
    optionText->alignment = engine::TextAnchor::MiddleLeft;
    // The pattern stays inactive so that it does not show up as a blank option of its own.
    option->SetActive(false);
    list->SetActive(false);
    auto* view = box->AddComponent<DropdownListView>();
    view->dropdown = dropdown;
    view->list = list;
    view->optionTemplate = option;
    // The template itself stays hidden; the controller activates the clone, not this object.
    row->SetActive(false);
    return row;
}

GameObject* InputFieldRowTemplate(GameObject* holder) {
    GameObject* row = Row("InputFieldRow", holder);
    GameObject* box = Rect("InputField", row, {1040, kRowHeight - 16}, {kFormWidth / 2 - 530, 0});
    AddImage(box, "UI/FieldBackground");
    auto* field = box->AddComponent<engine::InputField>();
    engine::Label* text = Text("Text", box, {1000, kRowHeight - 16}, {0, 0}, 28);
    text->alignment = engine::TextAnchor::MiddleLeft;
    field->textComponent = text;
    row->SetActive(false);
    return row;
}

// The edition's required permissions: the panel speaks of the storage the content goes to.
void RequiredPermissions(AndroidPermissionManager& p) {
    // The lists differ by store, not by edition: LC and ZUDA hold the same values here, so a
    // change to one store's needs has to be made in two places.
    p.googlePlayRequiredPermissions_LC = {AndroidPermission::READ_EXTERNAL_STORAGE, AndroidPermission::WRITE_EXTERNAL_STORAGE};
    p.amazonRequiredPermissions_LC = {AndroidPermission::WRITE_EXTERNAL_STORAGE};
    p.googlePlayRequiredPermissions_ZUDA = {AndroidPermission::READ_EXTERNAL_STORAGE, AndroidPermission::WRITE_EXTERNAL_STORAGE};
    p.amazonRequiredPermissions_ZUDA = {AndroidPermission::WRITE_EXTERNAL_STORAGE};
}

}  // namespace

// The returned function runs with the controller as host and puts the content handler on the
// controller's own object. The bool that reaches onFinished decides whether the first scene is
// loaded.
GameConfigSceneManager::ContentBootstrap GameConfigSceneBuilder::DefaultContentBootstrap() {
    return [](engine::Component& host, std::function<void(bool)> onFinished) {
        auto* handler = host.gameObject()->GetComponent<StreamingAssetsHandler>();
        // A second run, for instance after a failed one, finds the handler of the first and reuses
        // it instead of adding another.
        if (!handler) handler = host.gameObject()->AddComponent<StreamingAssetsHandler>();
        handler->HandleStreamingAssets(std::move(onFinished));
    };
}

GameConfigScene GameConfigSceneBuilder::Build() {
    GameConfigScene scene;
    GameObject* root = GameObject::Create("GameConfigCanvas");
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    root->AddComponent<engine::Canvas>();
    AddImage(Fill("Background", root), "", engine::Color(0.12f, 0.16f, 0.30f, 1));

    // ---- the form ----
    GameObject* form = Fill("ConfigForm", root);
    scene.form = form;
    engine::Label* title = Text("Title", form, {1600, 90}, {0, 470}, 52, "Velmora");
    title->color = engine::Color::white();
    title->fontStyle = engine::FontStyle::Bold;
    engine::Label* project = Text("ProjectVersionText", form, {800, 50}, {-420, 400}, 28);
    engine::Label* framework = Text("QVFrameworkVersionText", form, {800, 50}, {420, 400}, 28);
    project->color = framework->color = engine::Color(0.85f, 0.9f, 1, 1);
    // Seven rows make 672 units centred at 20, so the area spans -316 to 356. That fits between
    // the version texts, which end at 375, and the buttons, which begin at -360; an eighth row
    // would not fit.
    GameObject* rows = Rect("VerticalLayout", form, {kFormWidth, 7 * kRowHeight}, {0, 20});
    auto* layout = rows->AddComponent<engine::VerticalLayoutGroup>();
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    // The templates hang beside the layout object, not in it, so that the layout's children are
    // just the cloned rows.
    GameObject* templates = Rect("Templates", form, {kFormWidth, kRowHeight});
    GameObject* dropdownRow = DropdownRowTemplate(templates);
    GameObject* inputRow = InputFieldRowTemplate(templates);

    scene.confirmButton = Button("ConfirmButton", form, {380, 120}, {240, -420}, "UI/ButtonConfirm");
    scene.clearButton = Button("ClearButton", form, {380, 120}, {-240, -420}, "UI/ButtonClear");
    engine::Label* confirmText = AddLabel(Fill("Text", scene.confirmButton, {20, 20}), "", 40);
    engine::Label* clearText = AddLabel(Fill("Text", scene.clearButton, {20, 20}), "", 40);
    auto* words = form->AddComponent<LabelLocalizer>();
    words->localizedLabels = {confirmText, clearText};
    // The keys are listed in the order of the labels above; keep both lists in step.
    words->labelKeys = {"CONFIRM", "CLEAR_SAVED_DATA"};

    // ---- the overlay while the permissions are checked ----
    GameObject* checking = Fill("PermissionCheckOverlay", root);
    AddImage(checking, "", engine::Color(0.12f, 0.16f, 0.30f, 1));

    // ---- the no-permission panel ----
    GameObject* panelCanvas = Fill("NoPermissionCanvas", root);  // the last child: over the form
    GameObject* overlay = Fill("PermissionOverlay", panelCanvas);
    AddImage(overlay, "UI/Dim");
    overlay->SetActive(false);
    GameObject* panel = Rect("NoPermissionPanel", panelCanvas, {1100, 640});
    AddImage(panel, "UI/PopupFrame");
    engine::Label* panelTitle = Text("TitleText", panel, {1000, 90}, {0, 240}, 50);
    panelTitle->fontStyle = engine::FontStyle::Bold;
    engine::Label* message = Text("MessageText", panel, {980, 260}, {0, 40}, 38);
    scene.quitButton = Button("QuitButton", panel, {360, 120}, {-220, -220}, "UI/ButtonQuit");
    scene.openSettingsButton = Button("OpenSettingsButton", panel, {360, 120}, {220, -220}, "UI/ButtonConfirm");
    engine::Label* quitText = AddLabel(Fill("Text", scene.quitButton, {20, 20}), "", 40);
    engine::Label* settingsText = AddLabel(Fill("Text", scene.openSettingsButton, {20, 20}), "", 40);
    panel->SetActive(false);
    auto* panelManager = panelCanvas->AddComponent<AndroidPermissionUIManager>();
    panelManager->localizedLabels = {panelTitle, message, quitText, settingsText};
    panelManager->permissionOverlay = overlay;
    panelManager->noPermissionPanel = panel;
    scene.permissionPanel = panelManager;

    // ---- the managers ----
    GameObject* managers = GameObject::Create("GameConfigSceneManager");
    auto* permissions = managers->AddComponent<AndroidPermissionManager>();
    permissions->androidPermissionUiManager = panelManager;
    RequiredPermissions(*permissions);
    scene.permissions = permissions;
    auto* manager = managers->AddComponent<GameConfigSceneManager>();
    manager->dropdownTemplate = dropdownRow;
    manager->inputFieldTemplate = inputRow;
    manager->verticalLayout = rows;
    manager->ProjectVersionText = project;
    manager->QVFrameworkVersionText = framework;
    manager->permissionCheckOverlay = checking;
    manager->androidPermissionManager = permissions;
    manager->contentBootstrap = DefaultContentBootstrap();
    scene.manager = manager;

    // The click handlers capture these references rather than raw pointers and test them at each
    // click, so a button that outlives its manager does nothing.
    engine::Ref<GameConfigSceneManager> self(manager);
    engine::Ref<AndroidPermissionManager> asker(permissions);
    OnClick(scene.confirmButton, [self] {
        if (self) self->OnConfirmButtonClick();
    });
    OnClick(scene.clearButton, [self] {
        if (self) self->ClearAllPreferences();
    });
    OnClick(scene.quitButton, [asker] {
        if (asker) asker->OnApplicationQuitBtn();
    });
    // Opening the settings leaves the application; the controller's OnApplicationFocus asks the
    // permission manager about this click on return and then repeats the check.
    OnClick(scene.openSettingsButton, [asker] {
        if (asker) asker->OnGameConfigSceneOpenSettingBtnClick();
    });
    return scene;
}
