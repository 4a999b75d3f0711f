#pragma once

#include "model/CommandTypes.h"
#include "model/MapDataInfo.h"
#include "model/MapTileInfo.h"
#include "model/TilePositionAttribute.h"
#include "core/SkyMaterial.h"
#include "engine/Animator.h"
#include "engine/RenderEnvironment.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class BaseCrystalAndWater;
class MultiplayerManager;
class PlayerController;
class StageResult;

// One entry of the scene's tile-type table: entry k - 1 draws tile kind k.
struct TileType {
    std::string name;
    engine::Ref<engine::GameObject> tilePrefab;
};

// The manager of the game scene. This header holds the tile world (the floor model the robots
// ask before every step, and the builders of the stage's objects); the scene set-up lives in
// its own source file and adds its fields and operations here.
//
// Stage positions are (x, y, z) with z the height; a scene position is (x, z, y).
class StageMapManager : public Quorvane::LogableMonoBahaviour {
public:
    // The scene's manager; set when it wakes, cleared when it is destroyed.
    static inline StageMapManager* instance = nullptr;

    // ---- Tile world ----

    // Every floor tile of the stage in definition order; the live walkability flags are these.
    std::vector<MapTileInfo> mapTilesData;
    // Entry k - 1 draws tile kind k; entry 1 is the broken tile that ResetBreakableTile redraws.
    std::vector<TileType> tileTypes;
    // The drawn broken tiles (kind 2), in creation order.
    std::vector<engine::Ref<engine::GameObject>> brokenTilesList;
    // Whether the last jump query that found a tile one level away found it one level up.
    bool isItJumpUp = true;
    MapDataInfo mapDataInfo;

    // ---- Object templates ----

    engine::Ref<engine::GameObject> goodCrystalPrefab;
    engine::Ref<engine::GameObject> badCrystalPrefab;
    engine::Ref<engine::GameObject> firePrefab;
    // Four collaborative flags (one per player slot), then the single-player flag.
    std::vector<engine::Ref<engine::GameObject>> endPointPrefabs;
    // One switch-and-door pair per entry; a stage uses at most this many pairs.
    std::vector<engine::Ref<engine::GameObject>> switchAndDoorPrefabs;

    // ---- Containers (made under this object when the scene gives none) ----

    engine::Ref<engine::GameObject> tilesParent;
    engine::Ref<engine::GameObject> crystalsParent;
    engine::Ref<engine::GameObject> magicBoxesParent;
    engine::Ref<engine::GameObject> switchesParent;
    engine::Ref<engine::GameObject> firesParent;
    engine::Ref<engine::GameObject> endPointsParent;

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // ---- World queries and updates ----

    // Whether the first tile at exactly (x, y, z) is walkable; false when there is none.
    bool PlayerCanEnterTile(int x, int y, int z) const;
    // What a walk or a jump from height posZ onto column (posX, posY) meets. Only the first tile
    // of the column counts; an empty column is water.
    TilePositionAttribute CheckTile(int posX, int posY, int posZ, Action action);
    // Sets the walkability of every tile at exactly tilePosition.
    void UpdateTileWalkable(engine::Vector3 tilePosition, bool flag);
    // Redraws every broken tile fresh, walkable again.
    void ResetBreakableTile();

    // ---- Builders ----

    // The tile half of the map visual: takes the tiles of mapDataInfo as the world's tile list
    // and draws them. In single-player play the tile under the first goal is left undrawn (the
    // flag stands there) but stays in the model.
    void GenerateMapTiles();
    // Crystals, magic boxes, goal flags, then switches with doors.
    void CreateObjectsInMap();
    // Crystals lying on the map; tells the stage result how many good ones there are.
    void CreateStarsInMap();
    // Magic boxes, shuffled by the engine's random stream; the first GetTotalNumOfGoodCrystal()
    // of the shuffled positions hold good crystals. Tells the stage result that count.
    void CreateMagicBoxInMap();
    // Goal flags: template n + 4 for the n-th goal in single-player play, template n otherwise.
    void CreateEndPointInMap();
    // Switch-and-door pair i from template i; every door starts closed.
    void CreateSwitchesInMap();
    void CreateFireInMap();
    // Hides the closed box of every magic box; the crystal inside keeps its visibility.
    void RemoveMagicBoxBoxes();

    static constexpr engine::Vector3 ScenePosition(engine::Vector3 stage) { return {stage.x, stage.z, stage.y}; }
    static constexpr engine::Vector3 StagePosition(engine::Vector3 scene) { return {scene.x, scene.z, scene.y}; }


    // =========================================================================================
    // Scene set-up (StageMapManagerSetup.cpp): obtaining the stage definition, building the
    // scene from it, the profile header, the camera and the planet base.
    // =========================================================================================

