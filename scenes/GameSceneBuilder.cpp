#include "scenes/GameSceneBuilder.h"

#include "collab/MultiplayerManager.h"
#include "core/BaseCrystalAndWater.h"
#include "core/BreakFloorCube.h"
#include "core/BrokenTile.h"
#include "core/CameraFit.h"
#include "core/CameraFraming.h"
#include "core/CameraProjectionMatrix.h"
#include "core/CameraRotation.h"
#include "core/CollectableItem.h"
#include "core/EndFlag.h"
#include "core/FireTile.h"
#include "core/FloorSwitchesAndDoor.h"
#include "model/GameDataCtx.h"
#include "core/InGameDeveloperMode.h"
#include "core/PlayerController.h"
#include "core/RingRotate.h"
#include "core/RunFeedback.h"
#include "core/StageMapManager.h"
#include "core/StarConditionManager.h"
#include "core/StarGoals.h"
#include "core/StepRun.h"
#include "core/WinCelebration.h"
#include "editor/CommandManager.h"
#include "editor/KeyboardPlay.h"
#include "editor/StageHints.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/RenderEnvironment.h"
#include "engine/RenderHint.h"
#include "engine/Resources.h"
#include "engine/UICanvas.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "progression/StageResult.h"
#include "scenes/CanvasFit.h"
#include "scenes/SinglePlayTiles.h"
#include "scenes/EditingCanvasBuilder.h"
#include "scenes/GameSceneLayout.h"
#include "scenes/PointerRelay.h"
#include "scenes/SceneParts.h"
#include "shell/GameLanguageManager.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"
#include "tutorial/InGameTutorial.h"
#include "tutorial/TutorialManager.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {

constexpr const char* kTemplateFolder = "Prefabs/GameScene/";

std::vector<GameSceneBuilder::Part>& Parts() {
    static std::vector<GameSceneBuilder::Part> parts;
    return parts;
}

// ---- object helpers ----

GameObject* Child(const std::string& name, GameObject* parent) { return GameObject::Create(name, parent); }

engine::Collider* AddVolume(GameObject* g, bool trigger, Vector3 size, Vector3 centre) {
    auto* volume = g->AddComponent<engine::Collider>();
    volume->isTrigger = trigger;
    volume->size = size;
    volume->center = centre;
    return volume;
}

// A volume the size of what stands on a tile: the robots, crystals, flags and switches meet in these.
engine::Collider* AddStandingVolume(GameObject* g) { return AddVolume(g, true, {0.8f, 0.6f, 0.8f}, {0, 0.3f, 0}); }

// The solid block of a tile, from its top (the tile's scene height) one unit down.
engine::Collider* AddTileBlock(GameObject* g) { return AddVolume(g, false, {1, 1, 1}, {0, -0.5f, 0}); }

// How the desktop renderer draws the object: one of its models, fitted into a box of size.
engine::RenderHint* Look(GameObject* g, const std::string& model, Vector3 size = {1, 1, 1},
                         engine::Color color = engine::Color::white()) {
    return g->AddComponent<engine::RenderHint>(model, color, size);
}

GameObject* Template(const std::string& name, GameObject* (*make)(const std::string&)) {
    const std::string path = kTemplateFolder + name;
    if (GameObject* known = engine::Resources::Load(path)) return known;
    GameObject* made = make(name);
    engine::Resources::RegisterTemplate(path, made);
    return made;
}

// ---- interface helpers (units of a 1920 x 1080 reference screen) ----

GameObject* At(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position = {0, 0},
               Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.anchorMin = g->rect.anchorMax = anchor;
    g->rect.pivot = pivot;
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    return g;
}

// A button with its picture and, when key is given, a label filled from that key.
GameObject* MakeButton(GameScene& scene, const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size,
                       Vector2 position, const std::string& key = {}) {
    GameObject* g = At(name, parent, anchor, size, position);
    AddImage(g, "GameScene/" + name);
    g->AddComponent<engine::Button>();
    if (!key.empty()) scene.AddLabel(key, AddLabel(Fill("Text", g), key));
    return g;
}

void OnClick(GameObject* button, std::function<void()> action) {
    button->GetComponent<engine::Button>()->onClick.AddListener(std::move(action));
}

// ---- templates ----

GameObject* MakeFloor(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    AddTileBlock(t);
    Look(t, "floor_tile");
    return t;
}

GameObject* MakeBrokenFloor(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    AddTileBlock(t);
    Look(t, "broken_tile");
    auto* tile = t->AddComponent<BrokenTile>();
    AddStandingVolume(Child("BrokenFloor", t));
    GameObject* cube = Child("FallingCube", t);
    cube->AddComponent<BreakFloorCube>();
    Look(cube, "falling_block", {0.55f, 0.55f, 0.55f});
    cube->AddComponent<engine::Rigidbody>();
    AddVolume(cube, false, {0.5f, 0.5f, 0.5f}, {0, 0, 0});
    cube->SetActive(false);
    tile->cubeToDestroyFloor = cube;
    return t;
}

GameObject* MakeRock(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    AddVolume(t, false, {1, 2, 1}, {0, 0, 0});
    Look(t, "rock_tile");
    return t;
}

GameObject* MakeWater(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    Look(t, "water_tile");
    return t;
}

