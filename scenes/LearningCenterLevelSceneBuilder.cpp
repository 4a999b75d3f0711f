/*
 * Builds the learning centre's level screen on one canvas and wires it to a level manager and a
 * login manager that sit on its root. Build adds the level manager first, then makes the screen
 * block by block, storing widgets in the managers' fields and many of them also in the scene
 * record it returns. Taps reach the managers through the closures made by OnManager and OnLogin.
 * Mission tiles, chapter cards and level entries are made once as hidden templates and handed to
 * the level manager. Labels that follow the language are gathered in one indexed list, which is
 * passed on only after the last of them exists.
 */
#include "scenes/LearningCenterLevelSceneBuilder.h"

#include "classroom/ChapterPanel.h"
#include "classroom/ChapterPanelPaging.h"
#include "classroom/LearningCenterLanguageManager.h"
#include "classroom/LearningCenterLevelManager.h"
#include "classroom/LearningCenterLoginManager.h"
#include "classroom/LevelSelect.h"
#include "classroom/MissionPanel.h"
#include "engine/Animator.h"
#include "engine/UILayout.h"
#include "model/GameDataCtx.h"
#include "progression/StageDescriptionPanel.h"
#include "scenes/ClickAction.h"
#include "scenes/BriefingPanelBuilder.h"
#include "scenes/MenuParts.h"
#include "scenes/SettingsPanelBuilder.h"
#include "scenes/ShellTemplates.h"
#include "scenes/StartupWidgets.h"
#include "scenes/TutorialPanelBuilder.h"
#include "tutorial/LearningCenterTutorialManager.h"
#include "tutorial/TutorialManager.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

using engine::GameObject;
using engine::Ref;
using namespace menuparts;

