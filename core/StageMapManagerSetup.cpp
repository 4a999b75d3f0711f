// The set-up of the game scene: obtaining the stage definition (cache or server), building the
// world, the robots, the panels and the palette from it, and the scene around the map (profile
// header, camera, planet base).

#include "collab/GameSocket.h"
#include "collab/MultiplayerManager.h"
#include "config/FrameworkConstant.h"
#include "config/GameConfig.h"
#include "core/BaseCrystalAndWater.h"
#include "model/GameDataCtx.h"
#include "core/OpeningFlight.h"
#include "core/PlayerController.h"
#include "model/StageDefinitionError.h"
#include "core/StageMapManager.h"
#include "core/StarGoals.h"
#include "core/StarConditionManager.h"
#include "editor/CommandManager.h"
#include "engine/Application.h"
#include "engine/UICanvas.h"
#include "engine/Physics.h"
#include "engine/Singleton.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "progression/LCStageInfo.h"
#include "progression/ResultPanel.h"
#include "progression/StageResult.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "telemetry/MicroBehaviourManager.h"
#include "tutorial/InGameTutorial.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include "engine/CappedFile.h"
#include "engine/JsonText.h"

using engine::GameObject;
using engine::Ref;
using engine::Singleton;

namespace {

AccountManager* Account() { return Singleton<AccountManager>::Instance(); }

// Without an account manager the id is 0.
int ChosenQuestionId() {
    auto* account = Account();
    return account ? account->ChosenStageId() : 0;
}

// The fallback of -1 differs from 1, so without an account manager the code here takes its
// level-two branches.
int ChosenLevelKey() {
    auto* account = Account();
    return account ? account->ChosenLevelKey() : -1;
}

bool IsLearningCentre() { return GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter; }

// The learning centre's downloaded questions, under the current persistent data folder.
std::filesystem::path LocalJSONFolder() {
    return engine::Application::persistentDataPath() / FrameworkConstant::LocalJSONFileFolderName;
}

// Falls back to the key itself, so a label still gets some text when there is no language manager.
std::string Word(const std::string& key) {
    auto* language = Singleton<LanguageManager>::Instance();
    return language ? language->GetWord(key) : key;
}

// "007" for 7; numbers of three digits or more unchanged.
std::string ThreeDigits(int number) {
    // Sixteen bytes are enough for a 32-bit int, whose longest form, "-2147483648", takes 11
    // characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene start and InitGame

void StageMapManager::Start() {
    // The callback below is kept by the command manager and runs later, so it holds a Ref that it
    // can test instead of a bare this.
    Ref<StageMapManager> self(this);
    if (CommandManager* cm = CommandManager::instance) {
        // The panels start empty with the palette hidden; the stage shows its own commands.
        cm->InitCommandManager();
        cm->onCameraDragBlocked = [self](bool isBlock) {
            if (!self) return;
            // The two calls treat the flag differently. Once dragging has been unblocked, a later
            // true no longer blocks it, while the compass animation follows every call.
            self->UpdateBlockCameraDrag(isBlock);
            self->ShowOrHideCompass(isBlock);
        };
        if (auto* behaviour = Singleton<MicroBehaviourManager>::Instance()) {
            // The answers are read before InitGame, so the start log is written before this set-up
            // adds any preset commands.
            CommandManager::PanelAnswers answers = cm->GetAllAnswers();
            behaviour->AddStartEndGameLog(MicroBehaviourEnum::StartEndStatus::StartGame, &answers.main,
                                          &answers.functionOne, &answers.functionTwo);
        }
    }
    InitGame(false, true);
}

// Returning from here does not mean the stage is ready: the definition may still be on its way
// from the server, and the panels are laid out by a coroutine over several frames. IsStageReady
// tells when both are done.
void StageMapManager::InitGame(bool isGameReset, bool openInGameCanvas) {
    // Both flags are cleared before anything else, so IsStageReady cannot report the previous
    // stage while the new one is being obtained.
    isStageApplied_ = false;
    panelSetUpDone_ = false;
    if (isGameReset) {
        // openInGameCanvas has an effect in a reset only; the first set-up ignores it.
        if (inGameCanvas) inGameCanvas->SetActive(openInGameCanvas);
        if (InGameTutorial::instance) InGameTutorial::instance->ResetTutorialObjects();
        if (CommandManager* cm = CommandManager::instance) {
            cm->InitCommandManager();
            cm->StopRunningSimulation(false);
            cm->ResetGameButtons();
        }
        // The result set by the scene wins; the static instance is the fallback, and both may be
        // missing.
        StageResult* result = stageResult ? stageResult.get() : StageResult::instance;
        if (result && result->resultPanel) result->resultPanel->InitResultPanel();
        if (result) result->InitStageResult();
        // A restart plays no opening flight, so the animator is switched off here instead of being
        // started as in the first set-up.
        DisablePerspectiveCameraAnimation();
        BaseCrystalAndWater* base = ChosenLevelKey() == 1 ? levelOneBase.get() : levelTwoBase.get();
        if (base) base->ResetCrystalAnimation();
    } else {
        CheckIfOpeningAnimationNeeded();
    }
    InitProfile();
    InitCamera();
    // This has to come last: with a usable cache file the definition is applied and the map built
    // inside this very call, so the resets above must already be done.
    GetStageMapDataByLevel();
}

// ---------------------------------------------------------------------------------------------
// Camera, profile, compass

void StageMapManager::CheckIfOpeningAnimationNeeded() {
    if (OpeningFlight::IsNeeded(ChosenLevelKey(), ChosenQuestionId(), GameDataCtx::isSinglePlayer) &&
        perspectiveCameraAnimator) {
        perspectiveCameraAnimator->SetEnabled(true);
        perspectiveCameraAnimator->Play(OpeningFlight::kStateName);
    }
    // A timer left from an earlier call would otherwise switch the animator off in the middle of a
    // flight that has just begun.
    openingFlightTask_.Stop();
    // The timer starts even when no flight is played; it then merely disables the animator once
    // kDuration has passed.
    openingFlightTask_ = StartCoroutine(DisableCameraAnimationLater());
}

engine::Task StageMapManager::DisableCameraAnimationLater() {
    co_await engine::WaitForSeconds(OpeningFlight::kDuration);
    DisablePerspectiveCameraAnimation();
}

void StageMapManager::DisablePerspectiveCameraAnimation() {
    if (perspectiveCameraAnimator) perspectiveCameraAnimator->SetEnabled(false);
}

void StageMapManager::InitProfile() {
    AccountManager* account = Account();
    if (!account) return;
    // Any gender value other than 1 leaves the picture that the scene has set.
    if (account->UserGender() == 1 && genderImage) genderImage->sprite = femaleAstronautSprite;
    if (GameDataCtx::isSinglePlayer) {
        if (userNameText) userNameText->text = account->DisplayName();
        // Single-player missions are padded to three digits, so stage 7 reads "007"; the
        // collaborative number below is shown unpadded.
        if (missionText) missionText->text = Word(WordKeys::Mission) + " " + ThreeDigits(account->ChosenStageNum());
    } else if (missionText) {
        missionText->text = Word(WordKeys::Mission) + " " + std::to_string(account->CollaborationMissionNum());
    }
}

void StageMapManager::InitCamera() {
    // In collaborative play the placement depends on the player's slot, which is known only once
    // SpawnPlayers has gone through the room list.
    if (!GameDataCtx::isSinglePlayer || !perspectiveCamera) return;
    // Entry 4 exists only in a list of at least five. Position and rotation are checked apart, so
    // a short list leaves just its own half of the placement unchanged.
    if (cameraPosition.size() > 4) perspectiveCamera->transform.localPosition = cameraPosition[4];
    if (cameraRotation.size() > 4) perspectiveCamera->transform.SetLocalEulerAngles(cameraRotation[4]);
}

void StageMapManager::ShowOrHideCompass(bool isShowCompass) {
    if (topButtonsAnimator) topButtonsAnimator->Play(isShowCompass ? "TopButtons_FadeIn1" : "TopButtons_FadeIn2");
}

// Works as a one-way latch: while dragging is blocked the new value is taken, but after the first
// false a later true changes nothing. InitGame does not set it back, so a restart keeps dragging
// possible.
void StageMapManager::UpdateBlockCameraDrag(bool isBlock) {
    if (isBlockCameraDrag) isBlockCameraDrag = isBlock;
}

// ---------------------------------------------------------------------------------------------
// Obtaining the stage definition

std::string StageMapManager::QuestionCachePath(int questionId) {
    // Question 12, for example, gives "/Questions/question_12.json" under the data folder. Reading
    // and writing both use this method, so they agree on the path.
    return engine::Application::persistentDataPath().string() + "/Questions/question_" + std::to_string(questionId) +
           ".json";
}

// Chooses the source of the definition. The two flags passed to the server request travel on to
// InitMapDataInfo: the first asks for the answer to be cached, the second says whether a checksum
// record is there to be updated or has to be inserted.
void StageMapManager::GetStageMapDataByLevel() {
    const int questionId = ChosenQuestionId();
    if (IsLearningCentre()) {
        // The learning centre's catalogue names the local file of a question it has downloaded;
        // any other question comes from the server and is not cached.
        AccountManager* account = Account();
        std::optional<std::string> fileName =
            account ? LCStageCatalogue::GetQuestionMapDataFileName(account->ChosenLevelId(), account->ChosenChapterId(),
                                                                   questionId)
                    : std::nullopt;
        if (fileName && !fileName->empty()) {
            InitMapByCacheFile((LocalJSONFolder() / *fileName).string());
        } else {
            GetStageJSONFromServer(false, false);
        }
        return;
    }
    auto* api = Singleton<APICallHandler>::Instance();
    // The list stays empty without an API handler, which leads to the same server request as a
    // question that has no record.
    std::vector<StageChecksumRecord> records;
    if (api) records = api->GetChecksumByQuestionId(questionId);
    if (records.empty()) {
        QVLOG_Normal("question " + std::to_string(questionId) + " doesnt exist in db", Log::Category::General);
        GetStageJSONFromServer(true, false);
    } else if (records.front().checksum == GameDataCtx::chosenChecksum) {
        InitMapByCacheFile(QuestionCachePath(questionId));
    } else {
        QVLOG_Normal("question " + std::to_string(questionId) + " cache is out of date", Log::Category::General);
        // The record exists but holds another checksum, so the second flag is true and the record
        // is updated rather than inserted again.
        GetStageJSONFromServer(true, true);
    }
}

void StageMapManager::InitMapByCacheFile(const std::string& path) {
    // The read is limited to kMaxDefinitionBytes, and a file that yields no text is handled like
    // one that cannot be parsed.
    engine::CappedFileText text = engine::ReadCappedFile(path, MapDataInfo::kMaxDefinitionBytes);
    // Starting as discarded lets an unread file fail the same test as text that is not JSON.
    nlohmann::ordered_json node = nlohmann::ordered_json::value_t::discarded;
    if (text) node = engine::ParseJsonText<nlohmann::ordered_json>(text.text);
    // Valid JSON is not enough: an array or a bare number is also turned away, because a
    // definition has to be an object.
    if (!text || node.is_discarded() || !node.is_object()) {
        // The file cannot be used: fetch the definition again. Outside the learning centre the
        // record said the cache is current, so the fetched copy is written over the broken file.
        QVLOG_Important("cached stage definition cannot be read: " + path, Log::Category::General);
        if (IsLearningCentre()) GetStageJSONFromServer(false, false);
        else GetStageJSONFromServer(true, true);
        return;
    }
    // Nothing is saved: the definition has just come from the file, so neither the file nor its
    // record needs writing.
    InitMapDataInfo(node, false, false);
}

void StageMapManager::GetStageJSONFromServer(bool saveToFile, bool isChecksumRecordExist) {
    AccountManager* account = Account();
    if (!account) return;
    // The answer comes after this method has returned, when the scene may be gone, so both
    // callbacks test the Ref before they touch the manager.
    Ref<StageMapManager> self(this);
    account->GetQuestionDetails(
        ChosenQuestionId(),
        [self, saveToFile, isChecksumRecordExist](const nlohmann::ordered_json& answer) {
            if (!self) return;
            // A static null value gives the reference below something lasting to bind to when the
            // answer has no "result".
            static const nlohmann::ordered_json kNone;
            // The key is checked first because the const operator[] of the JSON library must not
            // be used with a key that is absent.
            const nlohmann::ordered_json& result =
                answer.is_object() && answer.contains("result") ? answer["result"] : kNone;
            // kNone is null and so fails this test too; a missing "result" and one of the wrong
            // type end in the same error message.
            if (!result.is_object()) {
                self->QVLOG_Important("the question answer holds no stage definition", Log::Category::Network);
                self->ShowGeneralErrorMessage();
                return;
            }
            self->InitMapDataInfo(result, saveToFile, isChecksumRecordExist);
        },
        [self](AccountManager::ErrorType errorType) {
            if (!self) return;
            self->OnStageRequestFailed(static_cast<int>(errorType));
        });
}

void StageMapManager::OnStageRequestFailed(int errorType) {
    using ErrorType = AccountManager::ErrorType;
    // The header declares the error as a plain int, so it is turned back into the enum that the
    // failure callback started from.
    switch (static_cast<ErrorType>(errorType)) {
        case ErrorType::TokenExpired:
            // The token-invalid screen takes over; nothing is built.
            QVLOG_Important("the login token is no longer valid", Log::Category::Network);
            if (GeneralLoadingScreen* loading = GeneralLoadingScreen::instance) loading->ShowTokenInvalidCanvas();
            else QVLOG_Critical("the scene has no loading screen to show the token-invalid view", Log::Category::GUI);
            break;
        case ErrorType::OtherDeviceLoggedIn:
        case ErrorType::None: break;  // the account layer handles these
        // Every error without a case of its own ends here, where the player gets the message with
        // the try-again button.
        default: ShowGeneralErrorMessage(); break;
    }
}

void StageMapManager::ShowGeneralErrorMessage() {
    if (generalErrorMessage) generalErrorMessage->SetActive(true);
}

// The message is hidden before the retry, because a cached definition that fails to apply shows it
// again within the call below; hiding it afterwards would lose that. The source is chosen anew, so
// a retry may use the cache or the server.
void StageMapManager::TryAgainButton() {
    if (generalErrorMessage) generalErrorMessage->SetActive(false);
    GetStageMapDataByLevel();
}

// ---------------------------------------------------------------------------------------------
// Applying the definition

void StageMapManager::InitMapDataInfo(const nlohmann::ordered_json& mapNode, bool saveToFile,
                                      bool isChecksumRecordExist) {
    const int questionId = ChosenQuestionId();
    try {
        // The new object is fully built before it is assigned. If the constructor throws,
        // mapDataInfo keeps its former value and nothing of the scene is rebuilt.
        mapDataInfo = MapDataInfo(mapNode, "question " + std::to_string(questionId));
    } catch (const StageDefinitionError& e) {
        QVLOG_Important(e.what(), Log::Category::General);
        ShowGeneralErrorMessage();
        return;
    }
    // This is only half of IsStageReady; the coroutine started by GenerateMapVisual supplies the
    // other half.
    isStageApplied_ = true;
    GenerateMapVisual();
    if (StarConditionManager::instance) StarConditionManager::instance->SetStarCondition(mapDataInfo.GetConditionJson());
    // Start positions and robots are paired by index up to the shorter list: with two starts and
    // four robots, robots 0 and 1 get a position and the others are left alone.
    const auto& starts = mapDataInfo.GetPlayersPosition();
    for (size_t i = 0; i < starts.size() && i < playerControllers.size(); ++i)
        if (PlayerController* robot = playerControllers[i].get()) robot->SaveInitPosition(starts[i]);

    if (!saveToFile) return;
    // With an error code the folder call reports failure without throwing; a folder that could not
    // be made then shows up as a failed write below.
    std::error_code ec;
    const std::filesystem::path folder = engine::Application::persistentDataPath() / "Questions";
    std::filesystem::create_directories(folder, ec);
    const std::string path = QuestionCachePath(questionId);
    {
        // Truncating replaces an outdated or unreadable copy in full. The enclosing block ends the
        // stream's life, so the file is closed before the checksum is recorded.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << mapNode.dump();
        if (!out) {
            QVLOG_Important("stage definition could not be cached: " + path, Log::Category::General);
            return;  // no record for a file that is not there
        }
    }
    // The record is written last, since a matching checksum is what makes GetStageMapDataByLevel
    // read the file next time. Recording it ahead of the file could vouch for a copy that was
    // never stored.
    if (auto* api = Singleton<APICallHandler>::Instance()) {
        if (isChecksumRecordExist)
            api->UpdateChecksumById(questionId, GameDataCtx::chosenChecksum);
        else
            api->InsertChecksum(questionId, GameDataCtx::chosenChecksum);
    }
}

// Builds the visible stage from mapDataInfo, which must already hold the new definition. The
// panels are not finished on return, as their coroutine waits for frames to end.
void StageMapManager::GenerateMapVisual() {
    GenerateMapTiles();
    CreateObjectsInMap();
    SpawnPlayers();
    // An earlier run may still be waiting when a definition is applied again; left alive, it would
    // add the preset commands a second time.
    panelSetUpTask_.Stop();
    panelSetUpTask_ = StartCoroutine(ResetPanelAndAddPresetCommands());
    // Besides showing the planet base this hides the loading screen, so it comes after the map and
    // the robots have been built.
    ActiveBase(true);
    if (GameDataCtx::isSinglePlayer && GameDataCtx::isShowTutorial && InGameTutorial::instance)
        InGameTutorial::instance->StartTutorial();
}

// Hands the robots to the players of the room in list order and places the local camera to match.
// It does nothing in single-player play or before the room details have arrived.
void StageMapManager::SpawnPlayers() {
    if (GameDataCtx::isSinglePlayer) return;
    auto* socket = Singleton<GameSocket>::Instance();
    AccountManager* account = Account();
    if (!socket || !account || !socket->GetRoomDetailsJson()) return;
    const int localId = account->AmsId();
    // Counts players rather than list entries, as observers are skipped: for an observer followed
    // by users 101 and 102, user 101 gets slot 0 and user 102 slot 1.
    int slot = 0;
    for (const UsersInRoomJson& user : socket->GetRoomDetailsJson()->playerList) {
        // The role needs only to contain "observer", so longer role names with that word count as
        // well.
        if (user.role.find("observer") != std::string::npos) {  // watches, takes no robot
            if (user.amsID == localId) {
                if (multiplayerManager) multiplayerManager->OpenObserverOverlay(true);
                // Without a robot of its own, an observer looks at the map as a single player does.
                if (perspectiveCamera && cameraPosition.size() > 4 && cameraRotation.size() > 4) {
                    perspectiveCamera->transform.localPosition = cameraPosition[4];
                    perspectiveCamera->transform.SetLocalEulerAngles(cameraRotation[4]);
                }
            }
            continue;
        }
        // Once the robots run out, the rest of the list is not looked at, observers included.
        if (slot >= static_cast<int>(playerControllers.size())) break;
        if (PlayerController* robot = playerControllers[slot].get()) {
            // The robot gets its slot and user id before its object is activated.
            robot->SetPlayerValue(slot, user.amsID);
            robot->gameObject()->SetActive(true);
            if (user.amsID == localId) {
                // The local player's number is the slot found here, which also selects the camera
                // placement below.
                account->SetPlayerNumber(slot);
                robot->EnableArrowForCollaborationMode();
                if (perspectiveCamera) {
                    if (slot < static_cast<int>(cameraPosition.size()))
                        perspectiveCamera->transform.localPosition = cameraPosition[slot];
                    if (slot < static_cast<int>(cameraRotation.size()))
                        perspectiveCamera->transform.SetLocalEulerAngles(cameraRotation[slot]);
                }
            }
        }
        // The slot moves on even when its robot is missing, so the players after it keep the same
        // numbers and camera placements.
        ++slot;
    }
    // When the multiplayer manager gives no centre, cameraRotateCenter keeps the value it has.
    if (multiplayerManager)
        if (std::optional<engine::Vector3> centre = multiplayerManager->GetCameraRotateCenter()) cameraRotateCenter = *centre;
}

// Lays out the panels in a strict order: old commands removed, a frame ended, the stage's own
// commands added, another frame ended. Only then is the set-up marked done and the goals handed
// over.
engine::Task StageMapManager::ResetPanelAndAddPresetCommands() {
    Ref<CommandManager> cm(CommandManager::instance);
    if (cm) {
        // The removal runs as a coroutine of the command manager, and waiting for its handle keeps
        // the presets from being added while old commands are still being taken away.
        engine::TaskHandle removing = cm->StartCoroutine(cm->RemoveAllCommandsEnumator());
        co_await removing;
    }
    co_await engine::WaitForEndOfFrame{};
    ShowAndAddPresetCommands();
    co_await engine::WaitForEndOfFrame{};
    // Set after the second wait, so IsStageReady stays false in the frame in which the presets are
    // added.
    panelSetUpDone_ = true;
    // The reconnection check follows the preset commands, so it finds the panels already laid out.
    if (!GameDataCtx::isSinglePlayer && multiplayerManager) multiplayerManager->CheckForReconnectionStatus();
    if (StarGoals* goals = StarGoals::instance) {
        goals->SetStage(mapDataInfo.GetConditionJson());
        // A guided stage's script does the talking; its goals wait behind the goal button.
        if (GameDataCtx::isSinglePlayer && !InGameTutorial::IsTutorialOn()) goals->ShowGoalCard();
    }
}

void StageMapManager::ShowAndAddPresetCommands() {
    // The instance is read again, not passed in, because the coroutine has waited since it last
    // looked and the command manager may be gone.
    CommandManager* cm = CommandManager::instance;
    if (!cm) return;
    // The palette is set for the stage before its presets are added, both from the same
    // definition.
    cm->ShowCommandsForLevel(mapDataInfo);
    cm->AddPresetCommands(mapDataInfo);
}

// ---------------------------------------------------------------------------------------------
// The planet base and the scene's objects

void StageMapManager::ActiveBase(bool isActive) {
    // The loading screen is hidden whatever isActive says and whichever level is chosen.
    if (GeneralLoadingScreen* loading = GeneralLoadingScreen::instance) loading->HideLoadingScreen();
    if (ChosenLevelKey() == 1) {
        if (levelOneBase) levelOneBase->gameObject()->SetActive(isActive);
        // Level one leaves here, so sceneLook keeps its current sky, light and fog.
        return;
    }
    if (levelTwoBase) levelTwoBase->gameObject()->SetActive(isActive);
    // The renderer reads the look every frame, so the environment lighting follows at once.
    if (engine::RenderEnvironment* look = sceneLook.get()) {
        look->skyTop = levelTwoSky.top;
        look->skyHorizon = levelTwoSky.horizon;
        look->ambientLight = levelTwoSky.color;
        look->ambientIntensity = kLevelTwoAmbientIntensity;
        look->fog = true;
        look->fogColor = kLevelTwoFogColor;
    }
}

// Switches the drawing and collision components under each base object, not the objects
// themselves, whose active state stays as it was.
void StageMapManager::SetAllBaseObjectsVisible(bool isVisible, bool isExceptPlayerCollider) {
    for (const Ref<GameObject>& root : baseObjects) {
        if (!root) continue;
        for (engine::Graphic* graphic : root->GetComponentsInChildren<engine::Graphic>(true))
            graphic->SetEnabled(isVisible);
        for (engine::Canvas* canvas : root->GetComponentsInChildren<engine::Canvas>(true)) canvas->SetEnabled(isVisible);
        for (engine::Collider* volume : root->GetComponentsInChildren<engine::Collider>(true)) {
            // The name tested is that of the collider's own object, and "Player" may stand
            // anywhere in it, as in "Player1". Such colliders are skipped when showing as well as
            // when hiding, so they keep their present state either way.
            if (isExceptPlayerCollider && volume->gameObject()->name.find("Player") != std::string::npos) continue;
            volume->SetEnabled(isVisible);
        }
    }
}