// A crystal whose crystal carries the volume "collectable" (good) or "badCrystal" (bad), and
// whose closed box (shown for magic boxes) carries "magicBox".
GameObject* MakeCrystal(const std::string& name) {
    const bool good = name == "GoodCrystal";
    GameObject* t = GameObject::CreateTemplate(name);
    auto* item = t->AddComponent<CollectableItem>();
    GameObject* crystalObject = Child("CrystalObject", t);
    GameObject* crystal = Child("Crystal", crystalObject);
    crystal->transform.localScale = {3, 3, 3};
    Look(crystal, good ? "crystal_good" : "crystal_bad", {1.0f / 3, 1.0f / 3, 1.0f / 3});  // the model is made for scale 1
    item->crystalAnimator = crystal->AddComponent<engine::Animator>();
    AddStandingVolume(Child(good ? "collectable" : "badCrystal", crystalObject));
    GameObject* ball = Child("BallEffect", crystalObject);
    ball->SetActive(false);
    GameObject* box = Child("CrystalBox", t);
    Look(box, "magic_box");
    AddStandingVolume(Child("magicBox", box));
    GameObject* effect = Child("CollectEffect", t);
    Look(effect, "sparkle");
    effect->SetActive(false);
    GameObject* message = Child("PickUpMessage", t);
    item->pickUpMessageAnimator = message->AddComponent<engine::Animator>();
    message->SetActive(false);
    item->crystal = crystal;
    item->crystalObject = crystalObject;
    item->crystalBox = box;
    item->ballEffect = ball;
    item->collectEffect = effect;
    item->pickUpMessage = message;
    return t;
}

GameObject* MakeFlag(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    auto* flag = t->AddComponent<EndFlag>();
    // Collaborative flags ("EndFlag0" to "EndFlag3") wear their player's colour; the single-player flag is red.
    static const engine::Color slots[] = {{1.0f, 0.4f, 0.35f, 1}, {0.45f, 0.65f, 1.0f, 1},
                                          {0.5f, 0.9f, 0.45f, 1}, {1.0f, 0.85f, 0.35f, 1}};
    const char last = name.empty() ? '4' : name.back();
    Look(t, "goal_flag", {1, 1, 1}, last >= '0' && last <= '3' ? slots[last - '0'] : engine::Color::white());
    AddStandingVolume(Child(EndFlag::kVolumeName, t));
    flag->flagCloth = Child("FlagCloth", t);
    return t;
}

GameObject* MakeSwitchPair(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    auto* pair = t->AddComponent<FloorSwitchesAndDoor>();
    GameObject* sw = Child("FloorSwitch", t);
    AddStandingVolume(sw);
    Look(sw, "floor_switch");
    GameObject* door = Child("Door", t);
    Look(door, "door");
    pair->switchObject = sw;
    pair->doorObject = door;
    pair->doorAnimator = door->AddComponent<engine::Animator>();
    return t;
}

GameObject* MakeFire(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    t->AddComponent<FireTile>();
    AddStandingVolume(Child("Fire", t));
    Look(Child("Flame", t), "fire");
    return t;
}

// ---- the world ----

PlayerController* MakeRobot(GameObject* players, int slot) {
    GameObject* g = Child("Player" + std::to_string(slot), players);
    engine::Collider* volume = AddVolume(g, true, {0.5f, 0.5f, 0.5f}, {0, 0.3f, 0});
    // A single player's robot meets the map only while its program runs.
    volume->SetEnabled(!GameDataCtx::isSinglePlayer);
    auto* robot = g->AddComponent<PlayerController>();
    robot->playerCollider = volume;
    GameObject* body = Child("Body", g);
    robot->playerObject = body;
    // In collaborative play each robot wears its player's colour, as its goal flag does.
    static const engine::Color slotColours[] = {{1.0f, 0.4f, 0.35f, 1}, {0.45f, 0.65f, 1.0f, 1},
                                                {0.5f, 0.9f, 0.45f, 1}, {1.0f, 0.85f, 0.35f, 1}};
    Look(body, "robot", {1, 1, 1}, GameDataCtx::isSinglePlayer ? engine::Color::white() : slotColours[slot % 4]);
    robot->boyAnimator = Child("Boy", body)->AddComponent<engine::Animator>();
    robot->girlAnimator = Child("Girl", body)->AddComponent<engine::Animator>();
    robot->spaceSuitAnimator = Child("SpaceSuit", body)->AddComponent<engine::Animator>();
    GameObject* arrow = Child("HeadArrow", g);
    arrow->transform.localPosition = {0, 1.6f, 0};
    Look(arrow, "head_arrow");
    arrow->SetActive(false);
    robot->headArrow = arrow;
    auto* steps = g->AddComponent<engine::AudioSource>();
    steps->clip.name = "Walk";
    robot->walkingSound = steps;
    robot->SetPlayerValue(slot, 0);
    // Single-player play keeps robot 0; collaborative play shows the robots of the room.
    g->SetActive(slot == 0 && GameDataCtx::isSinglePlayer);
    return robot;
}

BaseCrystalAndWater* MakePlanetBase(GameObject* world, const std::string& name, engine::Color tint) {
    GameObject* g = Child(name, world);
    g->transform.localPosition = {3.5f, -1.0f, 3.5f};
    auto* base = g->AddComponent<BaseCrystalAndWater>();
    base->crystalAnimator = Child("BaseCrystal", g)->AddComponent<engine::Animator>();
    base->waterAnimator = Child("BaseWater", g)->AddComponent<engine::Animator>();
    Look(g, "planet_base", {2.6f, 2.6f, 2.6f}, tint);
    GameObject* ring = Child("Ring", g);
    ring->AddComponent<RingRotate>();
    Look(ring, "ring", {9, 3, 9})->offset = {0, -0.6f, 0};
    g->SetActive(false);  // ActiveBase shows the base of the level
    return base;
}

// Camera placements: entries 0 to 3 for the collaborative player slots, 4 for single-player play.
void SetCameraPlacements(StageMapManager* map) {
    map->cameraPosition = {{-2.0f, 7.5f, -4.0f}, {9.0f, 7.5f, -4.0f}, {-2.0f, 7.5f, 11.0f},
                           {9.0f, 7.5f, 11.0f}, {3.5f, 8.0f, -5.5f}};
    map->cameraRotation = {{42.0f, 35.0f, 0.0f}, {42.0f, -35.0f, 0.0f}, {42.0f, 145.0f, 0.0f},
                           {42.0f, 215.0f, 0.0f}, {45.0f, 0.0f, 0.0f}};
}

