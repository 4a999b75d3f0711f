/*
 * Assembles the level map screen object by object and wires the pieces to the components that run
 * it. Build makes the canvas, attaches the ChooseLevelManager and fills that manager's fields with
 * the row, the entry template and the error panel as each comes into being. In a debug build it
 * also adds the developer's question list, which receives its ids through the manager's
 * onLevelsListed callback. Taps reach a component either through a captured Ref that is tested
 * before use or by looking the component up on the tapped object.
 */
#include "scenes/LevelMapSceneBuilder.h"

#include "engine/Application.h"
#include "engine/UIDropdown.h"
#include "engine/UILayout.h"
#include "progression/ChooseLevelManager.h"
#include "progression/LevelDeveloperMode.h"
#include "scenes/ClickAction.h"
#include "scenes/InvitationPanelBuilder.h"
#include "scenes/MenuParts.h"
#include "scenes/SettingsPanelBuilder.h"
#include "scenes/ShellTemplates.h"
#include "scenes/TutorialPanelBuilder.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

using engine::GameObject;
using engine::Ref;
using namespace menuparts;

namespace {

// Holds null pointers until the first Build has finished, and is overwritten at the end of each
// later one.
LevelMapScene last;

const engine::Color kDarkText{0.16f, 0.2f, 0.35f, 1};
const engine::Color kPlanetColour{0.98f, 0.62f, 0.32f, 1};

// One planet of the list (the template the manager copies).
GameObject* LevelEntryTemplate(GameObject* parent) {
    GameObject* entry = Box("LevelTemplate", parent, {420, 560});
    sceneparts::AddImage(entry, "UI/LevelCardPanel");
    auto* level = entry->AddComponent<LevelObject>();
    GameObject* picture = Box("LevelImage", entry, {320, 320}, {0, 60});
    level->levelImage = sceneparts::AddImage(picture, LevelObject::DefaultLevelImage, kPlanetColour, false);
    level->levelImage->preserveAspect = true;
    GameObject* badge = Box("LevelNumberBadge", entry, {90, 90}, {-150, 230});
    sceneparts::AddImage(badge, "UI/LevelNumberBadge", false);
    level->levelNumberText = Text("LevelNumberText", badge, {90, 90}, {0, 0}, 48);
    level->levelNameText = Text("LevelNameText", entry, {400, 70}, {0, -150}, 40, kDarkText);
    GameObject* stars = Box("Stars", entry, {300, 70}, {0, -225});
    sceneparts::AddImage(Box("StarIcon", stars, {60, 60}, {-80, 0}), "UI/StarIcon", false);
    level->starsText = Text("StarsText", stars, {200, 60}, {40, 0}, 40, kDarkText);
    // The handler asks the tapped object for its LevelObject instead of capturing the local
    // pointer, so it acts on whichever entry it is called with and is not tied to the template.
    OnTap(entry, [](GameObject* tapped) {
        if (auto* level = tapped->GetComponent<LevelObject>()) level->SelectLevel();
    });
    entry->SetActive(false);
    return entry;
}

// The component sits on a holder of its own rather than on the list, so switching the list off
// does not switch off the component that has to open it again.
void BuildDeveloperMode(GameObject* root, LevelMapScene& scene, ChooseLevelManager* manager) {
    GameObject* holder = GameObject::Create("DeveloperMode", root);
    auto* developer = holder->AddComponent<LevelDeveloperMode>();
    scene.developerMode = developer;
    // The tap handlers and the callback below may run long after this function returns; the Ref
    // tests false once the component is gone, and they then do nothing.
    Ref<LevelDeveloperMode> self(developer);
    scene.developerButton = Button("DeveloperButton", root, {110, 110}, {-90, 90}, "UI/DeveloperCompassTryButton", [self] {
        if (self) self->LoadDeveloperMode();
    });
    // With the anchor at {1, 0} the offset {-90, 90} counts from the lower right corner, leftwards
    // and upwards.
    Anchor(scene.developerButton, {1, 0});

    GameObject* list = sceneparts::Fill("DeveloperList", root);
    sceneparts::AddImage(list, "UI/Dim");
    scene.developerList = list;
    developer->allLevelsList = list;
    GameObject* frame = Box("Frame", list, {1200, 900});
    sceneparts::AddImage(frame, "UI/DeveloperListPanel");
    engine::Label* title = Text("DeveloperTitle", frame, {700, 70}, {-200, 390}, 44, kDarkText);
    auto* words = list->AddComponent<LabelLocalizer>();
    // Labels and keys are paired by position, so an entry added to one list needs its partner at
    // the same place in the other.
    words->localizedLabels.emplace_back(title);
    words->labelKeys.push_back(WordKeys::AllQuestions);
    // This helper captures by reference and must stay local to the function, unlike the tap
    // handlers, which copy their Ref.
    auto makeDropdown = [&](const char* name, engine::Vector2 at) {
        GameObject* g = Box(name, frame, {180, 70}, at);
        sceneparts::AddImage(g, "UI/DropdownField");
        auto* dropdown = g->AddComponent<engine::Dropdown>();
        dropdown->captionText = Text("Caption", g, {170, 60}, {0, 0}, 34, kDarkText);
        return dropdown;
    };
    // The fields are 180 wide and 200 apart, which leaves 20 between them; the stage field ends at
    // -130 and the filter button starts at -100.
    developer->levelDropdown = makeDropdown("LevelDropdown", {-420, 300});
    developer->stageDropdown = makeDropdown("StageDropdown", {-220, 300});
    scene.filterButton = Button("FilterButton", frame, {200, 70}, {0, 300}, "UI/FilterButton", [self] {
        if (self) self->FilterLevelList();
    });
    scene.closeDeveloperButton = Button("CloseButton", frame, {90, 90}, {550, 400}, "UI/CloseButton", [self] {
        if (self) self->CloseDeveloperMode();
    });
    GameObject* entries = Box("Entries", frame, {1100, 680}, {0, -90});
    auto* grid = entries->AddComponent<engine::GridLayoutGroup>();
    // In the 1100 by 680 area four columns fit, as 4 * 260 + 3 * 12 = 1076, and eight rows, as 8 *
    // 70 + 7 * 12 = 644: 32 entries in all.
    grid->cellSize = {260, 70};
    grid->spacing = {12, 12};
    developer->buttonParent = entries;
    GameObject* entry = Box("QuestionEntry", entries, {260, 70});
    sceneparts::AddImage(entry, "UI/QuestionEntryButton");
    auto* button = entry->AddComponent<LevelDeveloperButton>();
    button->questionName = Text("QuestionName", entry, {250, 60}, {0, 0}, 24, kDarkText);
    OnTap(entry, [](GameObject* tapped) {
        if (auto* question = tapped->GetComponent<LevelDeveloperButton>()) question->GoToGame();
    });
    // This pattern lives inside the grid itself, so it is switched off to keep it from appearing
    // as a question.
    entry->SetActive(false);
    developer->levelButton = entry;
    list->SetActive(false);
    // Set only here, so without the developer mode the manager's callback stays as the manager
    // left it.
    manager->onLevelsListed = [self](const std::vector<int>& ids) {
        if (self) self->SetLevelIds(ids);
    };
}

}  // namespace