    // Scene content of the set-up (set by the scene; any may be missing).
    engine::Ref<engine::GameObject> inGameCanvas;
    engine::Ref<BaseCrystalAndWater> levelOneBase;  // the planet base of level key 1
    engine::Ref<BaseCrystalAndWater> levelTwoBase;  // the planet base of every other level key
    SkyMaterial levelTwoSky;
    engine::Ref<engine::RenderEnvironment> sceneLook;  // sky, ambient light and fog
    engine::Ref<engine::GameObject> generalErrorMessage;  // its try-again button calls TryAgainButton
    // The profile header.
    engine::Ref<engine::Label> userNameText;
    engine::Ref<engine::Label> missionText;
    engine::Ref<engine::Image> genderImage;
    std::string femaleAstronautSprite;
    engine::Ref<engine::Animator> topButtonsAnimator;  // the top buttons with the compass
    // The perspective camera and the animation of its opening flight.
    engine::Ref<engine::GameObject> perspectiveCamera;
    engine::Ref<engine::Animator> perspectiveCameraAnimator;
    // The robots, slot by slot (four in the game scene).
    std::vector<engine::Ref<PlayerController>> playerControllers;
    // Camera placements: entries 0 to 3 for the collaborative player slots, 4 for single-player
    // play; positions are local positions, rotations local Euler angles in degrees.
    std::vector<engine::Vector3> cameraPosition;
    std::vector<engine::Vector3> cameraRotation;
    engine::Ref<StageResult> stageResult;
    engine::Ref<MultiplayerManager> multiplayerManager;
    // The objects SetAllBaseObjectsVisible switches.
    std::vector<engine::Ref<engine::GameObject>> baseObjects;

    engine::Vector3 cameraRotateCenter{8.5f, 0.0f, 9.0f};
    bool isDraggingCameraSlider = false;
    // Camera dragging is blocked until a stage that allows it ("isArModeOn") unblocks it; it
    // then stays possible for the life of the scene.
    bool isBlockCameraDrag = true;

    // Level-two look of ActiveBase.
    static constexpr float kLevelTwoAmbientIntensity = 0.81f;
    static constexpr engine::Color kLevelTwoFogColor{0x48 / 255.0f, 0.0f, 1.0f, 1.0f};  // "#4800FFFF"

    // The stage set-up runs when the scene starts.
    void Start() override;
    // The set-up; with isGameReset the scene's panels, runner, result and tutorial start over
    // first (a restart within the same scene).
    void InitGame(bool isGameReset, bool openInGameCanvas);
    void CheckIfOpeningAnimationNeeded();
    void DisablePerspectiveCameraAnimation();
    void InitProfile();
    void InitCamera();
    // From the cache when its checksum record matches the chosen checksum, else from the server.
    void GetStageMapDataByLevel();
    void InitMapByCacheFile(const std::string& path);
    void GetStageJSONFromServer(bool saveToFile, bool isChecksumRecordExist);
    // Applies a parsed definition; with saveToFile it is cached and its checksum recorded.
    void InitMapDataInfo(const nlohmann::ordered_json& mapNode, bool saveToFile, bool isChecksumRecordExist);
    void GenerateMapVisual();
    void SpawnPlayers();
    engine::Task ResetPanelAndAddPresetCommands();
    void ShowAndAddPresetCommands();
    void ActiveBase(bool isActive);
    void ShowOrHideCompass(bool isShowCompass);
    bool GetIsAREnable() const { return mapDataInfo.isArModeOn; }
    void UpdateBlockCameraDrag(bool isBlock);
    void OnCameraSliderPointerDown() { isDraggingCameraSlider = true; }
    void OnCameraSliderPointerUp() { isDraggingCameraSlider = false; }
    void TryAgainButton();
    void SetAllBaseObjectsVisible(bool isVisible, bool isExceptPlayerCollider);

    // The cached definition of a question: persistent data folder + "/Questions/question_" + id + ".json".
    static std::string QuestionCachePath(int questionId);
    // Whether the last set-up has applied a definition and laid out the panels and the palette.
    bool IsStageReady() const { return isStageApplied_ && panelSetUpDone_; }

private:
    engine::Task DisableCameraAnimationLater();
    void ShowGeneralErrorMessage();
    void OnStageRequestFailed(int errorType);
    engine::TaskHandle openingFlightTask_;
    engine::TaskHandle panelSetUpTask_;
    bool isStageApplied_ = false;
    bool panelSetUpDone_ = false;

private:
    engine::GameObject* Container(engine::Ref<engine::GameObject>& slot, const char* name);
    engine::GameObject* DrawTile(int tileTypeId, engine::Vector3 scenePosition);
    engine::GameObject* PlaceObject(const engine::Ref<engine::GameObject>& prefab, engine::Vector3 scenePosition,
                                    engine::GameObject* parent, const char* what);
};