void BuildWorld(GameScene& scene) {
    GameObject* world = GameObject::Create("World");
    scene.world = world;

    GameObject* managers = GameObject::Create("GameManagers");
    scene.starConditions = Child("StarConditionManager", managers)->AddComponent<StarConditionManager>();
    scene.stageResult = Child("StageResult", managers)->AddComponent<StageResult>();
    scene.multiplayer = Child("MultiplayerManager", managers)->AddComponent<MultiplayerManager>();
    scene.tutorial = Child("InGameTutorial", managers)->AddComponent<InGameTutorial>();

    GameObject* players = Child("Players", world);
    for (int slot = 0; slot < GameSceneBuilder::kRobotCount; ++slot) scene.robots.push_back(MakeRobot(players, slot));

    // The rig carries the camera where its framing of the stage puts it; the camera's own
    // placement (the stage's, or a player slot's) stays its local one.
    GameObject* camera = Child("Main Camera", Child("CameraRig", world));
    scene.camera = camera;
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<CameraFit>();
    camera->AddComponent<CameraFraming>();
    camera->AddComponent<CameraProjectionMatrix>();
    camera->AddComponent<CameraRotation>();
    auto* flight = camera->AddComponent<engine::Animator>();
    flight->SetEnabled(false);

    auto* developer = Child("InGameDeveloperMode", managers)->AddComponent<InGameDeveloperMode>();
    developer->playersContainer = players;
    developer->cameraObject = camera;
    developer->cameraValues = {{3.5f, 14.0f, 3.5f}, {90.0f, 0.0f, 0.0f}};

    // The level-one look; ActiveBase switches to the level-two sky on the second level.
    auto* look = Child("SceneLook", world)->AddComponent<engine::RenderEnvironment>();
    BaseCrystalAndWater* baseOne = MakePlanetBase(world, "PlanetBase1", engine::Color::white());
    BaseCrystalAndWater* baseTwo = MakePlanetBase(world, "PlanetBase2", {0.85f, 0.7f, 1.0f, 1});

    // The stage map manager comes last, so that every manager it calls into has woken first.
    StageMapManager* map = GameSceneBuilder::BuildStageMap(world);
    scene.stageMap = map;
    for (PlayerController* robot : scene.robots) map->playerControllers.emplace_back(robot);
    map->perspectiveCamera = camera;
    map->perspectiveCameraAnimator = flight;
    SetCameraPlacements(map);
    map->levelOneBase = baseOne;
    map->levelTwoBase = baseTwo;
    map->levelTwoSky = {{0.35f, 0.2f, 0.65f, 1}, {0.16f, 0.08f, 0.42f, 1}, {0.62f, 0.42f, 0.9f, 1}};
    map->sceneLook = look;
    map->stageResult = scene.stageResult;
    map->multiplayerManager = scene.multiplayer;
    map->baseObjects = {world};
}

// ---- the interface over the map ----

void BuildInGameCanvas(GameScene& scene) {
    GameObject* root = GameObject::Create("InGameCanvas");
    root->AddComponent<engine::Canvas>();
    scene.inGameCanvas = root;
    StageMapManager* map = scene.stageMap;

    // Profile header, top left.
    GameObject* profile = At("ProfileHeader", root, {0, 1}, {520, 140}, {20, -20}, {0, 1});
    scene.profileHeader = profile;
    AddImage(profile, "GameScene/ProfileFrame", false);
    auto* gender = AddImage(At("GenderImage", profile, {0, 0.5f}, {110, 110}, {70, 0}), "GameScene/AstronautBoy", false);
    auto* userName = AddLabel(At("UserName", profile, {0, 0.5f}, {360, 50}, {320, 25}), "", 32);
    auto* mission = AddLabel(At("MissionText", profile, {0, 0.5f}, {360, 50}, {320, -30}), "", 32);
    map->genderImage = gender;
    map->userNameText = userName;
    map->missionText = mission;
    map->femaleAstronautSprite = "GameScene/AstronautGirl";

    // Top buttons with the compass, top right, left of the command panels.
    GameObject* top = At("TopButtons", root, {1, 1}, {560, 140}, {-650, -20}, {1, 1});
    map->topButtonsAnimator = top->AddComponent<engine::Animator>();
    GameObject* compass = At("Compass", top, {0, 0.5f}, {120, 120}, {70, 0});
    AddImage(compass, "GameScene/Compass", false);
    compass->AddComponent<engine::UIRenderHint>(engine::UIPart::Compass);
    scene.pauseButton = MakeButton(scene, "PauseButton", top, {1, 0.5f}, {120, 120}, {-70, 0});
    scene.fastForwardX1 = MakeButton(scene, "FastForwardX1", top, {1, 0.5f}, {120, 120}, {-210, 0});
    scene.fastForwardX2 = MakeButton(scene, "FastForwardX2", top, {1, 0.5f}, {120, 120}, {-210, 0});

    // The energy bar, the result screen and the pause panel are the stage result's part.
    for (PlayerController* robot : scene.robots) scene.stageResult->playerControllers.emplace_back(robot);

    // Run controls, bottom left of the panels.
    scene.runButtonSingle = MakeButton(scene, "RunButtonSingle", root, {1, 0}, {260, 110}, {-780, 80}, WordKeys::Run);
    scene.runButtonCollab = MakeButton(scene, "RunButtonCollab", root, {1, 0}, {260, 110}, {-780, 80}, WordKeys::Run);
    scene.againButton = MakeButton(scene, "AgainButton", root, {1, 0}, {260, 110}, {-1060, 80}, WordKeys::Stop);
    scene.tryAgainButton = MakeButton(scene, "TryAgainButton", root, {1, 0}, {260, 110}, {-1060, 80}, WordKeys::TryAgain);
    scene.readyGoCanvas = Fill("ReadyGoCanvas", root);
    AddImage(At("ReadyGo", scene.readyGoCanvas, {0.5f, 0.5f}, {600, 300}), "GameScene/ReadyGo", false);
    scene.readyGoCanvas->SetActive(false);
    scene.tryAgainButton->SetActive(false);
    scene.againButton->SetActive(false);
    scene.runButtonCollab->SetActive(false);
    scene.fastForwardX2->SetActive(false);

    // The camera slider: holding it lets one finger turn the camera (stages that allow it).
    scene.cameraSlider = At("CameraSlider", root, {0, 0}, {420, 90}, {240, 70});
    AddImage(scene.cameraSlider, "GameScene/CameraSlider");
    auto* relay = scene.cameraSlider->AddComponent<PointerRelay>();
    Ref<StageMapManager> mapRef(map);
    relay->onPointerDown.AddListener([mapRef] {
        if (mapRef) mapRef->OnCameraSliderPointerDown();
    });
    relay->onPointerUp.AddListener([mapRef] {
        if (mapRef) mapRef->OnCameraSliderPointerUp();
    });

    // The general error message with its try-again button.
    GameObject* error = Fill("GeneralErrorMessage", root);
    AddImage(error, "GameScene/Dim");
    GameObject* box = At("MessageBox", error, {0.5f, 0.5f}, {800, 420});
    AddImage(box, "GameScene/MessageBox", false);
    AddLabel(At("Message", box, {0.5f, 0.5f}, {700, 200}, {0, 60}), WordKeys::ServerConnectionFailed, 34);
    scene.generalErrorTryAgainButton =
        MakeButton(scene, "GeneralErrorTryAgainButton", box, {0.5f, 0}, {300, 110}, {0, 90});
    AddLabel(Fill("Text", scene.generalErrorTryAgainButton), WordKeys::TryAgain);
    OnClick(scene.generalErrorTryAgainButton, [mapRef] {
        if (mapRef) mapRef->TryAgainButton();
    });
    error->SetActive(false);
    scene.generalErrorMessage = error;

    map->inGameCanvas = root;
    map->generalErrorMessage = error;
}

