/*
 * Turns the room records held by GameSocket into what the game scene shows. Start lays out player
 * boxes, panels and bases once, or in single-player play only switches on a camera object and
 * leaves. Later calls redraw ready and connection marks by matching the ids in the socket's lists
 * to the boxes' playerId, so the boxes have to be filled first. Sending a program moves the boxes
 * to the waiting panel and sets a flag that the run-button choice reads; cancelling undoes both.
 * Missing scene parts and singletons are skipped, not treated as errors.
 */
#include "collab/MultiplayerManager.h"

#include "collab/CollaborationPauseMenu.h"
#include "collab/GameSocket.h"
#include "collab/InGamePlayerStatus.h"
#include "config/GameConfig.h"
#include "core/BaseCrystalAndWater.h"
#include "editor/CommandManager.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/UISelectable.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "telemetry/LogableClass.h"
#include "tutorial/InGameTutorial.h"

#include <algorithm>
#include <cctype>

using engine::GameObject;
using engine::Ref;
using engine::Singleton;
using Quorvane::LogableClass;

namespace {

// Both lookups can give null, so every caller tests the pointer before using it.
GameSocket* Socket() { return Singleton<GameSocket>::Instance(); }
AccountManager* Account() { return Singleton<AccountManager>::Instance(); }

// Without a language manager the key itself is returned, so a label still shows some text.
std::string Word(const std::string& key) {
    auto* language = Singleton<LanguageManager>::Instance();
    return language ? language->GetWord(key) : key;
}

// A case-sensitive substring test: "Female" counts as a girl because it contains a capital F,
// "female" does not, and an empty field matches none of the three checks below.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool IsObserver(const UsersInRoomJson& member) { return Contains(member.role, "observer"); }
bool IsGirl(const UsersInRoomJson& member) { return Contains(member.gender, "F"); }
bool IsOnline(const UsersInRoomJson& member) { return Contains(member.online, "true"); }
bool Listed(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::string Upper(std::string text) {
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

template <typename T>
const T* At(const std::vector<T>& list, int index) {
    // Gives null for -1 or an index past the end, so callers can pass unchecked counters. The
    // pointer refers into the list itself and is valid only while that list is not resized.
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

}  // namespace

void MultiplayerManager::Awake() { instance = this; }

void MultiplayerManager::OnDestroy() {
    // Clears the pointer only if it still refers to this object; otherwise destroying an old
    // manager after a new one woke would wipe out the new one's registration.
    if (instance == this) instance = nullptr;
}

bool MultiplayerManager::GetIsPauseOverlayOpen() const { return pauseMenu && pauseMenu->GetIsMenuOpen(); }

bool MultiplayerManager::GetIsObserverOpen() const { return observerMenu && observerMenu->GetIsMenuOpen(); }

void MultiplayerManager::SetInteractable(const Ref<GameObject>& button, bool interactable) {
    if (!button) return;
    if (auto* b = button->GetComponent<engine::Button>()) b->interactable = interactable;
}

std::string MultiplayerManager::AvatarSprite(int c, bool isGirl) const {
    // Girls' sprites start four entries after the boys', so colour 1 reads entry 1 for a boy and
    // entry 5 for a girl.
    const std::string* sprite = At(playerColor, isGirl ? c + 4 : c);
    return sprite ? *sprite : std::string();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void MultiplayerManager::Start() {
    if (GameDataCtx::isSinglePlayer) {
        SetActive(cameraProjectionMatrix, true);
        return;
    }
    SetActive(ownUserBarBase, false);
    InitPlayersUIPosition();
    InitMultiplayerUI();
    SetResultPanelDetails();
    AdjustBaseForMultiplayer();
    // A pause that is already in force when the scene starts is shown at once, without waiting for
    // another socket event.
    if (GameSocket* socket = Socket(); socket && socket->GetIsGamePaused()) OpenPauseOverlay(true);
}

void MultiplayerManager::InitPlayersUIPosition() {
    GameSocket* socket = Socket();
    AccountManager* account = Account();
    if (!socket || !account || !socket->GetRoomDetailsJson()) return;
    const std::vector<UsersInRoomJson>& members = socket->GetRoomDetailsJson()->playerList;
    const int ownId = account->AmsId();
    // The own entry is looked up first because an own observer ends the method here: the player
    // boxes are left as the scene has them and ownColorIndex keeps its -1.
    for (const UsersInRoomJson& member : members) {
        if (member.amsID != ownId || !IsObserver(member)) continue;
        // An observer has no robot, colour or box of its own.
        if (IsGirl(member) && observerMenu) observerMenu->SetOwnImageAsFemaleObserver();
        if (usernameText) usernameText->text = AccountManager::CutDisplayName(member.name);
        return;
    }
    // Every box is hidden first, so boxes with no member to show stay off after the loop below.
    for (const Ref<InGamePlayerStatus>& box : otherPlayers)
        if (box) box->gameObject()->SetActive(false);
    // c counts players and serves as the colour; s counts the boxes used by others. Observers
    // advance neither. With the list A, observer, own player, B: A gets colour 0 in box 0, the own
    // player colour 1 and no box, and B colour 2 in box 1.
    int c = 0;
    int s = 0;
    std::string ownAvatar;
    for (const UsersInRoomJson& member : members) {
        if (IsObserver(member)) continue;
        const std::string avatar = AvatarSprite(c, IsGirl(member));
        const std::string* ready = At(readyColor, c);
        if (member.amsID == ownId) {
            ownAvatar = avatar;
            if (ownPlayerAvatar) ownPlayerAvatar->sprite = avatar;
            if (ownReadyCaseImage && ready) ownReadyCaseImage->sprite = *ready;
            if (usernameText) usernameText->text = AccountManager::CutDisplayName(member.name);
            ownColorIndex = c;
        } else if (const Ref<InGamePlayerStatus>* slot = At(otherPlayers, s)) {
            // An empty reference still uses up its place, since s advances either way; that member
            // is then not shown, and later members keep their box positions.
            if (InGamePlayerStatus* box = slot->get()) {
                box->SetPlayerValues(false, member.name, ready ? *ready : std::string(), avatar, member.amsID);
                if (IsOnline(member)) box->SetReconnect();
                else box->SetDisconnect();
                box->gameObject()->SetActive(true);
            }
            ++s;
        }
        ++c;
    }
    // Comes after the loop because ready marks are matched by the boxes' member ids, which are
    // handed over there.
    SetPlayerReadyStatus();
    // The index is still -1 when the list holds no entry for the own account, and then the pause
    // menu keeps its image.
    if (pauseMenu && ownColorIndex >= 0) pauseMenu->SetOwnUserImage(ownAvatar, ownColorIndex);
}

void MultiplayerManager::InitMultiplayerUI() {
    SetCorrectStartButton();
    for (const Ref<GameObject>* hidden :
         {&compass, &missionNumber, &pauseButton, &resetButton, &fastForwardButtonx1, &fastForwardButtonx2})
        SetActive(*hidden, false);
    // An empty sprite name means none was configured, so the scene's own panel sprite stays.
    if (mainPanel && !collaborationPanel.empty()) mainPanel->sprite = collaborationPanel;
    if (mainPanelMask) mainPanelMask->rect.sizeDelta = collaborationMaskSize;
}

void MultiplayerManager::SetResultPanelDetails() {
    GameSocket* socket = Socket();
    if (!socket || !socket->GetRoomDetailsJson()) return;
    const RoomDetailsJson& room = *socket->GetRoomDetailsJson();
    // Room number 0 stands for no number and blanks the label; room 7 gives the translated team
    // word followed by " 7".
    if (collaborationTeamNumber)
        collaborationTeamNumber->text = room.roomNum == 0 ? std::string() : Word(WordKeys::Team) + " " + std::to_string(room.roomNum);
    size_t next = 0;
    for (const UsersInRoomJson& member : room.playerList) {
        if (IsObserver(member)) continue;
        // Players beyond the available labels are left out of the result panel.
        if (next >= resultPlayerNames.size()) break;
        if (engine::Label* label = resultPlayerNames[next].get()) {
            label->text = AccountManager::CutDisplayName(member.name);
            // The label's parent is switched on only for a player who has a name to show; parents
            // of unused labels are not touched.
            if (GameObject* parent = label->gameObject()->parent()) parent->SetActive(true);
        }
        ++next;
    }
}

void MultiplayerManager::AdjustBaseForMultiplayer() {
    GameSocket* socket = Socket();
    // Only saved member counts of exactly 4 and 2 move anything. With any other count, or without
    // a socket, which counts as 0, the bases stay where the scene placed them.
    const size_t members = socket ? socket->savedUserJsonList.size() : 0;
    if (members == 4) {
        if (levelOneBase) levelOneBase->gameObject()->transform.localPosition = fourPlayerbasePosition;
        if (levelTwoBase) levelTwoBase->gameObject()->transform.localPosition = fourPlayerbasePosition;
        SetActive(levelOneCrystal, false);
        SetActive(levelTwoCrystal, false);
    } else if (members == 2) {
        if (allBaseObjects) {
            // The position is read, changed in z and written back, so x and y keep the scene's
            // values.
            engine::Vector3 position = allBaseObjects->transform.localPosition;
            position.z = -1;
            allBaseObjects->transform.localPosition = position;
        }
        if (levelOneBase) levelOneBase->gameObject()->transform.localPosition = twoPlayerbasePosition;
        if (levelTwoBase) levelTwoBase->gameObject()->transform.localPosition = twoPlayerbasePosition;
    }
}

// ---------------------------------------------------------------------------------------------
// Commands from the socket

void MultiplayerManager::OpenPauseOverlay(bool isOpen) {
    if (pauseMenu) pauseMenu->OpenMenu(isOpen);
}

void MultiplayerManager::OpenObserverOverlay(bool isOpen) {
    if (observerMenu) observerMenu->OpenMenu(isOpen);
}

void MultiplayerManager::SelfDisconnected() {
    // An open menu shows the lost connection itself, so the separate panel appears only when
    // neither menu is open. Otherwise both menus are told, whichever of them is open.
    if (!GetIsPauseOverlayOpen() && !GetIsObserverOpen()) {
        SetActive(reconnectingPanel, true);
        return;
    }
    if (pauseMenu) pauseMenu->SelfDisconnected();
    if (observerMenu) observerMenu->SelfDisconnected();
}

void MultiplayerManager::SelfReconnected() {
    // Undoes both ways of showing the loss without asking which was used, because a menu may have
    // been opened or closed while the connection was down.
    SetActive(reconnectingPanel, false);
    if (pauseMenu) pauseMenu->SelfReconnected();
    if (observerMenu) observerMenu->SelfReconnected();
}

void MultiplayerManager::SetPlayerReadyStatus() {
    GameSocket* socket = Socket();
    AccountManager* account = Account();
    // Static, so the reference below can bind to an empty list without a copy; with no socket, all
    // marks simply go off.
    static const std::vector<int> kNobody;
    const std::vector<int>& ready = socket ? socket->userReadyList.playerList : kNobody;
    // Marks are cleared before any are set, so a player who has dropped out of the ready list
    // loses the mark.
    SetActive(ownReadyCase, false);
    for (const Ref<InGamePlayerStatus>& box : otherPlayers)
        if (box) box->SetReady(false);
    if (account && Listed(ready, account->AmsId())) SetActive(ownReadyCase, true);
    for (const Ref<InGamePlayerStatus>& box : otherPlayers)
        if (box && Listed(ready, box->playerId)) box->SetReady(true);
}

void MultiplayerManager::SetPlayerConnectionStatus() {
    GameSocket* socket = Socket();
    static const std::vector<int> kNobody;
    const std::vector<int>& online = socket ? socket->onlinePlayerList.playerList : kNobody;
    // Boxes start as offline and only listed ids are brought back, so an id missing from the list
    // reads as disconnected. The own player has no box here; the menus receive the whole list.
    for (const Ref<InGamePlayerStatus>& box : otherPlayers)
        if (box) box->SetDisconnect();
    for (const Ref<InGamePlayerStatus>& box : otherPlayers)
        if (box && Listed(online, box->playerId)) box->SetReconnect();
    if (pauseMenu) pauseMenu->UpdateUsersOnlineStatus(online);
    if (observerMenu) observerMenu->UpdateUsersOnlineStatus(online);
}

void MultiplayerManager::EndGame() {
    const bool learningCentre = GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter;
    const char* scene = learningCentre ? "LearningCenterLevel" : "LevelMap";
    LogableClass::QVLOG_Normal(std::string("the collaborative game is over, to ") + scene, LogCategory::General);
    engine::SceneManager::LoadScene(scene);
}

void MultiplayerManager::EndGameButton() { EndGame(); }

// ---------------------------------------------------------------------------------------------
// Run buttons, waiting and reconnection

void MultiplayerManager::RunCommands(bool /*isStop*/) {
    // Whether the press starts or stops a run is the runner's own state.
    if (CommandManager::instance) CommandManager::instance->RunCommands();
}

void MultiplayerManager::SetCorrectStartButton() {
    CommandManager* cm = CommandManager::instance;
    // Without a command manager this is false, so both run buttons are hidden and the limit result
    // below has no visible effect.
    const bool hasCommands = cm && !CommandManager::GetBlocks(cm->mainPanel.get()).empty();
    // No way of enabling the single run button passes over the editor's limits.
    const bool fitsLimits = !cm || cm->ProgramFitsLimits();
    if (!hasCommands) {
        SetActive(runButtonSingle, false);
        SetActive(runButtonCollab, false);
    } else if (GameDataCtx::isSinglePlayer) {
        SetActive(runButtonSingle, true);
        // The tutorial can only take permission away: its answer replaces this default and is then
        // combined with the block limits.
        bool enabled = true;
        if (InGameTutorial::IsTutorialOn() && InGameTutorial::instance)
            enabled = InGameTutorial::instance->RunButtonEnabled(true, CommandManager::CountCommands(cm->mainPanel.get()));
        SetInteractable(runButtonSingle, enabled && fitsLimits);
        // Dimming follows the limits alone, so a button held back by the tutorial is disabled but
        // keeps full colour.
        ShowSingleButtonDimmed(!fitsLimits);
        SetActive(runButtonCollab, false);
    } else {
        SetActive(runButtonSingle, false);
        // A sent program waits for the others; the send button comes back with CancelCommands.
        SetActive(runButtonCollab, !isPlayerCasesInWaitingRoom);
    }
    auto* account = Account();
    // Runs after the choice above and overrides a tutorial's hold: with a room id other than the
    // text "null" and a program within limits, the button is enabled even if RunButtonEnabled said
    // no. The limits still count.
    if (account && account->RoomId() != "null" && fitsLimits) SetInteractable(runButtonSingle, true);
}

void MultiplayerManager::ChangeSingleButton(bool isEnabled) {
    auto* account = Account();
    InGameTutorial* tutorial = InGameTutorial::instance;
    // On this stage, tutorial states up to 8 disable the button whatever the caller asks. The
    // early return also leaves its colours as they were.
    if (InGameTutorial::IsTutorialOn() && tutorial && account &&
        account->ChosenStageId() == kRunButtonTutorialStage && tutorial->GetTutorialState() <= 8) {
        SetInteractable(runButtonSingle, false);
        return;
    }
    // A script that holds the run button off keeps it off when the editor refreshes it.
    bool enabled = isEnabled;
    if (InGameTutorial::IsTutorialOn() && tutorial && CommandManager::instance)
        enabled = enabled &&
                  tutorial->RunButtonEnabled(true, CommandManager::CountCommands(CommandManager::instance->mainPanel.get()));
    SetInteractable(runButtonSingle, enabled);
    // Uses the caller's value, not the combined one, so a tutorial hold alone does not dim the
    // button.
    ShowSingleButtonDimmed(!isEnabled);
}

void MultiplayerManager::ShowSingleButtonDimmed(bool dimmed) {
    const float alpha = dimmed ? kDisabledRunButtonAlpha : 1.0f;
    // Writes white with the chosen alpha, replacing any tint the text or image had.
    if (singleRunButtonText) singleRunButtonText->color = engine::Color(1, 1, 1, alpha);
    if (singleRunButtonImage) singleRunButtonImage->color = engine::Color(1, 1, 1, alpha);
}

void MultiplayerManager::PutPlayerCases(bool putToWaitingRoom) {
    // Set before the parent is checked, so the run-button choice is right even when the scene
    // lacks a parent to move the boxes to.
    isPlayerCasesInWaitingRoom = putToWaitingRoom;
    SetActive(waitingForOthersPanel, putToWaitingRoom);
    GameObject* to = (putToWaitingRoom ? otherPlayersWaitingParent : othersPlayersParent).get();
    if (!to) return;
    for (const Ref<InGamePlayerStatus>& box : otherPlayers)
        if (box) box->gameObject()->transform.SetParent(&to->transform, false);
}

void MultiplayerManager::SendToServer() {
    // Comes before the send, so the waiting flag is already set if the run button is refreshed
    // while the commands go out.
    PutPlayerCases(true);
    SetActive(runButtonCollab, false);
    if (StageResult* result = StageResult::instance) result->SendCommandsToServer();
}

void MultiplayerManager::CancelCommands() {
    PutPlayerCases(false);
    SetActive(runButtonCollab, true);
    // The own mark is cleared locally at once; the other players' marks are not touched.
    SetActive(ownReadyCase, false);
    if (GameSocket* socket = Socket()) socket->ArrangeMoves();
}

void MultiplayerManager::OnClickTryAgainButton() {
    if (CommandManager::instance) CommandManager::instance->ShowCanvasObjects();
}

void MultiplayerManager::CheckForReconnectionStatus() {
    GameSocket* socket = Socket();
    if (!socket || !socket->GetRoomDetailsJson()) return;
    // Upper-cased so that the comparisons below do not depend on how the record spells the status.
    // A status not named below, plain IN_GAME included, changes nothing and leaves the scene ready
    // for editing.
    const std::string status = Upper(socket->GetRoomDetailsJson()->roomStatus);
    StageResult* result = StageResult::instance;
    if (status == "IN_GAME_RUNNING") {
        LogableClass::QVLOG_Normal("the room is running its round: the shared run starts now", LogCategory::General);
        if (CommandManager* cm = CommandManager::instance) {
            // The round is noted as played before it starts, and only when a command manager
            // exists to run it.
            socket->NoteRunPlayed(socket->simulateUserJsonObject);
            cm->ReadyToRunCommands(socket->simulateUserJsonObject);
        }
    } else if (status == "IN_GAME_WAITING" || status == "IN_GAME_READY") {
        if (CommandManager* cm = CommandManager::instance) cm->HideCanvasObjects();
        if (result) {
            result->HideUICanvas();
            // Waiting and ready both hide the editor and open the result panel; the argument is
            // true for waiting and false for ready.
            result->ShowResultPanel(status == "IN_GAME_WAITING");
        }
    }
}

std::optional<engine::Vector3> MultiplayerManager::GetCameraRotateCenter() const {
    if (GameDataCtx::isSinglePlayer) {
        LogableClass::QVLOG_Normal(
            "It is single player mode now. Do not return camera rotate center for multiplayer mode.",
            LogCategory::General);
        return std::nullopt;
    }
    GameSocket* socket = Socket();
    AccountManager* account = Account();
    if (!socket || !account || !socket->GetRoomDetailsJson()) return std::nullopt;
    const std::vector<UsersInRoomJson>& members = socket->GetRoomDetailsJson()->playerList;
    // The place is the index in the full member list, observers included, so it can differ from
    // the colour. With an observer first and the own player second, the place is 1 while
    // ownColorIndex is 0.
    int place = -1;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].amsID == account->AmsId() && !IsObserver(members[i])) {
            place = static_cast<int>(i);
            break;
        }
    // Reached with -1 when the own account is not listed or is an observer; neither has a place to
    // look from.
    if (place < 0) return std::nullopt;
    // Exactly two users select the two-player table, where place 1 gives (11.5, 1, 8). Any other
    // count uses the four-player table, where place 2 gives (11.5, 1, 10.5). A place past the
    // chosen table's end gives no centre.
    if (socket->GetUserInRoomCount() == 2) {
        if (place >= static_cast<int>(TwoPlayerCameraRotateCenterArray.size())) return std::nullopt;
        return TwoPlayerCameraRotateCenterArray[place];
    }
    if (place >= static_cast<int>(FourPlayerCameraRotateCenterArray.size())) return std::nullopt;
    return FourPlayerCameraRotateCenterArray[place];
}