// The reference is to the one shared copy, so a later Build changes what an earlier caller sees
// through it.
const LevelMapScene& LevelMapSceneBuilder::Last() { return last; }

// The manager has to exist before the error button and the developer mode, which both capture it.
// The struct starts fresh on each call, so its developer fields stay null outside debug builds.
LevelMapScene LevelMapSceneBuilder::Build() {
    LevelMapScene scene;
    ShellTemplates::RegisterAll();
    GameObject* root = Canvas("LevelMapCanvas", 0);
    sceneparts::AddImage(sceneparts::Fill("Background", root), "UI/LevelMapSkyBackground",
                         engine::Color(0.10f, 0.14f, 0.32f, 1));
    auto* manager = root->AddComponent<ChooseLevelManager>();
    scene.manager = manager;

    engine::Label* header = Text("HeaderText", root, {1200, 100}, {0, -90}, 60);
    Anchor(header->gameObject(), {0.5f, 1});
    auto* words = root->AddComponent<LabelLocalizer>();
    words->localizedLabels.emplace_back(header);
    words->labelKeys.push_back(WordKeys::ChooseAPlanet);

    GameObject* list = Box("LevelList", root, {1600, 600}, {0, -30});
    auto* row = list->AddComponent<engine::HorizontalLayoutGroup>();
    // At the template's width of 420, three entries take 3 * 420 + 2 * 60 = 1380 of the list's
    // 1600; a fourth would need 1860.
    row->spacing = 60;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    scene.levelParent = list;
    // One object fills both roles: the parent of the level entries and the list as a whole.
    manager->levelParent = list;
    manager->levelList = list;
    // Nothing in Build switches the row on again; that is left to the code that fills it.
    list->SetActive(false);
    GameObject* templates = GameObject::Create("Templates", root);
    // The holder is inactive before the template is made beneath it, so the template does not show
    // even while it is being put together.
    templates->SetActive(false);
    manager->levelTemplate = LevelEntryTemplate(templates);

    GameObject* error = sceneparts::Fill("LevelErrorMessage", root);
    sceneparts::AddImage(error, "UI/Dim");
    GameObject* frame = Box("Frame", error, {900, 500});
    sceneparts::AddImage(frame, "UI/MessagePanel");
    engine::Label* message = Text("ErrorText", frame, {800, 200}, {0, 80}, 40, kDarkText);
    Ref<ChooseLevelManager> self(manager);
    scene.tryAgainButton = Button("TryAgainButton", frame, {360, 120}, {0, -140}, "UI/TryButton", [self] {
        if (self) self->TryAgainButton();
    });
    engine::Label* tryAgain = Text("Text", scene.tryAgainButton, {340, 100}, {0, 0}, 40);
    auto* errorWords = error->AddComponent<LabelLocalizer>();
    errorWords->localizedLabels = {Ref<engine::Label>(message), Ref<engine::Label>(tryAgain)};
    errorWords->labelKeys = {WordKeys::ServerConnectionFailed, WordKeys::TryAgain};
    error->SetActive(false);
    scene.errorMessage = error;
    manager->errorMessage = error;

    // Reachable in development builds only.
    if (engine::Application::isDebugBuild()) BuildDeveloperMode(root, scene, manager);

    // The settings; the level chooser reloads its levels on a language change by itself.
    SettingsPanelBuilder::Options settings;
    settings.parent = root;
    scene.settingsButton = SettingsPanelBuilder::Build(settings).openButton;

    TutorialPanelBuilder::AddToMenu();  // the welcome
    scene.invitation = InvitationPanelBuilder::Build();

    ShellTemplates::AddGeneralLoadingScreen();
    // Stored only once the struct is complete, so Last does not give out a half-filled scene.
    last = scene;
    return scene;
}