// What went wrong in a run: a speech bubble at the bottom left, over the camera slider with a try-again button,
// and a warning ring on the tile the robot could not go to.
void BuildRunFeedback(GameScene& scene) {
    GameObject* managers = scene.stageResult->gameObject()->parent();
    auto* feedback = Child("RunFeedback", managers)->AddComponent<RunFeedback>();

    // In the palette's column, where the goal card stood, so that it covers none of the map.
    GameObject* bubble = At("FeedbackBubble", scene.inGameCanvas, {0, 0}, {500, 210}, {30, 170}, {0, 0});
    AddImage(bubble, "GameScene/FeedbackMessage", false);
    auto* message = AddLabel(At("FeedbackText", bubble, {0, 0.5f}, {310, 190}, {175, 0}), "", 34);
    auto* localizer = bubble->AddComponent<LabelLocalizer>();
    localizer->localizedLabels.emplace_back(message);
    localizer->labelKeys.assign(1, "");
    GameObject* again = MakeButton(scene, "FeedbackTryAgainButton", bubble, {1, 0.5f}, {150, 150}, {-95, 0});
    feedback->bubble = bubble;
    feedback->messageLocalizer = localizer;
    feedback->tryAgainButton = again;

    GameObject* spot = Child("MishapSpot", scene.world);
    spot->AddComponent<engine::RenderHint>(engine::RenderShape::Ring, engine::Color{1.0f, 0.33f, 0.2f, 1},
                                           Vector3{0.9f, 0.12f, 0.9f})->unlit = true;
    feedback->spotMark = spot;
    feedback->Clear();

    auto* celebration = Child("WinCelebration", managers)->AddComponent<WinCelebration>();
    celebration->robot = scene.robots.front()->gameObject();
    celebration->confetti = Child("Confetti", scene.world);

    // A run that is over still counts as running until it is stopped: the button stops it, as
    // the stop button does (the attempt is recorded, the stage starts over); after a reset it
    // only puts the bubble away.
    Ref<CommandManager> cmRef(scene.commandManager);
    Ref<MultiplayerManager> mpRef(scene.multiplayer);
    Ref<RunFeedback> feedbackRef(feedback);
    OnClick(again, [cmRef, mpRef, feedbackRef] {
        if (cmRef && !cmRef->areCommandsRunning && mpRef) mpRef->RunCommands(true);
        else if (feedbackRef) feedbackRef->Clear();
    });
}

// Three rows of a star and its goal, from the top of a card.
void AddStarRows(GameObject* card, std::array<StarGoals::Row, 3>& rows, float top, float rowHeight, float width,
                 int fontSize) {
    for (int i = 0; i < 3; ++i) {
        const float y = top - rowHeight * (static_cast<float>(i) + 0.5f);
        const std::string n = std::to_string(i + 1);
        rows[i].star = AddImage(At("Star" + n, card, {0.5f, 1}, {64, 64}, {-width / 2 + 50, y}), StarGoals::kEarnedSprite, false);
        engine::Label* text = AddLabel(At("Goal" + n, card, {0.5f, 1}, {width - 110, rowHeight - 4}, {45, y}), "", fontSize);
        text->alignment = engine::TextAnchor::MiddleLeft;
        rows[i].text = text;
    }
}