namespace {

// A copy of the record from the latest Build. It is replaced at the very end, so while a build is
// running it still describes the screen before.
LearningCenterLevelScene last;

const engine::Color kDarkText{0.16f, 0.2f, 0.35f, 1};
const engine::Color kLockColour{0.32f, 0.34f, 0.42f, 1};

// Turns a call on the manager into a closure without arguments for a button. The closure keeps a
// Ref and tests it at the tap, so a button that outlives the manager does nothing, and the wrapped
// call can use its reference without a check.
template <class F>
auto OnManager(LearningCenterLevelManager* manager, F call) {
    return [manager = Ref<LearningCenterLevelManager>(manager), call] {
        if (manager) call(*manager);
    };
}
// The same guard for the login manager.
template <class F>
auto OnLogin(LearningCenterLoginManager* login, F call) {
    return [login = Ref<LearningCenterLoginManager>(login), call] {
        if (login) call(*login);
    };
}

// The tap handlers capture nothing and find the MissionPanel from the tapped object. That lets the
// same handler serve any copy of the tile; a captured pointer would go on naming the template.
GameObject* MissionTemplate(GameObject* parent) {
    GameObject* g = Box("Mission", parent, {120, 150});
    sceneparts::AddImage(g, "UI/MissionButton");
    auto* mission = g->AddComponent<MissionPanel>();
    mission->numberText = Text("MissionNumberText", g, {110, 70}, {0, 28}, 50, kDarkText);
    // The lock has the same centre as the number, {0, 28}, so the two overlap when both are shown.
    GameObject* lock = Box("LockImage", g, {60, 60}, {0, 28});
    sceneparts::AddImage(lock, "UI/LockIcon", kLockColour, false);
    mission->lockImage = lock;
    GameObject* lockedCover = sceneparts::Fill("LockedPicture", g);
    sceneparts::AddImage(lockedCover, "UI/Dim", engine::Color(0.2f, 0.22f, 0.3f, 0.35f), false);
    mission->lockedPictures = {Ref<GameObject>(lockedCover)};
    for (int s = 0; s < 3; ++s) {
        // The star centres are at -36, 0 and 36; with a width of 32 that leaves a gap of 4 between
        // neighbours.
        GameObject* star = Box("Star" + std::to_string(s + 1), g, {32, 32}, {-36.0f + 36.0f * static_cast<float>(s), -16});
        sceneparts::AddImage(star, "UI/StarIcon", false);
        mission->stars.emplace_back(star);
    }
    GameObject* play = Box("PlayButton", g, {110, 40}, {0, -52});
    sceneparts::AddImage(play, "UI/ReadyButton");
    // The play button is a child of the tile, so the panel is looked up through the parents; the
    // tile's own action further down finds it on the tapped object itself.
    OnTap(play, [](GameObject* tapped) {
        if (auto* m = tapped->GetComponentInParent<MissionPanel>()) m->OnClickPlayButton();
    });
    mission->playButton = play->GetComponent<engine::Button>();
    // The tile itself answers too, so that a locked mission says why it does not open.
    g->AddComponent<ClickAction>()->action = [](GameObject* tapped) {
        if (auto* m = tapped->GetComponent<MissionPanel>()) m->OnClickPlayButton();
    };
    mission->playButtonText = Text("Text", play, {100, 36}, {0, 0}, 26, kDarkText);
    g->SetActive(false);
    return g;
}

// The card is as large as the ChapterParent that Build makes, 560 x 620. ChapterPanel gets a
// reference to each part that changes with the chapter, so its code does not depend on the object
// names used here.
GameObject* ChapterTemplate(GameObject* parent) {
    GameObject* card = Box("ChapterTemplate", parent, {560, 620});
    sceneparts::AddImage(card, "UI/ChapterCardPanel", engine::Color(0.95f, 0.97f, 1.0f, 1));
    auto* chapter = card->AddComponent<ChapterPanel>();
    chapter->chapterText = Text("ChapterText", card, {500, 60}, {0, 265}, 40, kDarkText);
    chapter->objectiveText = Text("ObjectiveText", card, {500, 60}, {0, 205}, 34, kDarkText);
    GameObject* bar = Box("StarBar", card, {360, 34}, {-30, 145});
    sceneparts::AddImage(bar, "UI/StarBarBackground", engine::Color(0.8f, 0.82f, 0.9f, 1), false);
    GameObject* fill = sceneparts::Fill("Fill", bar);
    engine::Image* fillImage = sceneparts::AddImage(fill, "UI/StarBarFill", engine::Color(1.0f, 0.8f, 0.16f, 1), false);
    // As a horizontally filled image the bar shows progress by how much of the picture is drawn,
    // so its rectangle keeps its size. The amount is not set here.
    fillImage->type = engine::ImageType::Filled;
    fillImage->fillMethod = engine::FillMethod::Horizontal;
    chapter->starBar = fillImage;
    sceneparts::AddImage(Box("StarBarIcon", card, {50, 50}, {175, 145}), "UI/StarIcon", false);
    chapter->starText = Text("StarText", card, {120, 50}, {240, 145}, 30, kDarkText);
    GameObject* missions = Box("MissionContainer", card, {520, 380}, {0, -70});
    // The cells match the mission tile's size. Across the 520 wide container four fit, 4 * 120 + 3
    // * 10 = 510, and in its height of 380 two rows fit, 2 * 150 + 14 = 314, so a card has room
    // for eight missions. A third row would need 478.
    auto* grid = missions->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {120, 150};
    grid->spacing = {10, 14};
    grid->childAlignment = engine::TextAnchor::UpperCenter;
    chapter->missionContainer = missions;
    // The message lies over the area of the mission grid, so it starts hidden and should not be
    // shown together with the tiles.
    engine::Label* collaboration = Text("CollaborationMessage", card, {480, 200}, {0, -60}, 34, kDarkText);
    collaboration->gameObject()->SetActive(false);
    chapter->collaborationMessage = collaboration;
    GameObject* lock = Box("LockImage", card, {120, 120}, {0, -60});
    sceneparts::AddImage(lock, "UI/LockIcon", kLockColour, false);
    chapter->lockImage = lock;
    // Made last and as large as the card, so it comes after all the other parts in the child order
    // and can dim the whole card.
    GameObject* overlay = sceneparts::Fill("Overlay", card);
    sceneparts::AddImage(overlay, "UI/Dim", engine::Color(0.3f, 0.32f, 0.4f, 0.45f), false);
    overlay->SetActive(false);
    chapter->overlay = overlay;
    card->SetActive(false);
    return card;
}

GameObject* LevelEntryTemplate(GameObject* parent) {
    GameObject* g = Box("LevelEntry", parent, {620, 110});
    // With an alpha of 0 the entry's background cannot be seen until something gives the image
    // another colour.
    sceneparts::AddImage(g, "UI/LevelListEntry", engine::Color(1, 1, 1, 0.0f));
    auto* entry = g->AddComponent<LevelSelect>();
    entry->numberText = Text("LevelNumberText", g, {200, 90}, {-190, 0}, 38, kDarkText);
    entry->nameText = Text("LevelNameText", g, {380, 90}, {110, 0}, 38, kDarkText);
    // Centred at -55, half of the entry's height of 110, so the line runs along the lower edge
    // between two entries. The entry keeps a reference so that the line can be switched by itself.
    GameObject* separator = Box("Separator", g, {580, 4}, {0, -55});
    sceneparts::AddImage(separator, "UI/Separator", engine::Color(0.7f, 0.72f, 0.8f, 1), false);
    entry->separator = separator;
    OnTap(g, [](GameObject* tapped) {
        if (auto* e = tapped->GetComponent<LevelSelect>()) e->ChooseLevel();
    });
    g->SetActive(false);
    return g;
}

// Builds one of the two briefings and records its buttons in the scene: index 0 is the large
// panel, index 1 the small one. Both start a stage through the same manager call, but each has its
// own close call, so the manager knows which of them was closed.
StageDescriptionPanel* DescriptionPanel(GameObject* root, const char* name, bool large, LearningCenterLevelManager* manager,
                                        LearningCenterLevelScene& scene) {
    BriefingPanelBuilder::Options options;
    options.name = name;
    options.large = large;
    options.startButtonName = "BriefingPlayButton";
    options.onStart = OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickStageDescriptionPlayButton(); });
    // The two closures have different types, which a conditional expression cannot join, so both
    // sides are wrapped in the same std::function type first.
    options.onClose = large ? std::function<void()>(OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickCloseStageDescription(); }))
                            : std::function<void()>(OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickCloseStageDescriptionSmall(); }));
    options.showsGoals = false;
    const BriefingPanelBuilder::Built built = BriefingPanelBuilder::Build(root, options);
    scene.playButtons[large ? 0 : 1] = built.startButton;
    scene.closeButtons[large ? 0 : 1] = built.closeButton;
    return built.panel;
}

}  // namespace

