/*
 * Builds the level map scene in code: top bar, two paged views, briefing panels, dialogs and
 * settings on one canvas. Build creates the LevelMapManager before the widgets, because they are
 * stored in its fields and their tap handlers call back into it. Buttons inside a chapter page
 * work differently: they find their component from the tapped object. Handlers and hooks that keep
 * the manager or the tutorial hold a Ref and test it before use. StageMapScene collects the
 * objects for the caller, and a copy stays behind for Last.
 */
#include "scenes/StageMapSceneBuilder.h"

#include "engine/UILayout.h"
#include "engine/UIScrollRect.h"
#include "progression/LevelMapManager.h"
#include "progression/SelectionScreens.h"
#include "tutorial/StageMapTutorial.h"
#include "progression/PageController.h"
#include "scenes/BriefingPanelBuilder.h"
#include "scenes/CanvasFit.h"
#include "scenes/ClickAction.h"
#include "scenes/InvitationPanelBuilder.h"
#include "scenes/MenuParts.h"
#include "scenes/SettingsPanelBuilder.h"
#include "scenes/TutorialPanelBuilder.h"
#include "scenes/ShellTemplates.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

#include <string>

using engine::GameObject;
using engine::Ref;
using namespace menuparts;

namespace {

// A copy of what the latest Build returned, all null before the first one. The pointers are raw
// and keep nothing alive, so they are good only while that scene's objects exist.
StageMapScene last;

const engine::Color kDarkText{0.16f, 0.2f, 0.35f, 1};
const engine::Color kLockColour{0.32f, 0.34f, 0.42f, 1};
constexpr float kPageWidth = 1600;
constexpr float kPageHeight = 680;

// Lays the buttons out in two rows of four, 360 apart. Index 5 gives column 1 of the second row: x
// = -540 + 360 = -180, y = -150. The grid holds indexes 0 to 7; index 8 would land on top of index
// 4.
GameObject* QuestionButton(GameObject* parent, int index) {
    const float x = -540.0f + 360.0f * static_cast<float>(index % 4);
    const float y = index < 4 ? 110.0f : -150.0f;
    GameObject* g = Box("Question" + std::to_string(index + 1), parent, {190, 190}, {x, y});
    auto* question = g->AddComponent<LevelStageObject>();
    question->stageStatusSprites = {"UI/MissionButton", "UI/MissionButtonDone", "UI/MissionButtonLocked"};
    question->stageImage = sceneparts::AddImage(g, question->stageStatusSprites[0]);
    question->stageNumberText = Text("StageNumberText", g, {180, 120}, {0, 10}, 64, kDarkText);
    GameObject* lock = Box("LockImage", g, {80, 80}, {60, 60});
    sceneparts::AddImage(lock, "UI/LockIcon", kLockColour, false);
    question->lockImage = lock;
    // The stars stand at -60, 0 and 60, which leaves 4 between pictures 56 wide. They enter the
    // vector from left to right.
    for (int s = 0; s < 3; ++s) {
        GameObject* star = Box("Star" + std::to_string(s + 1), g, {56, 56}, {-60.0f + 60.0f * static_cast<float>(s), -70});
        sceneparts::AddImage(star, "UI/StarIcon", false);
        question->stars.emplace_back(star);
    }
    GameObject* rocket = Box("RocketShip", g, {90, 90}, {0, 125});
    sceneparts::AddImage(rocket, "UI/RocketMarkerStart", false);
    rocket->SetActive(false);
    question->rocketShip = rocket;
    // The handler starts from the object that was tapped and captures nothing, so it is not tied
    // to this one button and suits a copy of it equally well.
    OnTap(g, [](GameObject* tapped) {
        if (auto* q = tapped->GetComponent<LevelStageObject>()) q->SetStageLevel();
    });
    g->SetActive(false);
    return g;
}

// Builds one chapter page as an inactive pattern. Its arrows, start button and question buttons
// are wired to whichever EntireStageObject they sit under, not to this page.
GameObject* ChapterTemplate(GameObject* parent) {
    GameObject* page = Box("ChapterTemplate", parent, {kPageWidth, kPageHeight});
    auto* chapter = page->AddComponent<EntireStageObject>();
    GameObject* route = sceneparts::Fill("RouteProgress", page, {120, 140}, {0, -10});
    chapter->routeProgressImages = {"UI/ChapterRouteTabPanel", "UI/ChapterRouteLockPanel"};
    chapter->routeProgress = sceneparts::AddImage(route, chapter->routeProgressImages[0], false);
    GameObject* badge = Box("ChapterNumberBadge", page, {110, 110}, {-640, 280});
    sceneparts::AddImage(badge, "UI/ChapterNumberBadge", false);
    chapter->stageNumberText = Text("StageNumberText", badge, {110, 110}, {0, 0}, 56);
    // Turns a page method into a tap handler. The page is searched for upwards from the tapped
    // button, so a button on a copied page drives that copy. The method pointer is captured by
    // value because the handler outlives this function.
    auto onPage = [](void (EntireStageObject::*call)()) {
        return [call](GameObject* tapped) {
            if (auto* page = tapped->GetComponentInParent<EntireStageObject>()) (page->*call)();
        };
    };
    // Capturing by reference works here because pageButton is called only while ChapterTemplate
    // runs; what OnTap receives is the separate handler made by onPage.
    auto pageButton = [&](const char* name, engine::Vector2 size, engine::Vector2 at, const char* sprite,
                          void (EntireStageObject::*call)()) {
        GameObject* b = Box(name, page, size, at);
        sceneparts::AddImage(b, sprite);
        OnTap(b, onPage(call));
        return b;
    };
    chapter->leftArrow = pageButton("LeftArrow", {100, 150}, {-740, 0}, "UI/LeftArrowPrevButton", &EntireStageObject::PrevPage);
    chapter->rightArrow = pageButton("RightArrow", {100, 150}, {740, 0}, "UI/NextArrowButton", &EntireStageObject::NextPage);
    chapter->startButton = pageButton("StartButton", {140, 140}, {640, 280}, "UI/StartPlayButton", &EntireStageObject::StartGame);
    chapter->startButton->SetActive(false);
    GameObject* questions = sceneparts::Fill("StageObjects", page);
    chapter->stageObjectsParent = questions;
    // The index decides both the place and the name, from Question1 to Question8. The buttons
    // start hidden, so those a page uses have to be switched on.
    for (int i = 0; i < StageMapSceneBuilder::kQuestionButtonsPerPage; ++i) QuestionButton(questions, i);
    page->SetActive(false);
    return page;
}

GameObject* PagesView(const char* name, GameObject* root, const char* background) {
    GameObject* view = Box(name, root, {kPageWidth, kPageHeight}, {0, -80});
    view->AddComponent<engine::RectMask>();  // the neighbouring pages stay out of sight
    sceneparts::AddImage(view, background, engine::Color(1, 1, 1, 0.0f));
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->vertical = false;
    // The strip that holds the pages is pinned to the view's left edge and stretched to its
    // height. With the pivot on the left, a greater width extends to the right and the first page
    // keeps its place. A page is as wide as the view, so three pages need 3 x 1600 = 4800.
    GameObject* content = Box("Content", view, {kPageWidth, 0});
    content->rect.anchorMin = {0, 0};
    content->rect.anchorMax = {0, 1};
    content->rect.pivot = {0, 0.5f};
    scroll->content = content;
    view->AddComponent<ScrollRectSnap>()->scrollRect = scroll;
    return view;
}

// The chapter pages' introduction: the hint's arrow on the description and the circle and arrow
// on the first mission, all hidden, and the page hooks that start it and show its arrow.
void AddStageMapTutorial(GameObject* root) {
    auto* tutorial = GameObject::Create("StageMapTutorial", root)->AddComponent<StageMapTutorial>();
    auto picture = [root](const char* name, const char* sprite, engine::Vector2 position, engine::Vector2 size) {
        GameObject* g = GameObject::Create(name, root);
        g->rect.anchorMin = g->rect.anchorMax = {0.5f, 0.5f};
        g->rect.sizeDelta = size;
        g->rect.anchoredPosition = position;
        auto* image = g->AddComponent<engine::Image>();
        image->sprite = sprite;
        // Taps pass through the picture to what lies under it, so a mission inside the ring can
        // still be pressed.
        image->raycastTarget = false;
        g->SetActive(false);
        return g;
    };
    // These positions follow the question grid by hand. Question1 is at {-540, 110} in a view 80
    // below the middle, so roughly {-540, 30} on the canvas, inside the ring. The ring ends at 40
    // + 110 = 150 and the arrow begins at 210 - 55 = 155. Moving the grid or the view means moving
    // these too.
    tutorial->tutorialCircle = picture("TutorialCircle", "Tutorial/HighlightRing", {-560, 40}, {220, 220});
    tutorial->tutorialArrow = picture("TutorialArrow", "Tutorial/PointerArrowDown", {-560, 210}, {110, 110});
    tutorial->stageDescriptionArrow = picture("StageDescriptionArrow", "Tutorial/PointerArrowUp", {0, -300}, {110, 110});
    // The two hooks are static and stay set after this scene is gone. Through the Ref they notice
    // that the tutorial no longer exists and do nothing, until the next Build replaces them.
    Ref<StageMapTutorial> ref(tutorial);
    SelectionScreens::startStageMapTutorial = [ref] {
        if (ref) ref->StartTutorial();
    };
    SelectionScreens::setStageMapTutorialArrowActive = [ref](bool show) {
        if (ref) ref->SetTutorialArrowActive(show);
    };
}

// Builds one of the two briefing panels and stores its buttons in scene, the large panel's at
// index 0 and the small one's at index 1. Both panels give their start button the same name, so
// use the index, not the name, to tell them apart.
StageDescriptionPanel* DescriptionPanel(GameObject* root, const char* name, bool large, LevelMapManager* manager,
                                        StageMapScene& scene) {
    BriefingPanelBuilder::Options options;
    options.name = name;
    options.large = large;
    options.startButtonName = "BriefingStartButton";
    options.onStart = [manager = Ref<LevelMapManager>(manager)] {
        if (manager) manager->GoToGame();
    };
    options.onClose = [manager = Ref<LevelMapManager>(manager)] {
        if (manager) manager->CloseDescriptionPanel();
    };
    const BriefingPanelBuilder::Built built = BriefingPanelBuilder::Build(root, options);
    scene.startButtons[large ? 0 : 1] = built.startButton;
    scene.closeButtons[large ? 0 : 1] = built.closeButton;
    return built.panel;
}

}  // namespace