// The goal card over the map, shown when the stage is ready, and the goal button that opens it again.
void BuildStarGoals(GameScene& scene) {
    GameObject* managers = scene.stageResult->gameObject()->parent();
    auto* goals = Child("StarGoals", managers)->AddComponent<StarGoals>();
    scene.starGoals = goals;

    // At the bottom left, below the palette and clear of the middle of the map, where the robot
    // and the goal stand. The run's feedback bubble takes the same place once the run starts.
    GameObject* card = At("GoalCard", scene.inGameCanvas, {0, 0}, {600, 400}, {20, 170}, {0, 0});
    AddImage(card, "GameScene/CardMessageBox", false);
    scene.AddLabel(WordKeys::GoalCardTitle,
                   AddLabel(At("GoalCardTitle", card, {0.5f, 1}, {560, 56}, {0, -34}), WordKeys::GoalCardTitle, 36));
    AddStarRows(card, goals->goalRows, -62, 76, 580, 28);
    GameObject* start = MakeButton(scene, "GoalCardStartButton", card, {0.5f, 0}, {240, 76}, {0, 48},
                                   WordKeys::GoalCardStart);
    goals->goalCard = card;
    // Read-aloud on: the card is read out when it opens, and again on this button.
    GameObject* speak = MakeButton(scene, "GoalCardSpeakButton", card, {1, 1}, {90, 90}, {-55, -45});
    if (auto* picture = speak->GetComponent<engine::Image>()) picture->sprite = "GameScene/ReadAloudSpeaker";
    speak->SetActive(false);
    goals->speakButton = speak;
    card->SetActive(false);

    GameObject* top = scene.pauseButton->parent();
    GameObject* open = MakeButton(scene, "GoalButton", top, {0, 0.5f}, {120, 120}, {210, 0});

    Ref<StarGoals> goalsRef(goals);
    OnClick(start, [goalsRef] {
        if (goalsRef) goalsRef->HideGoalCard();
    });
    OnClick(speak, [goalsRef] {
        if (goalsRef) goalsRef->ReadGoalCardAloud();
    });
    OnClick(open, [goalsRef] {
        if (goalsRef) goalsRef->ToggleGoalCard();
    });
}

// The hint button in the top row, and its bubble at the bottom left (where the goal card and the
// run's feedback stand when they are shown; the button is offered only while neither is).
void BuildStageHints(GameScene& scene) {
    GameObject* managers = scene.stageResult->gameObject()->parent();
    auto* hints = Child("StageHints", managers)->AddComponent<StageHints>();

    // Between the camera slider and the step button, under the bubble its hints come in.
    GameObject* button = MakeButton(scene, "HintButton", scene.inGameCanvas, {0, 0}, {110, 110}, {510, 80});

    GameObject* bubble = At("HintBubble", scene.inGameCanvas, {0, 0}, {500, 300}, {30, 170}, {0, 0});
    AddImage(bubble, "GameScene/FeedbackMessage", false);
    auto* message = AddLabel(At("HintText", bubble, {0.5f, 1}, {470, 150}, {0, -85}), "", 34);
    GameObject* block = At("HintBlock", bubble, {0.5f, 0}, {420, 100}, {0, 70});
    auto* box = AddImage(block, "", false);
    auto* icon = AddImage(At("HintBlockIcon", block, {0, 0.5f}, {72, 72}, {50, 0}), "", false);
    auto* word = AddLabel(At("HintBlockText", block, {0.5f, 0.5f}, {250, 80}, {20, 0}), "", 32);
    auto* count = AddLabel(At("HintBlockCount", block, {1, 0.5f}, {70, 80}, {-40, 0}), "", 34);
    auto* localizer = bubble->AddComponent<LabelLocalizer>();
    localizer->localizedLabels = {Ref<engine::Label>(message), Ref<engine::Label>(word)};
    localizer->labelKeys.assign(2, "");

    hints->hintButton = button;
    hints->bubble = bubble;
    hints->localizer = localizer;
    hints->fittingBlock = block;
    hints->fittingBox = box;
    hints->fittingIcon = icon;
    hints->fittingCount = count;
    hints->blockName = [](CommandActions command) { return EditingCanvasBuilder::BlockName(command); };
    hints->stageOf = []() -> std::optional<solver::Stage> {
        const StageMapManager* map = StageMapManager::instance;
        if (!map) return std::nullopt;
        return solver::Stage(map->mapDataInfo, GameDataCtx::commandsAvailable);
    };
    button->SetActive(false);
    bubble->SetActive(false);

    Ref<StageHints> hintsRef(hints);
    OnClick(button, [hintsRef] {
        if (hintsRef) hintsRef->Press();
    });
}

// Keyboard play: the focus ring on a canvas above the others, and the keys' help line.
void BuildKeyboardPlay(GameScene& scene) {
    GameObject* managers = scene.stageResult->gameObject()->parent();
    auto* keys = Child("KeyboardPlay", managers)->AddComponent<KeyboardPlay>();
    keys->buttonRoots = {Ref<GameObject>(scene.inGameCanvas), Ref<GameObject>(scene.editing.reader)};
    for (GameObject* button : {scene.runButtonSingle, scene.againButton, scene.runButtonCollab, scene.tryAgainButton})
        if (button) keys->runStop.emplace_back(button);

    GameObject* canvasObject = GameObject::Create("KeyboardFocusCanvas");
    canvasObject->AddComponent<engine::Canvas>()->sortingOrder = 50;
    GameObject* ring = At("FocusRing", canvasObject, {0, 0}, {100, 100}, {0, 0}, {0, 0});
    const float edge = 6;
    struct Side {
        const char* name;
        Vector2 min, max, size;
    };
    for (const Side& side : {Side{"Top", {0, 1}, {1, 1}, {0, edge}}, Side{"Bottom", {0, 0}, {1, 0}, {0, edge}},
                             Side{"Left", {0, 0}, {0, 1}, {edge, 0}}, Side{"Right", {1, 0}, {1, 1}, {edge, 0}}}) {
        GameObject* strip = GameObject::Create(std::string("FocusRing") + side.name, ring);
        strip->rect.anchorMin = side.min;
        strip->rect.anchorMax = side.max;
        strip->rect.pivot = {0.5f, 0.5f};
        strip->rect.sizeDelta = side.size;
        AddImage(strip, "", engine::Color(1.0f, 0.78f, 0.05f, 1), false);
    }
    ring->SetActive(false);
    keys->ring = ring;

    // At the bottom, between the camera slider and the run button, over the map's lower edge.
    GameObject* help = At("KeyboardHelp", canvasObject, {0.5f, 0}, {550, 175}, {-235, 6}, {0.5f, 0});
    AddImage(help, "", engine::Color(0, 0, 0, 0.6f), false);
    engine::Label* helpText = AddLabel(Fill("Text", help), WordKeys::KeyboardHelp, 24);
    helpText->color = engine::Color::white();
    scene.AddLabel(WordKeys::KeyboardHelp, helpText);
    help->SetActive(false);
    keys->helpLine = help;
}

