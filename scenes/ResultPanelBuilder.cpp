/*
 * Builds what surrounds the end of a stage: the energy bar and reset button on the in-game canvas,
 * the single-player and collaboration result panels, the pause panel and the win effects. Build
 * makes or reuses a StageResult, stores the new objects in its fields and in those of a new
 * ResultPanel, then connects the buttons to these two components. The returned scene also lists
 * labels with the word keys they need. AddTo runs Build for an existing game scene and passes
 * those labels on to it.
 */
#include "scenes/ResultPanelBuilder.h"

#include "model/GameDataCtx.h"
#include "core/StarGoals.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UILayout.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "progression/ResultPanel.h"
#include "progression/StageResult.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/SceneParts.h"
#include "scenes/ShellTemplates.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

using engine::GameObject;
using engine::Ref;

using sceneparts::AddImage;
using sceneparts::Fill;

namespace {

// Leaves the anchors at the engine's default; a caller that hangs an object on a screen edge sets
// them afterwards.
GameObject* Rect(const char* name, GameObject* parent, engine::Vector2 size, engine::Vector2 position = {0, 0}) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    return g;
}

engine::Label* Text(const char* name, GameObject* parent, engine::Vector2 size, engine::Vector2 position,
                    int fontSize) {
    GameObject* g = Rect(name, parent, size, position);
    auto* label = g->AddComponent<engine::Label>();
    label->fontSize = fontSize;
    label->alignment = engine::TextAnchor::MiddleCenter;
    return label;
}

// Makes the button without any action. The actions are added at the end of Build, once both
// components they call exist.
GameObject* MakeButton(const char* name, GameObject* parent, engine::Vector2 size, engine::Vector2 position,
                       const char* sprite) {
    GameObject* g = Rect(name, parent, size, position);
    AddImage(g, sprite);
    g->AddComponent<engine::Button>();
    return g;
}

// A null object, or one without a Button, is passed over. That is what lets a caller of Build
// leave out the pause button.
void OnClick(GameObject* button, std::function<void()> action) {
    if (!button) return;
    if (auto* b = button->GetComponent<engine::Button>()) b->onClick.AddListener(std::move(action));
}

// The orders used below are 0 for a new in-game canvas, 20 for the results and 30 for the pause
// panel, which puts the pause panel above the results.
GameObject* Canvas(const char* name, int sortingOrder) {
    GameObject* g = GameObject::Create(name);
    auto* canvas = g->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return g;
}

GameObject* BuildEnergyBar(GameObject* inGameCanvas, StageResult* result) {
    GameObject* bar = Rect("EnergyBar", inGameCanvas, {420, 70});
    // Both anchors go to the middle of the top edge, so the position is set again on the next
    // line, now counted from there.
    bar->rect.anchorMin = bar->rect.anchorMax = {0.5f, 1};
    bar->rect.anchoredPosition = {-50, -200};  // over the map, under the top row
    AddImage(bar, "UI/EnergyBarBase");
    GameObject* fill = Fill("EnergyBarFill", bar);
    engine::Image* fillImage = AddImage(fill, "UI/EnergyBarFill");
    // Filled and horizontal together make the fill amount the visible share of the width; it
    // starts at 0 to match the text "0/0".
    fillImage->type = engine::ImageType::Filled;
    fillImage->fillMethod = engine::FillMethod::Horizontal;
    fillImage->SetFillAmount(0);
    engine::Label* barText = Text("EnergyBarText", bar, {200, 60}, {0, 0}, 34);
    barText->text = "0/0";
    // A crystal at the bar's left end says what the figure counts.
    GameObject* icon = Rect("EnergyBarCrystalIcon", bar, {64, 64}, {-190, 0});
    AddImage(icon, "UI/CrystalIcon", false);
    // Setting energyBarBase also marks the bar as present: Build looks at this field and does not
    // make a second bar for the same StageResult.
    result->energyBarBase = bar;
    result->energyBar = fillImage;
    result->energyBarPercentageText = barText;
    return bar;
}

}  // namespace