// The reference stays good across builds, but what it shows changes with the next Build. Before
// the first one it is a default record.
const LearningCenterLevelScene& LearningCenterLevelSceneBuilder::Last() { return last; }

LearningCenterLevelScene LearningCenterLevelSceneBuilder::Build() {
    LearningCenterLevelScene scene;
    ShellTemplates::RegisterAll();
    GameObject* root = Canvas("LearningCenterLevelCanvas", 0);
    sceneparts::AddImage(sceneparts::Fill("Background", root), "UI/StageMapSkyBackground", engine::Color(0.09f, 0.13f, 0.30f, 1));
    auto* manager = root->AddComponent<LearningCenterLevelManager>();
    scene.manager = manager;
    // One slot for each key of the language manager, matched by index. The blocks below fill slots
    // 0 to 7 out of order: 4 with the chapters, 1 to 3 with the friends parts, 0 and 5 to 7 with
    // the login. A changed order of Keys must be followed here, and Keys needs at least eight
    // entries.
    std::vector<Ref<engine::Label>> labels(LearningCenterLanguageManager::Keys.size());

    // The planet of the current level, on the left.
    GameObject* planetRoot = Box("Planets", root, {620, 620}, {-560, -60});
    // The animator sits on the planets' common parent, so one animator serves whichever planet is
    // shown.
    manager->planetAnimation = planetRoot->AddComponent<engine::Animator>();
    // Indexed by the planet loop, so kPlanets must not grow past these three colours without
    // another entry here.
    const engine::Color planetColours[] = {{0.35f, 0.75f, 0.55f, 1}, {0.85f, 0.55f, 0.35f, 1}, {0.55f, 0.5f, 0.9f, 1}};
    for (int i = 0; i < kPlanets; ++i) {
        GameObject* planet = Box("Planet" + std::to_string(i + 1), planetRoot, {520, 520});
        sceneparts::AddImage(planet, "UI/PlanetBall", planetColours[i], false);
        planet->SetActive(false);
        manager->planets.emplace_back(planet);
        scene.planets.push_back(planet);
    }

    // The level frame: the current level, and the button that opens the list.
    GameObject* frame = Box("LevelSelectDefaultFrame", root, {620, 150}, {-560, 300});
    sceneparts::AddImage(frame, "UI/LevelFramePanel", engine::Color(0.95f, 0.97f, 1.0f, 1));
    manager->levelSelectDefaultFrame = frame;
    manager->levelNumber = Text("LevelNumber", frame, {560, 60}, {0, 35}, 40, kDarkText);
    manager->levelName = Text("LevelName", frame, {560, 60}, {0, -30}, 36, kDarkText);
    // The frame itself is the button that opens the list, so a tap anywhere on it counts.
    scene.openLevelSelectionButton = frame;
    frame->AddComponent<engine::Button>()->onClick.AddListener(
        OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickOpenLevelSelection(); }));

    // The chapter cards and their arrows, on the right.
    GameObject* chapters = Box("ChapterArea", root, {1100, 700}, {330, -60});
    GameObject* chapterParent = Box("ChapterParent", chapters, {560, 620}, {-200, 0});
    manager->chapterParent = chapterParent;
    scene.chapterParent = chapterParent;
    auto* paging = chapters->AddComponent<ChapterPanelPaging>();
    paging->cardParent = chapterParent;
    manager->chapterPaging = paging;
    // A child of the root and not of the chapter area, so the arrows can be hidden apart from the
    // cards. Both parents are centred at {330, -60}; the arrows therefore stand at x = 330 - 570 =
    // -240 and 330 + 570 = 900, on either side of the card at 330 - 200 = 130.
    GameObject* arrows = Box("ChapterArrows", root, {1300, 120}, {330, -60});
    manager->chapterArrows = arrows;
    scene.chapterArrows[0] = Button("ChapterLeftArrow", arrows, {100, 150}, {-570, 0}, "UI/LeftArrowPrevButton", [paging = Ref<ChapterPanelPaging>(paging)] {
        if (paging) paging->Swipe(true);
    });
    scene.chapterArrows[1] = Button("ChapterRightArrow", arrows, {100, 150}, {570, 0}, "UI/NextArrowButton", [paging = Ref<ChapterPanelPaging>(paging)] {
        if (paging) paging->Swipe(false);
    });
    // The paging component was added before the arrows existed, because their closures refer to
    // it; it gets them only now.
    paging->leftArrow = scene.chapterArrows[0];
    paging->rightArrow = scene.chapterArrows[1];
    engine::Label* selectChapter = Text("SelectChapterText", root, {700, 70}, {330, 380}, 48);
    manager->selectChapterText = selectChapter->gameObject();
    labels[4] = selectChapter;
    // Shown once the chapters are there.
    for (GameObject* hidden : {chapterParent, arrows, selectChapter->gameObject()}) hidden->SetActive(false);

    // This parent is inactive as well as each template in it, so activating a template alone does
    // not bring it onto the screen.
    GameObject* templates = GameObject::Create("Templates", root);
    templates->SetActive(false);
    manager->chapterPanelTemplate = ChapterTemplate(templates);
    manager->missionPanelPrefab = MissionTemplate(templates);
    manager->levelEntryTemplate = LevelEntryTemplate(templates);

    // The level list.
    GameObject* overlayFrame = nullptr;
    // Popup returns the outer object and hands back the inner frame through the last argument.
    // Content goes into the frame, while showing and hiding act on the outer object; the other
    // popups below work the same way.
    GameObject* overlay = startup::Popup("LevelSelectOverlay", root, {720, 760}, &overlayFrame);
    manager->levelSelectOverlay = overlay;
    scene.levelSelectOverlay = overlay;
    GameObject* list = Box("LevelSelectParent", overlayFrame, {660, 640}, {0, -20});
    // Five entries fit the list's height of 640, 5 * 110 + 4 * 6 = 574; a sixth would need 690.
    auto* column = list->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 6;
    column->childAlignment = engine::TextAnchor::UpperCenter;
    manager->levelSelectParent = list;
    scene.levelSelectParent = list;
    Button("LevelSelectCloseButton", overlayFrame, {90, 90}, {330, 350}, "UI/CloseButton",
           OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickCloseLevelSelection(); }));
    overlay->SetActive(false);

    // The briefings, the locked dialog and the error message.
    manager->stageDescriptionPanel = DescriptionPanel(root, "StageDescriptionPanel", true, manager, scene);
    manager->stageDescriptionPanelSmall = DescriptionPanel(root, "StageDescriptionPanelSmall", false, manager, scene);
    // Read without a null check, so DescriptionPanel has to have returned a panel for both sizes
    // by now.
    scene.descriptionPanel = manager->stageDescriptionPanel->gameObject();
    scene.descriptionPanelSmall = manager->stageDescriptionPanelSmall->gameObject();

    GameObject* lockedFrame = nullptr;
    GameObject* locked = startup::Popup("LockedDialog", root, {900, 460}, &lockedFrame);
    sceneparts::AddImage(Box("LockIcon", lockedFrame, {110, 110}, {0, 130}), "UI/LockIcon", kLockColour, false);
    manager->lockedDialogText = Text("LockedDialogText", lockedFrame, {820, 160}, {0, -20}, 40, kDarkText);
    Button("LockedDialogCloseButton", lockedFrame, {200, 100}, {0, -160}, "UI/ConfirmButton",
           OnManager(manager, [](LearningCenterLevelManager& m) { m.CloseLockedDialog(); }));
    manager->lockedDialog = locked;
    scene.lockedDialog = locked;
    locked->SetActive(false);

    GameObject* errorFrame = nullptr;
    GameObject* error = startup::Popup("GeneralErrorMessage", root, {900, 500}, &errorFrame);
    engine::Label* errorText = Text("ErrorText", errorFrame, {800, 200}, {0, 80}, 40, kDarkText);
    // Filled in by the button helper, since the localizer below needs the label that the helper
    // creates inside the button.
    engine::Label* retryText = nullptr;
    scene.retryButton = startup::Button("RetryButton", errorFrame, {360, 120}, {0, -140}, "UI/TryButton",
                                        OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickRetryGetLevelAndStageAPI(); }),
                                        &retryText);
    // These words are not in the shared label list; the popup carries its own localizer. Labels
    // and keys pair up by position, so the error text must stay first and the retry text second.
    auto* errorWords = error->AddComponent<LabelLocalizer>();
    errorWords->localizedLabels = {Ref<engine::Label>(errorText), Ref<engine::Label>(retryText)};
    errorWords->labelKeys = {WordKeys::ServerConnectionFailed, WordKeys::TryAgain};
    manager->generalErrorMessage = error;
    scene.generalErrorMessage = error;
    error->SetActive(false);

    // Play with friends: the button at the bottom left, and its panel.
    GameObject* friends = Box("PlayWithFriendsButton", root, {350, 110}, {210, 90});
    // Moves the anchor to the bottom left corner, so that the button keeps its distance to that
    // corner when the canvas changes shape.
    Anchor(friends, {0, 0});
    sceneparts::AddImage(friends, "UI/PlayWithFriendsButton");
    friends->AddComponent<engine::Button>()->onClick.AddListener(
        OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickPlayWithFriendsButton(); }));
    engine::Label* friendsText = Text("PlayWithFriendsText", friends, {340, 70}, {155.5f, 39}, 40, kDarkText);
    Anchor(friendsText->gameObject(), {0, 0});
    labels[1] = friendsText;
    manager->playWithFriendsButton = friends;
    scene.playWithFriendsButton = friends;

    GameObject* playgroundFrame = nullptr;
    GameObject* playground = startup::Popup("PlaygroundPanel", root, {1000, 560}, &playgroundFrame);
    labels[2] = Text("PlaygroundTitle", playgroundFrame, {800, 80}, {0, 200}, 52, kDarkText);
    labels[3] = Text("PlaygroundMessage", playgroundFrame, {900, 160}, {0, 50}, 38, kDarkText);
    // Left active inside the hidden panel, so it appears with the panel unless the manager
    // switches it off.
    GameObject* notAvailable = Box("PlaygroundNotAvailable", playgroundFrame, {900, 90}, {0, -90});
    sceneparts::AddImage(notAvailable, "UI/MessagePanel", engine::Color(1.0f, 0.9f, 0.8f, 1), false);
    engine::Label* notAvailableText = Text("Text", notAvailable, {880, 80}, {0, 0}, 36, engine::Color(0.6f, 0.2f, 0.1f, 1));
    auto* notAvailableWords = notAvailable->AddComponent<LabelLocalizer>();
    notAvailableWords->localizedLabels = {Ref<engine::Label>(notAvailableText)};
    notAvailableWords->labelKeys = {WordKeys::PlaygroundNotAvailable};
    Button("PlaygroundCloseButton", playgroundFrame, {90, 90}, {470, 250}, "UI/CloseButton",
           OnManager(manager, [](LearningCenterLevelManager& m) { m.OnClickClosePlayWithFriends(); }));
    manager->playgroundPanel = playground;
    manager->playgroundNotAvailable = notAvailable;
    scene.playgroundPanel = playground;
    scene.playgroundNotAvailable = notAvailable;
    playground->SetActive(false);

    // The in-screen login.
    auto* login = root->AddComponent<LearningCenterLoginManager>();
    scene.login = login;
    // Gives the login a way to the level manager on the same root. The level manager gets no
    // reference back here.
    login->learningCenterLevelManager = manager;
    GameObject* loginButton = Box("TopLeftLoginButton", root, {260, 100}, {170, -80});
    Anchor(loginButton, {0, 1});
    sceneparts::AddImage(loginButton, "UI/LoginButton");
    loginButton->AddComponent<engine::Button>()->onClick.AddListener(
        OnLogin(login, [](LearningCenterLoginManager& l) { l.OnClickOpenLoginPanelButton(); }));
    labels[0] = Text("Text", loginButton, {240, 90}, {0, 0}, 40, kDarkText);
    login->topLeftLoginButton = loginButton;
    engine::Label* learner = Text("LearnerName", root, {400, 80}, {230, -80}, 40);
    Anchor(learner->gameObject(), {0, 1});
    // The learner's name takes up nearly the same corner as the login button and overlaps it, so
    // it starts hidden while the button is shown.
    learner->gameObject()->SetActive(false);
    login->learnerName = learner;
    scene.topLeftLoginButton = loginButton;

    GameObject* loginFrame = nullptr;
    GameObject* loginPanel = startup::Popup("LoginPanel", root, {900, 620}, &loginFrame);
    labels[5] = Text("UsernameLabel", loginFrame, {700, 50}, {0, 220}, 36, kDarkText);
    scene.usernameField = startup::Field("UsernameField", loginFrame, {700, 90}, {0, 150});
    labels[6] = Text("PasswordLabel", loginFrame, {700, 50}, {0, 60}, 36, kDarkText);
    scene.passwordField = startup::Field("PasswordField", loginFrame, {700, 90}, {0, -10}, true);
    engine::Label* goText = nullptr;
    scene.loginButton = startup::Button("LoginGoButton", loginFrame, {300, 110}, {0, -170}, "UI/ReadyButton",
                                        OnLogin(login, [](LearningCenterLoginManager& l) { l.OnClickLoginButton(); }), &goText);
    labels[7] = goText;
    Button("LoginCloseButton", loginFrame, {90, 90}, {420, 280}, "UI/CloseButton",
           OnLogin(login, [](LearningCenterLoginManager& l) { l.OnClickCloseLoginPanel(); }));
    GameObject* errorPanel = Box("LoginErrorMessage", loginFrame, {760, 120}, {0, -260});
    sceneparts::AddImage(errorPanel, "UI/MessagePanel", engine::Color(1.0f, 0.9f, 0.8f, 1), false);
    login->errorMessageText = Text("Text", errorPanel, {560, 100}, {-80, 0}, 32, engine::Color(0.6f, 0.2f, 0.1f, 1));
    // The close button spans x from 290 to 370 and the try again button from 220 to 360, so they
    // overlap and only one should be shown at a time. Both are stored so that the login manager
    // can choose.
    login->errorCloseButton = Button("ErrorCloseButton", errorPanel, {80, 80}, {330, 0}, "UI/CloseButton",
                                     OnLogin(login, [](LearningCenterLoginManager& l) { l.OnClickCloseErrorMessage(); }));
    // Calls Login directly, whereas the button of the form goes through OnClickLoginButton.
    login->errorTryAgainButton = Button("ErrorTryAgainButton", errorPanel, {140, 80}, {290, 0}, "UI/TryButton",
                                        OnLogin(login, [](LearningCenterLoginManager& l) { l.Login(); }));
    login->errorMessagePanel = errorPanel;
    errorPanel->SetActive(false);
    login->loginPanel = loginPanel;
    login->usernameField = scene.usernameField;
    login->passwordField = scene.passwordField;
    scene.loginPanel = loginPanel;
    loginPanel->SetActive(false);

    auto* words = root->AddComponent<LearningCenterLanguageManager>();
    // Handed over only here, after the login block has filled the last slots. The list is copied,
    // so a label put into the local one later would not reach the language manager.
    words->localizedLabels = labels;

    // The settings (logout), top right.
    SettingsPanelBuilder::Options settings;
    settings.parent = root;
    // Reads the flag each time it is asked, so the settings panel sees its current value and not
    // the one from the time of building.
    settings.isTutorialHandShowing = [] { return GameDataCtx::isShowMissionHand; };
    scene.settingsButton = SettingsPanelBuilder::Build(settings).openButton;

    // The introduction of a new player, over the text panel's overlay.
    TutorialManager* tutorialPanel = TutorialPanelBuilder::AddToMenu();
    auto* intro = root->AddComponent<LearningCenterTutorialManager>();
    intro->settingsButton = scene.settingsButton;
    // Keeps the parent the button has now. Without a settings button the field stays as it was,
    // and likewise the overlay parent below when no tutorial panel came back.
    if (scene.settingsButton) intro->settingsButtonParent = scene.settingsButton->parent();
    if (tutorialPanel) intro->tutorialOverlayParent = tutorialPanel->gameObject();
    intro->chapterParent = chapterParent;
    // Lets the introduction open the login through the same call as a tap on the login button at
    // the top left.
    intro->openLoginPanel = OnLogin(login, [](LearningCenterLoginManager& l) { l.OnClickOpenLoginPanelButton(); });
    ShellTemplates::AddGeneralLoadingScreen();
    // Copied only when the record is complete, so Last and the returned value describe the same
    // screen.
    last = scene;
    return scene;
}
