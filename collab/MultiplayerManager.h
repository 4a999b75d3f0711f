#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class BaseCrystalAndWater;
class CollaborationPauseMenu;
class InGamePlayerStatus;
struct UsersInRoomJson;

// States of a started game when the game scene opens, compared by name with the start-game
// record's room status.
enum class ReconnectionStatus { IN_GAME = 0, IN_GAME_RUNNING = 1, IN_GAME_WAITING = 2, IN_GAME_READY = 3 };

// The collaboration layer of the game scene: the players' boxes and colours, which run button
// shows, the waiting panel, the pause and observer menus, reconnection, the camera's centre, and
// the buttons that hand the player's program to the room or run it alone. Everything it shows
// is rebuilt from GameSocket's saved records at start-up and on each socket event.
class MultiplayerManager : public engine::Component {
public:
    // The scene's manager; set when it wakes, cleared when it is destroyed.
    static inline MultiplayerManager* instance = nullptr;

    // Alpha of the single run button's text and image while it is disabled (135 of 255).
    static constexpr float kDisabledRunButtonAlpha = 0.5294118f;
    // The tutorial stage whose script keeps the single run button disabled up to its ninth step.
    static constexpr int kRunButtonTutorialStage = 105;

    // Camera centres by the own player's place in the member list (observers counted).
    static constexpr std::array<engine::Vector3, 2> TwoPlayerCameraRotateCenterArray{
        engine::Vector3{5.5f, 0, 8}, engine::Vector3{11.5f, 1, 8}};
    static constexpr std::array<engine::Vector3, 4> FourPlayerCameraRotateCenterArray{
        engine::Vector3{5.5f, 0, 4.5f}, engine::Vector3{11.5f, 1, 4.5f}, engine::Vector3{11.5f, 1, 10.5f},
        engine::Vector3{5.5f, 1, 10.5f}};

    // ---- Scene references (set in the scene; any may be missing) ----
    engine::Ref<CollaborationPauseMenu> pauseMenu;
    engine::Ref<CollaborationPauseMenu> observerMenu;
    engine::Ref<engine::Label> usernameText;
    engine::Ref<engine::GameObject> cameraProjectionMatrix;  // shown in single-player play
    engine::Ref<engine::GameObject> allBaseObjects;
    engine::Ref<BaseCrystalAndWater> levelOneBase;
    engine::Ref<engine::GameObject> levelOneCrystal;
    engine::Ref<BaseCrystalAndWater> levelTwoBase;
    engine::Ref<engine::GameObject> levelTwoCrystal;
    engine::Vector3 twoPlayerbasePosition{0, 0, 0};
    engine::Vector3 fourPlayerbasePosition{0, 0, 0};
    engine::Ref<engine::GameObject> reconnectingPanel;  // the socket is reconnecting
    engine::Ref<engine::GameObject> compass;
    engine::Ref<engine::GameObject> topButtons;
    engine::Ref<engine::GameObject> userPanel;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> resetButton;
    engine::Ref<engine::GameObject> fastForwardButtonx1;
    engine::Ref<engine::GameObject> fastForwardButtonx2;
    engine::Ref<engine::GameObject> waitingForOthersPanel;
    engine::Ref<engine::GameObject> othersPlayersParent;        // where the boxes stand while editing
    engine::Ref<engine::GameObject> otherPlayersWaitingParent;  // where they stand while waiting
    engine::Ref<engine::GameObject> missionNumber;
    engine::Ref<engine::GameObject> ownUserBarBase;
    std::vector<engine::Ref<InGamePlayerStatus>> otherPlayers;  // one box per other player
    std::vector<std::string> readyColor;                        // 4 ready-case sprites, one per colour
    std::vector<std::string> playerColor;  // 8 avatars: four boy colours, then the same four as girls
    std::string collaborationPanel;        // the main panel's sprite in collaborative play
    engine::Ref<engine::GameObject> ownReadyCase;
    engine::Ref<engine::Image> ownReadyCaseImage;
    engine::Ref<engine::Image> ownPlayerAvatar;
    engine::Ref<engine::Image> mainPanel;
    engine::Ref<engine::GameObject> mainPanelMask;
    engine::Vector2 collaborationMaskSize{590, 1460};
    engine::Ref<engine::GameObject> runButtonSingle;  // carries a Button
    engine::Ref<engine::GameObject> runButtonCollab;  // carries a Button
    engine::Ref<engine::GameObject> endGameButton;
    engine::Ref<engine::Label> singleRunButtonText;
    engine::Ref<engine::Image> singleRunButtonImage;
    engine::Ref<engine::Label> collaborationTeamNumber;
    std::vector<engine::Ref<engine::Label>> resultPlayerNames;

    // The player bars stand in the waiting panel (the program has been sent).
    bool isPlayerCasesInWaitingRoom = false;
    // The own player's colour (index into readyColor); -1 for an observer or before start-up.
    int ownColorIndex = -1;

    bool IsReconnectingPanelShown() const { return reconnectingPanel && reconnectingPanel->activeInHierarchy(); }
    // Whether the pause or the observer menu is showing (editing is blocked meanwhile).
    bool GetIsPauseOverlayOpen() const;
    bool GetIsObserverOpen() const;
    // The camera's centre for the own player's place; none in single-player play, for an own
    // entry that is missing, or for a place beyond the table.
    std::optional<engine::Vector3> GetCameraRotateCenter() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- Commands from the socket ----
    void OpenPauseOverlay(bool isOpen);
    // This client lost the connection: the reconnecting panel, or a red own dot in an open menu.
    void SelfDisconnected();
    // The connection is back: the reconnecting panel goes and the own dot turns green again.
    void SelfReconnected();
    // Every ready mark off, then the own mark and the marks of every listed player on.
    void SetPlayerReadyStatus();
    // Every other player's box offline, then the listed ones online; the menus follow.
    void SetPlayerConnectionStatus();
    // Leaves the game for the menu of the edition.
    void EndGame();

    // ---- Commands from the command editor and runner ----
    // Shows the run button that fits: none without commands in the main panel, the single one
    // in single-player play (enabled, unless a running tutorial holds it back), the
    // collaborative one otherwise; in a room the single one is always enabled. The single one
    // is never enabled while a panel holds more blocks than its limit (it is dimmed then).
    void SetCorrectStartButton();
    // Enables or disables (and dims) the single run button as the editor's limits allow.
    void ChangeSingleButton(bool isEnabled);
    // Moves the player bars into the waiting panel (true) or back (false).
    void PutPlayerCases(bool putToWaitingRoom);
    // After the scene has laid out the stage: picks a started game's round up where the room is.
    void CheckForReconnectionStatus();

    // ---- Buttons ----
    // Sends the program to the room and waits for the others.
    void SendToServer();
    // Takes the sent program back to edit it again.
    void CancelCommands();
    // After a failed round: back to editing.
    void OnClickTryAgainButton();
    // The run / stop button of a single-player game.
    void RunCommands(bool isStop);
    void EndGameButton();

    // The scene's own observer entry: the observer menu opens (or closes).
    void OpenObserverOverlay(bool isOpen);

    // ---- Start-up steps ----
    void InitPlayersUIPosition();
    void InitMultiplayerUI();
    void SetResultPanelDetails();
    void AdjustBaseForMultiplayer();

    // The avatar sprite of colour c for a girl or a boy; empty when the table has no entry.
    std::string AvatarSprite(int c, bool isGirl) const;

private:
    // The single run button's text and image at full colour, or dimmed.
    void ShowSingleButtonDimmed(bool dimmed);
    static void SetInteractable(const engine::Ref<engine::GameObject>& button, bool interactable);
};