// No object in the options is required. A missing canvas or StageResult is created, and a missing
// camera, pause button or set of star goals just leaves its part out. Call it once per
// StageResult: the stars, planets and crystals are appended to its lists, so a second call would
// leave six stars there instead of three.
ResultPanelScene ResultPanelBuilder::Build(const Options& options) {
    ResultPanelScene scene;
    ShellTemplates::RegisterAll();  // the network-error popup and the loading overlay

    GameObject* inGameCanvas = options.inGameCanvas ? options.inGameCanvas : Canvas("UICanvas", 0);

    StageResult* result = options.stageResult;
    if (!result) result = GameObject::Create("StageResult")->AddComponent<StageResult>();
    scene.stageResult = result;
    result->UICanvas = inGameCanvas;
    result->stopButton = options.stopButton;

    // ---- the crystal energy bar (top of the in-game interface) ----
    scene.energyBar = result->energyBarBase ? result->energyBarBase.get() : BuildEnergyBar(inGameCanvas, result);

    // ---- the in-game reset ----
    // Top right, left of the pause and speed buttons.
    scene.resetButton = MakeButton("ResetButton", inGameCanvas, {120, 120}, {-1280, -90}, "UI/ResetButton");
    // Anchored to the top right corner, so the position given above reads as 1280 to the left of
    // it and 90 down.
    scene.resetButton->rect.anchorMin = scene.resetButton->rect.anchorMax = {1, 1};

    // ---- the result screen ----
    GameObject* resultCanvas = Canvas("ResultCanvas", 20);
    scene.resultCanvas = resultCanvas;
    // The component sits on the canvas, which stays active, and not on the parent object below,
    // which is hidden when Build ends.
    auto* panel = resultCanvas->AddComponent<ResultPanel>();
    scene.resultPanel = panel;
    result->resultPanel = panel;

    GameObject* parent = Fill("ResultPanelParent", resultCanvas);
    scene.resultPanelParent = parent;
    result->resultPanelParent = parent;
    panel->panel = parent;
    // The animator is on the common parent, so what it does to that object carries both result
    // panels along.
    panel->panelAnimator = parent->AddComponent<engine::Animator>();

    GameObject* single = Fill("ResultPanel", parent);
    scene.singlePlayerPanel = single;
    AddImage(Rect("Frame", single, {1100, 900}), "UI/ResultPanelFrame");
    engine::Label* title = Text("ResultTitle", single, {600, 90}, {0, 380}, 56);
    engine::Label* completed = Text("MissionCompletedText", single, {800, 80}, {0, 290}, 48);
    panel->areaValue = Text("AreaValue", single, {500, 70}, {0, 215}, 40);

    GameObject* starParent = Rect("StarParent", single, {700, 200}, {0, 80});
    panel->starParent = starParent;
    const char* starNames[3] = {"Star1", "Star2", "Star3"};
    for (int i = 0; i < 3; ++i) {
        // Centres at -220, 0 and 220; with a width of 180 that leaves 40 between neighbours. The
        // list is filled from left to right.
        GameObject* star = Rect(starNames[i], starParent, {180, 180}, {-220.0f + 220.0f * i, 0});
        AddImage(star, "UI/ResultStar");
        panel->stars.emplace_back(star);
    }

    GameObject* crystalsAndSteps = Rect("CrystalsAndSteps", single, {800, 120}, {0, -70});
    panel->crystalsAndSteps = crystalsAndSteps;
    engine::Label* crystalLabel = Text("CrystalLabel", crystalsAndSteps, {200, 50}, {-250, 30}, 34);
    panel->crystalsText = Text("CrystalsText", crystalsAndSteps, {200, 60}, {-250, -30}, 44);
    panel->crystalsLabel = crystalLabel;
    engine::Label* stepsLabel = Text("StepsLabel", crystalsAndSteps, {200, 50}, {250, 30}, 34);
    panel->stepsText = Text("StepsText", crystalsAndSteps, {200, 60}, {250, -30}, 44);

    GameObject* difficulty = Rect("DifficultyGroup", single, {800, 150}, {0, -205});
    panel->difficultyGroup = difficulty;
    engine::Label* difficultyLabel = Text("DifficultyLabel", difficulty, {800, 50}, {0, 50}, 34);
    GameObject* sliderObject = Rect("DifficultySlider", difficulty, {600, 60}, {0, 0});
    AddImage(sliderObject, "UI/DifficultyBar");
    auto* slider = sliderObject->AddComponent<engine::Slider>();
    panel->difficultyScrollbar = slider;
    scene.difficultySlider = slider;
    panel->difficultyColorAnimator = sliderObject->AddComponent<engine::Animator>();
    panel->slideText = Text("SlideText", difficulty, {180, 50}, {400, 0}, 36);
    // A child of the panel and not of the difficulty group, so hiding the group does not hide it.
    // It shares the group's height of -205 and stands left of the slider, whose left end is at
    // -300.
    GameObject* light = Rect("PointerLight", single, {80, 80}, {-370, -205});
    AddImage(light, "UI/PointerLight");
    light->SetActive(false);
    panel->pointerLight = light;

    // These go to the panel without word keys, unlike the labels in keyedLabels, so their order
    // has to be kept.
    panel->localizedLabels = {title, completed, crystalLabel, stepsLabel, difficultyLabel};

    GameObject* buttons = Rect("PanelButtons", single, {900, 150}, {0, -360});
    panel->panelButtons = buttons;
    // A row that closes up when the next button is hidden, so the buttons stay centred.
    auto* row = buttons->AddComponent<engine::HorizontalLayoutGroup>();
    // Three buttons of 150 with 100 between them have centres at -250, 0 and 250, the same places
    // as given below. With the next button hidden, the other two move to -125 and 125.
    row->spacing = 100;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    scene.mainMenuButton = MakeButton("MainMenuButton", buttons, {150, 150}, {-250, 0}, "UI/MainMenuButton");
    scene.restartButton = MakeButton("RestartButton", buttons, {150, 150}, {0, 0}, "UI/RestartButton");
    scene.nextButton = MakeButton("NextButton", buttons, {150, 150}, {250, 0}, "UI/NextButton");
    panel->nextButton = scene.nextButton;

    // Beside the frame, the three stars' goals: earned or not, and why not.
    if (StarGoals* goals = options.starGoals) {
        // Held to the screen's left edge, so that a narrow screen never cuts it off.
        GameObject* card = Rect("StarGoalsCard", single, {330, 900}, {10, 0});
        card->rect.anchorMin = card->rect.anchorMax = {0, 0.5f};
        // The pivot is on the left side too, so the 10 in the card's position is the gap between
        // the screen edge and the card.
        card->rect.pivot = {0, 0.5f};
        AddImage(card, "UI/CardMessageBox", false);
        for (int i = 0; i < 3; ++i) {
            // The rows are centred at 300, 0 and -300, with the star above the text. In the first
            // row the star is at 395, reaching up to 435, inside the card's upper edge at 450.
            const float y = 300.0f - 300.0f * static_cast<float>(i);
            const std::string n = std::to_string(i + 1);
            GameObject* star = Rect("StarGoalStar", card, {80, 80}, {0, y + 95});
            star->name = "StarGoalStar" + n;
            // Names count from 1 and rows from 0: StarGoalStar1 belongs to resultRows[0].
            goals->resultRows[i].star = AddImage(star, StarGoals::kEarnedSprite, false);
            engine::Label* text = Text("StarGoalText", card, {310, 190}, {0, y - 35}, 26);
            text->gameObject()->name = "StarGoalText" + n;
            goals->resultRows[i].text = text;
        }
        card->SetActive(false);
        goals->resultCard = card;
    }

    GameObject* collaboration = Fill("CollaborationResultPanel", parent);
    scene.collaborationPanel = collaboration;
    AddImage(Rect("Frame", collaboration, {1100, 900}), "UI/ResultPanelFrame");
    scene.keyedLabels.emplace_back(WordKeys::Result, Text("CollaborationResultTitle", collaboration, {600, 90}, {0, 380}, 56));
    scene.keyedLabels.emplace_back(WordKeys::MissionSuccess,
                                   Text("MissionSuccessText", collaboration, {800, 80}, {0, 290}, 48));
    scene.keyedLabels.emplace_back(WordKeys::GoodJobEscapePlanet,
                                   Text("GoodJobText", collaboration, {900, 80}, {0, 220}, 40));
    GameObject* starRow = Rect("StarRow", collaboration, {700, 200}, {0, 100});
    const char* rowNames[3] = {"ResultStar1", "ResultStar2", "ResultStar3"};
    for (int i = 0; i < 3; ++i) {
        GameObject* star = Rect(rowNames[i], starRow, {180, 180}, {-220.0f + 220.0f * i, 0});
        AddImage(star, "UI/ResultStar");
        // These stars start hidden one by one and belong to StageResult, whereas the single-player
        // stars start active and belong to ResultPanel.
        star->SetActive(false);
        result->starsInResultPanel.emplace_back(star);
    }
    scene.teacherNextQuestionButton =
        MakeButton("TeacherNextQuestionButton", collaboration, {300, 120}, {0, -200}, "UI/ButtonGeneral");
    scene.collaborationEndButton =
        MakeButton("CollaborationEndButton", collaboration, {300, 120}, {0, -350}, "UI/ButtonGeneral");
    // Hidden on its own, so opening the collaboration panel shows just the next-question button
    // until this one is activated.
    scene.collaborationEndButton->SetActive(false);
    result->collaborationEndButton = scene.collaborationEndButton;
    // Index 0 is the single-player panel and 1 the collaboration panel. Both are left active
    // themselves and only their parent is hidden, so whoever shows the parent must also see to it
    // that just one of them is on.
    result->resultPanels = {single, collaboration};
    parent->SetActive(false);

    // ---- the pause / leave panel ----
    GameObject* pauseCanvas = Canvas("PauseCanvas", 30);
    GameObject* leave = Fill("LeaveRoomPanel", pauseCanvas);
    AddImage(leave, "UI/Dim");
    AddImage(Rect("Frame", leave, {900, 600}), "UI/PausePanelFrame");
    engine::Label* pausedTitle = Text("PausedTitle", leave, {600, 80}, {0, 200}, 52);
    engine::Label* leaveText = Text("LeaveRoomText", leave, {800, 150}, {0, 60}, 40);
    scene.resumeButton = MakeButton("ResumeButton", leave, {320, 120}, {-180, -180}, "UI/ButtonGeneral");
    // MakeButton gives a button its picture but no caption, so the text is added as a child.
    engine::Label* resumeText = Text("Text", scene.resumeButton, {300, 100}, {0, 0}, 38);
    scene.leaveButton = MakeButton("LeaveButton", leave, {320, 120}, {180, -180}, "UI/ButtonGeneral");
    engine::Label* leaveButtonText = Text("Text", scene.leaveButton, {300, 100}, {0, 0}, 38);
    scene.keyedLabels.emplace_back(WordKeys::Paused, pausedTitle);
    // The wording is chosen once, here. GameDataCtx::isSinglePlayer must therefore be set before
    // Build runs; a later change does not alter the key.
    scene.keyedLabels.emplace_back(GameDataCtx::isSinglePlayer ? WordKeys::LeaveTheGameSingle : WordKeys::LeaveTheGame,
                                   leaveText);
    scene.keyedLabels.emplace_back(WordKeys::Resume, resumeText);
    scene.keyedLabels.emplace_back(WordKeys::Leave, leaveButtonText);
    leave->SetActive(false);
    scene.leaveRoomPanel = leave;
    result->leaveRoomPanel = leave;
    result->leaveRoomPanelText = leaveText;
    result->resumeButton = scene.resumeButton;

    // ---- the win effects ----
    GameObject* effects = GameObject::Create("WinEffects");
    scene.winEffects = effects;
    GameObject* rocket = GameObject::Create("Rocket", effects);
    rocket->AddComponent<engine::Animator>();
    rocket->SetActive(false);
    scene.rocket = rocket;
    result->rocketAnimation = rocket;
    const char* planets[2] = {"PlanetEffect1", "PlanetEffect2"};
    const char* crystals[2] = {"BigCrystal1", "BigCrystal2"};
    for (int i = 0; i < 2; ++i) {
        // Planet and crystal are added in the same pass, so equal indices in the two lists belong
        // to the same pass.
        result->planetEffects.emplace_back(GameObject::Create(planets[i], effects)->AddComponent<engine::Animator>());
        result->bigCrystalAnimators.emplace_back(
            GameObject::Create(crystals[i], effects)->AddComponent<engine::Animator>());
    }
    if (options.camera) {
        // An animator already on the camera is reused with its enabled state untouched. A new one
        // is added disabled, so that it does not drive the camera until something enables it.
        auto* animator = options.camera->GetComponent<engine::Animator>();
        if (!animator) {
            animator = options.camera->AddComponent<engine::Animator>();
            animator->SetEnabled(false);
        }
        result->cameraAnimator = animator;
    }

    // ---- controls ----
    Ref<StageResult> stage(result);
    // The callbacks hold these references and test them at each click, so an empty one turns the
    // click into nothing.
    Ref<ResultPanel> screen(panel);
    OnClick(scene.mainMenuButton, [screen] {
        if (screen) screen->OnClickMainMenuButton();
    });
    OnClick(scene.restartButton, [screen] {
        if (screen) screen->OnClickRestartButton();
    });
    OnClick(scene.nextButton, [screen] {
        if (screen) screen->OnClickNextButton();
    });
    // The new value is dropped here, because the handler takes no argument.
    slider->onValueChanged.AddListener([screen](float) {
        if (screen) screen->OnDifficultyScrollValueChanged();
    });
    OnClick(scene.resumeButton, [stage] {
        if (stage) stage->CloseLeaveRoomPanel();
    });
    OnClick(scene.leaveButton, [stage] {
        if (stage) stage->LeaveGameButton();
    });
    // Not the same path as the restart button on the result screen: this one calls StageResult,
    // that one ResultPanel.
    OnClick(scene.resetButton, [stage] {
        if (stage) stage->RestartButton();
    });
    OnClick(scene.teacherNextQuestionButton, [stage] {
        if (stage) stage->GetTeacherAssignedQuestions();
    });
    OnClick(scene.collaborationEndButton, [stage] {
        if (stage) stage->BackToMainMenu();
    });
    OnClick(options.pauseButton, [stage] {
        if (stage) stage->OpenLeaveRoomPanel();
    });

    // The two lists are filled in step, so labelKeys[i] is the key of localizedLabels[i]. With the
    // option off, the caller has to supply the words from keyedLabels, because these labels were
    // created without text.
    if (options.localizeLabels) {
        auto* words = resultCanvas->AddComponent<LabelLocalizer>();
        for (const auto& [key, label] : scene.keyedLabels) {
            words->localizedLabels.emplace_back(label);
            words->labelKeys.push_back(key);
        }
    }
    return scene;
}

void ResultPanelBuilder::AddTo(GameScene& game) {
    Options options;
    options.inGameCanvas = game.inGameCanvas;
    options.pauseButton = game.pauseButton;
    // The game scene's againButton takes the part of the stop button here.
    options.stopButton = game.againButton;
    options.camera = game.camera;
    options.stageResult = game.stageResult;
    // Switched off because the game scene receives the keyed labels itself in the loop below;
    // leaving it on would have two places setting the same texts.
    options.localizeLabels = false;
    options.starGoals = game.starGoals;
    ResultPanelScene built = Build(options);
    // When the game already had a StageResult, Build used that one, so there is nothing to hand
    // back.
    if (!game.stageResult) game.stageResult = built.stageResult;
    for (const auto& [key, label] : built.keyedLabels) game.AddLabel(key, label);
}