// The step button beside the run controls, and the speed buttons' words for the speed they show.
void BuildStepRun(GameScene& scene) {
    GameObject* managers = scene.stageResult->gameObject()->parent();
    auto* steps = Child("StepRun", managers)->AddComponent<StepRun>();
    GameObject* button = MakeButton(scene, "StepButton", scene.inGameCanvas, {1, 0}, {150, 110}, {-1275, 80});
    steps->stepButton = button;
    scene.stepButton = button;
    button->SetActive(false);
    Ref<StepRun> stepsRef(steps);
    OnClick(button, [stepsRef] {
        if (stepsRef) stepsRef->Press();
    });

    // The fast button is lit while the program runs fast, and each says its speed.
    if (auto* fast = scene.fastForwardX2->GetComponent<engine::Image>()) fast->sprite = "GameScene/FastForwardOn";
    for (auto [speed, text] : {std::pair{scene.fastForwardX1, "1×"}, std::pair{scene.fastForwardX2, "2×"}}) {
        // On a badge of its own at the corner, so that the button keeps its picture.
        GameObject* badge = At("SpeedBadge", speed, {1, 0}, {64, 40}, {-26, 16});
        AddImage(badge, "GameScene/SpeedBadge", false);
        engine::Label* word = AddLabel(Fill("SpeedText", badge), text, 28);
        word->fontStyle = engine::FontStyle::Bold;
        word->color = engine::Color::white();
    }
}

// The portrait arrangement (a reference screen 1200 wide): the top bar as in landscape, the map
// under it, then the row of run controls, then the palette (left) and the program panels (right)
// along the bottom; the goal card in the palette's column under its rows.
void BuildLayout(GameScene& scene) {
    auto* layout = scene.inGameCanvas->AddComponent<GameSceneLayout>();
    for (GameObject* root : {scene.inGameCanvas, scene.editing.canvas, GameObject::Find("KeyboardFocusCanvas")})
        if (auto* canvas = root ? root->GetComponent<engine::Canvas>() : nullptr) layout->canvases.emplace_back(canvas);
    layout->goalCard = scene.starGoals->goalCard;
    layout->palette = scene.editing.palette;
    constexpr float kRow = 1100;  // the run controls' middle
    const Vector2 bottomRight{1, 0}, bottomLeft{0, 0}, middle{0.5f, 0.5f};
    layout->PlaceInPortrait(scene.pauseButton->parent(), {1, 1}, {1, 1}, {560, 140}, {-20, -20});
    for (GameObject* run : {scene.runButtonSingle, scene.runButtonCollab})
        layout->PlaceInPortrait(run, bottomRight, middle, {260, 110}, {-160, kRow});
    for (GameObject* stop : {scene.againButton, scene.tryAgainButton})
        layout->PlaceInPortrait(stop, bottomRight, middle, {260, 110}, {-440, kRow});
    layout->PlaceInPortrait(scene.stepButton, bottomRight, middle, {150, 110}, {-665, kRow});
    layout->PlaceInPortrait(scene.cameraSlider, bottomLeft, middle, {300, 90}, {170, kRow});
    if (engine::Transform* hint = scene.inGameCanvas->transform.Find("HintButton"))
        layout->PlaceInPortrait(hint->gameObject(), bottomLeft, middle, {110, 110}, {390, kRow});
    // The bubbles where the goal card stands, under the palette (the keys' help line above them).
    for (const char* bubble : {"FeedbackBubble", "HintBubble"})
        if (engine::Transform* t = scene.inGameCanvas->transform.Find(bubble))
            layout->PlaceInPortrait(t->gameObject(), bottomLeft, bottomLeft, t->gameObject()->rect.sizeDelta, {0, 60});
    if (GameObject* keys = GameObject::Find("KeyboardFocusCanvas"))
        if (engine::Transform* help = keys->transform.Find("KeyboardHelp"))
            layout->PlaceInPortrait(help->gameObject(), bottomLeft, bottomLeft, {500, 190}, {0, 380});
    // The second row: the crystals' bar in the middle, the reset at the right.
    if (engine::Transform* bar = scene.inGameCanvas->transform.Find("EnergyBar"))
        layout->PlaceInPortrait(bar->gameObject(), {0.5f, 1}, middle, bar->gameObject()->rect.sizeDelta, {-50, -230});
    if (engine::Transform* reset = scene.inGameCanvas->transform.Find("ResetButton"))
        layout->PlaceInPortrait(reset->gameObject(), {1, 1}, middle, {120, 120}, {-80, -230});
    layout->PlaceInPortrait(scene.editing.reader, bottomRight, bottomRight, scene.editing.reader->rect.sizeDelta, {-20, 30});
    layout->PlaceInPortrait(scene.editing.palette, bottomLeft, {0, 1}, scene.editing.palette->rect.sizeDelta, {0, 1030});
    // The clear, undo and redo buttons closer to the panels, clear of the palette's column.
    for (GameObject* button : {scene.editing.clearButton, scene.editing.undoButton, scene.editing.redoButton})
        if (button) {
            const engine::RectData& r = button->rect;
            layout->PlaceInPortrait(button, r.anchorMin, r.pivot, r.sizeDelta, {-4, r.anchoredPosition.y});
        }
}

GameObject* Named(GameObject* parent, const char* name) {
    engine::Transform* t = parent->transform.Find(name);
    return t ? t->gameObject() : nullptr;
}