// Returns a reference to the shared copy, so a later Build changes what the caller is looking at.
// Copy it to keep an earlier scene's pointers.
const StageMapScene& StageMapSceneBuilder::Last() { return last; }

StageMapScene StageMapSceneBuilder::Build() {
    StageMapScene scene;
    // Puts the shell's templates under their paths before the rest of the scene is built. Those
    // registered by an earlier scene are kept.
    ShellTemplates::RegisterAll();
    GameObject* root = Canvas("StageMapCanvas", 0);
    root->AddComponent<CanvasFit>();  // the top bar's two ends stay apart in narrow windows
    sceneparts::AddImage(sceneparts::Fill("Background", root), "UI/StageMapSkyBackground",
                         engine::Color(0.09f, 0.13f, 0.30f, 1));
    auto* manager = root->AddComponent<LevelMapManager>();
    scene.manager = manager;
    manager->pageWidth = kPageWidth;
    // The tap handlers below each copy this Ref. One that fires after the manager is destroyed
    // finds it empty and does nothing.
    Ref<LevelMapManager> self(manager);

    // The top bar: back, the page's number and title, the player.
    scene.backButton = Button("BackButton", root, {110, 110}, {90, -80}, "UI/BackCloseButton", [self] {
        if (self) self->BackButton();
    });
    Anchor(scene.backButton, {0, 1});
    auto* paging = root->AddComponent<LevelMapPaging>();
    manager->paging = paging;
    // Under the top bar: the page's title between the arrows to the pages beside it, close to
    // it and clear of the settings gear and the player above.
    GameObject* header = Box("PageHeader", root, {700, 100}, {0, -190});
    Anchor(header, {0.5f, 1});
    paging->pageTitleText = Text("PageTitleText", header, {500, 90}, {0, 0}, 52);
    // The flag passed to ArrowClicked is the direction: true from the left arrow, false from the
    // right one.
    paging->leftArrow = Button("PagePrevArrow", header, {80, 90}, {-300, 0}, "UI/LeftArrowPrevButton", [self] {
        if (self) self->ArrowClicked(true);
    });
    paging->rightArrow = Button("PageNextArrow", header, {80, 90}, {300, 0}, "UI/NextArrowButton", [self] {
        if (self) self->ArrowClicked(false);
    });
    GameObject* profile = Box("Profile", root, {420, 110}, {-400, -80});  // left of the settings gear
    Anchor(profile, {1, 1});
    manager->profilePicture = sceneparts::AddImage(Box("ProfilePicture", profile, {100, 100}, {150, 0}), "UI/ProfileBoy", false);
    manager->profileName = Text("ProfileName", profile, {300, 80}, {-50, 0}, 36);
    manager->profileName->alignment = engine::TextAnchor::MiddleRight;
    manager->fontLabels = {Ref<engine::Label>(paging->pageTitleText.get()), Ref<engine::Label>(manager->profileName.get())};

    // The pages: one view for the first level, one for the others.
    GameObject* first = PagesView("FirstLevelPages", root, "UI/FirstLevelBackground");
    GameObject* other = PagesView("LevelPages", root, "UI/LevelBackground");
    scene.scrollViews = {first, other};
    GameObject* dots = Box("PageDots", root, {800, 40}, {0, 60});
    Anchor(dots, {0.5f, 0});
    auto* row = dots->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 18;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    auto* pageController = dots->AddComponent<PageController>();
    // The pattern dot hangs on the root, outside the row, so the layout group does not count it.
    // With dots 28 wide and 18 between them, five take 5 x 28 + 4 x 18 = 212 of the row's 800.
    GameObject* dot = Box("Dot", root, {28, 28});
    sceneparts::AddImage(dot, "UI/PageDotCircle", false);
    dot->SetActive(false);
    pageController->circle = dot;
    pageController->container = dots;
    scene.pageDots = dots;
    // The same index is used in scrollViews, stageContainers and snaps: 0 for the first level's
    // view, 1 for the other levels'. Both snaps report to the one page controller, since there is
    // a single row of dots.
    for (size_t i = 0; i < 2; ++i) {
        GameObject* view = scene.scrollViews[i];
        manager->scrollViews[i] = view->GetComponent<engine::ScrollRect>();
        manager->stageContainers[i] = manager->scrollViews[i]->content;
        manager->snaps[i] = view->GetComponent<ScrollRectSnap>();
        manager->snaps[i]->pageController = pageController;
    }
    // Under an inactive parent the chapter template stays out of sight whatever its own state. A
    // copy needs an active parent to appear.
    GameObject* templates = GameObject::Create("Templates", root);
    templates->SetActive(false);
    manager->chapterTemplate = ChapterTemplate(templates);

    manager->stageDescriptionPanel = DescriptionPanel(root, "StageDescriptionPanel", true, manager, scene);
    manager->stageDescriptionPanelSmall = DescriptionPanel(root, "StageDescriptionPanelSmall", false, manager, scene);
    scene.descriptionPanel = manager->stageDescriptionPanel->gameObject();
    scene.descriptionPanelSmall = manager->stageDescriptionPanelSmall->gameObject();

    // The locked dialog and the error message.
    GameObject* locked = sceneparts::Fill("LockedDialog", root);
    sceneparts::AddImage(locked, "UI/Dim");
    GameObject* lockedFrame = Box("Frame", locked, {900, 460});
    sceneparts::AddImage(lockedFrame, "UI/MessagePanel");
    sceneparts::AddImage(Box("LockIcon", lockedFrame, {110, 110}, {0, 130}), "UI/LockIcon", kLockColour, false);
    // The manager gets this label because the dialog has no localizer of its own, unlike the error
    // message below.
    manager->lockedDialogText = Text("LockedDialogText", lockedFrame, {820, 160}, {0, -20}, 40, kDarkText);
    scene.lockedDialogCloseButton = Button("LockedDialogCloseButton", lockedFrame, {200, 100}, {0, -160}, "UI/ConfirmButton", [self] {
        if (self) self->CloseLockedDialog();
    });
    manager->lockedDialog = locked;
    scene.lockedDialog = locked;
    locked->SetActive(false);

    GameObject* error = sceneparts::Fill("StageErrorMessage", root);
    sceneparts::AddImage(error, "UI/Dim");
    GameObject* frame = Box("Frame", error, {900, 500});
    sceneparts::AddImage(frame, "UI/MessagePanel");
    engine::Label* message = Text("ErrorText", frame, {800, 200}, {0, 80}, 40, kDarkText);
    scene.tryAgainButton = Button("TryAgainButton", frame, {360, 120}, {0, -140}, "UI/TryButton", [self] {
        if (self) self->TryAgainButton();
    });
    engine::Label* tryAgain = Text("Text", scene.tryAgainButton, {340, 100}, {0, 0}, 40);
    // Labels and keys pair up by position: the message with ServerConnectionFailed, the button's
    // text with TryAgain. A label added to one list needs its key at the same place in the other.
    auto* errorWords = error->AddComponent<LabelLocalizer>();
    errorWords->localizedLabels = {Ref<engine::Label>(message), Ref<engine::Label>(tryAgain)};
    errorWords->labelKeys = {WordKeys::ServerConnectionFailed, WordKeys::TryAgain};
    error->SetActive(false);
    manager->errorMessage = error;
    scene.errorMessage = error;

    // The settings, left of the player's profile; the level map reloads its stage list on a
    // language change by itself.
    SettingsPanelBuilder::Options settings;
    settings.parent = root;
    settings.gearFromRight = 540;
    settings.gearFromTop = 80;
    scene.settingsButton = SettingsPanelBuilder::Build(settings).openButton;

    TutorialPanelBuilder::AddToMenu();
    AddStageMapTutorial(root);
    scene.invitation = InvitationPanelBuilder::Build();

    // The loading screen is added shown and on its own canvas with a higher order, so it covers
    // the map until it is hidden.
    ShellTemplates::AddGeneralLoadingScreen();
    // Stored only now that the fields are filled in; until this point Last still describes the
    // earlier build.
    last = scene;
    return scene;
}