// The camera of single play frames the stage clear of everything the child reads and presses.
void WireCameraFraming(GameScene& scene) {
    auto* framing = scene.camera->GetComponent<CameraFraming>();
    if (!framing) return;
    GameObject* top = scene.pauseButton->parent();
    for (GameObject* cover : {scene.profileHeader, top, scene.editing.reader, scene.cameraSlider, scene.runButtonSingle,
                              scene.againButton, scene.stepButton, scene.starGoals->goalCard.get(), scene.editing.clearButton,
                              scene.editing.undoButton, scene.editing.redoButton,
                              Named(scene.inGameCanvas, "HintButton")})
        if (cover) framing->covers.emplace_back(cover);
    framing->coversByChildren.emplace_back(scene.editing.palette);
    for (TutorialManager* tutorial : GameObject::FindObjectsOfType<TutorialManager>(true))
        if (tutorial->entireFrame) framing->coversWhenShown.emplace_back(tutorial->entireFrame.get());
}

void WireRunControls(GameScene& scene) {
    CommandManager* cm = scene.commandManager;
    MultiplayerManager* multiplayer = scene.multiplayer;
    cm->againButton = scene.againButton;
    cm->tryAgainButton = scene.tryAgainButton;
    cm->pauseButton = scene.pauseButton;
    cm->fastForwardButtonx1 = scene.fastForwardX1;
    cm->fastForwardButtonx2 = scene.fastForwardX2;
    cm->readyGoCanvas = scene.readyGoCanvas;
    // What a shared run hides: the panels and the palette. The command manager stays active
    // beside them, since the run it plays is its own.
    cm->editingCanvases = {scene.editing.reader, scene.editing.palette};
    for (PlayerController* robot : scene.robots) cm->playerControllers.emplace_back(robot);

    multiplayer->runButtonSingle = scene.runButtonSingle;
    multiplayer->runButtonCollab = scene.runButtonCollab;
    multiplayer->singleRunButtonImage = scene.runButtonSingle->GetComponent<engine::Image>();
    if (engine::Transform* text = scene.runButtonSingle->transform.Find("Text"))
        multiplayer->singleRunButtonText = text->gameObject()->GetComponent<engine::Label>();

    Ref<CommandManager> cmRef(cm);
    Ref<MultiplayerManager> mpRef(multiplayer);
    OnClick(scene.runButtonSingle, [mpRef] {
        if (mpRef) mpRef->RunCommands(false);
    });
    // Stopping a run: the attempt is recorded and the stage starts over.
    OnClick(scene.againButton, [mpRef] {
        if (mpRef) mpRef->RunCommands(true);
    });
    OnClick(scene.fastForwardX1, [cmRef] {
        if (cmRef) cmRef->OnAnimationSpeedBtnClick(2);
    });
    OnClick(scene.fastForwardX2, [cmRef] {
        if (cmRef) cmRef->OnAnimationSpeedBtnClick(1);
    });
    OnClick(scene.tryAgainButton, [mpRef] {
        if (mpRef) mpRef->OnClickTryAgainButton();
    });
}

// The keys of the block templates' labels. The templates live as long as the process and keep
// the words of the language they were last filled in, so their keys are remembered from the
// first time they are seen, when the labels still hold the keys as text.
struct TemplateLabelKey {
    engine::Ref<engine::Label> label;
    std::string key;
};

std::vector<TemplateLabelKey>& TemplateLabelKeys() {
    static std::vector<TemplateLabelKey> known;
    return known;
}

// The keyed labels of a block template, in the template's label order (unkeyed labels give "").
std::vector<std::string> TemplateKeys(GameObject* block, const std::set<std::string>& keys) {
    std::vector<TemplateLabelKey>& known = TemplateLabelKeys();
    std::erase_if(known, [](const TemplateLabelKey& k) { return !k.label; });
    std::vector<std::string> found;
    for (engine::Label* label : block->GetComponentsInChildren<engine::Label>(true)) {
        auto it = std::find_if(known.begin(), known.end(), [label](const TemplateLabelKey& k) { return k.label.get() == label; });
        if (it != known.end()) {
            found.push_back(it->key);
        } else if (keys.count(label->text)) {
            known.push_back({engine::Ref<engine::Label>(label), label->text});
            found.push_back(label->text);
        } else {
            found.emplace_back();
        }
    }
    return found;
}

// The keys the editing canvas's labels are built with: the scene localizer's, and the If
// block's word, which the localizer's fixed order does not hold (its labels follow the
// language beside it).
const std::set<std::string>& EditingLabelKeys() {
    static const std::set<std::string> keys = [] {
        std::vector<std::string> order = GameLanguageManager::Keys(true);
        std::set<std::string> all(order.begin(), order.end());
        all.insert(EditingCanvasBuilder::kIfWordKey);
        return all;
    }();
    return keys;
}

// The editing canvas's fixed labels: the palette's (built with their keys as text); then the
// block templates' that drags copy, and the scene's own model copies of them that the preset
// program copies, so that every block a child places speaks the current language.
void RegisterEditingLabels(GameScene& scene) {
    if (!scene.editing.palette) return;
    const std::set<std::string>& keys = EditingLabelKeys();
    for (engine::Label* label : scene.editing.palette->GetComponentsInChildren<engine::Label>(true))
        if (keys.count(label->text)) scene.AddLabel(label->text, label);
}

// Registered after every other part, so that the scene's own labels keep their places in the
// localizer's order.
void RegisterBlockCopyLabels(GameScene& scene) {
    const std::set<std::string>& keys = EditingLabelKeys();
    for (CommandActions command : EditingCanvasBuilder::PaletteCommands()) {
        GameObject* block = EditingCanvasBuilder::BlockTemplate(command);
        if (!block) continue;
        const std::vector<std::string> blockKeys = TemplateKeys(block, keys);
        std::vector<engine::Label*> labels = block->GetComponentsInChildren<engine::Label>(true);
        for (size_t i = 0; i < labels.size(); ++i)
            if (!blockKeys[i].empty()) scene.AddLabel(blockKeys[i], labels[i]);
        // The model copy has the template's labels in the same order.
        GameObject* model = nullptr;
        if (scene.editing.models)
            for (const auto& child : scene.editing.models->children())
                if (child->name == EditingCanvasBuilder::BlockName(command)) model = child.get();
        if (!model) continue;
        std::vector<engine::Label*> copies = model->GetComponentsInChildren<engine::Label>(true);
        if (copies.size() != labels.size()) continue;
        for (size_t i = 0; i < copies.size(); ++i)
            if (!blockKeys[i].empty()) scene.AddLabel(blockKeys[i], copies[i]);
    }
}

// The game scene's localizer takes the labels in its own key order; the other keyed labels
// (more copies of the same words: block templates and models) follow the language through a
// second localizer beside it.
void BuildLabelLocalizer(GameScene& scene) {
    GameObject* holder = Child("GameLanguageManager", scene.inGameCanvas);
    auto* localizer = holder->AddComponent<GameLanguageManager>();
    scene.labels = localizer;
    std::vector<bool> taken(scene.keyedLabels.size(), false);
    for (const std::string& key : GameLanguageManager::Keys(GameDataCtx::isSinglePlayer)) {
        engine::Label* found = nullptr;
        for (size_t i = 0; i < scene.keyedLabels.size(); ++i) {
            if (taken[i] || scene.keyedLabels[i].first != key) continue;
            taken[i] = true;
            found = scene.keyedLabels[i].second;
            break;
        }
        localizer->localizedLabels.emplace_back(found);
    }
    auto* others = holder->AddComponent<LabelLocalizer>();
    for (size_t i = 0; i < scene.keyedLabels.size(); ++i) {
        if (taken[i]) continue;
        others->localizedLabels.emplace_back(scene.keyedLabels[i].second);
        others->labelKeys.push_back(scene.keyedLabels[i].first);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void GameSceneBuilder::AddPart(Part part) { Parts().push_back(std::move(part)); }
void GameSceneBuilder::ClearParts() { Parts().clear(); }

GameObject* GameSceneBuilder::TileTemplate(int kind) {
    switch (kind) {
        case kFloorKind: return Template("Floor", &MakeFloor);
        case kBrokenKind: return Template("BrokenFloorTile", &MakeBrokenFloor);
        case kRockKind: return Template("Rock", &MakeRock);
        case kWaterKind: return Template("Water", &MakeWater);
        default: return nullptr;
    }
}

GameObject* GameSceneBuilder::CrystalTemplate(bool good) {
    return Template(good ? "GoodCrystal" : "BadCrystal", &MakeCrystal);
}

GameObject* GameSceneBuilder::FlagTemplate(int index) { return Template("EndFlag" + std::to_string(index), &MakeFlag); }

GameObject* GameSceneBuilder::SwitchPairTemplate(int index) {
    return Template("SwitchAndDoor" + std::to_string(index), &MakeSwitchPair);
}

GameObject* GameSceneBuilder::FireTemplate() { return Template("FireTile", &MakeFire); }

StageMapManager* GameSceneBuilder::BuildStageMap(GameObject* parent) {
    GameObject* mapObject = Child("StageMapManager", parent);
    auto* map = mapObject->AddComponent<StageMapManager>();
    mapObject->AddComponent<SinglePlayTiles>();
    map->tilesParent = Child("Tiles", mapObject);
    map->crystalsParent = Child("Crystals", mapObject);
    map->magicBoxesParent = Child("MagicBoxes", mapObject);
    map->switchesParent = Child("SwitchesAndDoors", mapObject);
    map->firesParent = Child("Fires", mapObject);
    map->endPointsParent = Child("EndPoints", mapObject);
    map->tileTypes = {{"Floor", GameSceneBuilder::TileTemplate(GameSceneBuilder::kFloorKind)},
                      {"BrokenFloor", GameSceneBuilder::TileTemplate(GameSceneBuilder::kBrokenKind)},
                      {"Rock", GameSceneBuilder::TileTemplate(GameSceneBuilder::kRockKind)},
                      {"Water", GameSceneBuilder::TileTemplate(GameSceneBuilder::kWaterKind)}};
    map->goodCrystalPrefab = GameSceneBuilder::CrystalTemplate(true);
    map->badCrystalPrefab = GameSceneBuilder::CrystalTemplate(false);
    map->firePrefab = GameSceneBuilder::FireTemplate();
    for (int i = 0; i < GameSceneBuilder::kFlagCount; ++i)
        map->endPointPrefabs.emplace_back(GameSceneBuilder::FlagTemplate(i));
    for (int i = 0; i < GameSceneBuilder::kSwitchPairCount; ++i)
        map->switchAndDoorPrefabs.emplace_back(GameSceneBuilder::SwitchPairTemplate(i));
    return map;
}

GameScene GameSceneBuilder::Build() {
    const std::vector<engine::Canvas*> before = GameObject::FindObjectsOfType<engine::Canvas>(true);
    GameScene scene;
    // The editing canvas brings the command manager; the other managers follow, the stage map
    // manager (which sets the stage up when the scene starts) last.
    scene.editing = EditingCanvasBuilder::Build();
    scene.commandManager = scene.editing.commandManager;
    RegisterEditingLabels(scene);
    BuildWorld(scene);
    BuildInGameCanvas(scene);
    WireRunControls(scene);
    BuildRunFeedback(scene);
    BuildStarGoals(scene);
    BuildStageHints(scene);
    BuildKeyboardPlay(scene);
    BuildStepRun(scene);
    for (const Part& part : Parts())
        if (part) part(scene);
    BuildLayout(scene);
    WireCameraFraming(scene);
    RegisterBlockCopyLabels(scene);
    BuildLabelLocalizer(scene);
    scene.commandManager->ResetGameButtons();
    // Every screen canvas of the scene keeps its whole layout inside the window, at any size.
    for (engine::Canvas* canvas : GameObject::FindObjectsOfType<engine::Canvas>(true))
        if (GameObject* g = canvas->gameObject(); std::find(before.begin(), before.end(), canvas) == before.end() &&
                                                  canvas->isScreenSpace() && !(g->parent() && engine::UI::RootCanvas(g->parent())) &&
                                                  !g->GetComponent<CanvasFit>())
            g->AddComponent<CanvasFit>();
    return scene;
}
