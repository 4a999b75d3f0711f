#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

// The collaboration layer of the game scene: which run button shows, the player bars, and the
// buttons that hand the player's program to the room or run it alone.
class MultiplayerManager : public engine::Component {
public:
    // The scene's manager; set when it wakes, cleared when it is destroyed.
    static inline MultiplayerManager* instance = nullptr;

    // Alpha of the single run button's text and image while it is disabled (135 of 255).
    static constexpr float kDisabledRunButtonAlpha = 0.5294118f;
    // The tutorial stage whose script keeps the single run button disabled up to its ninth step.
    static constexpr int kRunButtonTutorialStage = 105;

    // Scene references (set in the scene; any may be missing).
    engine::Ref<engine::GameObject> runButtonSingle;  // carries a Button
    engine::Ref<engine::GameObject> runButtonCollab;  // carries a Button
    engine::Ref<engine::Label> singleRunButtonText;
    engine::Ref<engine::Image> singleRunButtonImage;

    // The player bars stand in the waiting panel (the program has been sent).
    bool isPlayerCasesInWaitingRoom = false;

    // What blocks editing while it shows (read by the editor; set in the scene, any may be missing).
    engine::Ref<engine::GameObject> reconnectingPanel;   // the socket is reconnecting
    engine::Ref<engine::GameObject> pauseMenuObject;     // the collaboration pause menu
    engine::Ref<engine::GameObject> observerMenuObject;  // the observer view
    bool IsReconnectingPanelShown() const { return reconnectingPanel && reconnectingPanel->activeInHierarchy(); }
    bool GetIsPauseOverlayOpen() const { return pauseMenuObject && pauseMenuObject->activeInHierarchy(); }
    bool GetIsObserverOpen() const { return observerMenuObject && observerMenuObject->activeInHierarchy(); }

    void Awake() override;
    void OnDestroy() override;

    // The run / stop button of a single-player game.
    void RunCommands(bool isStop);
    // Shows the run button that fits: none without commands in the main panel, the single one
    // in single-player play (enabled, unless a running tutorial holds it back), the
    // collaborative one otherwise; in a room the single one is always enabled. The single one
    // is never enabled while a panel holds more blocks than its limit (it is dimmed then).
    void SetCorrectStartButton();
    // Enables or disables (and dims) the single run button as the editor's limits allow.
    void ChangeSingleButton(bool isEnabled);
    // Moves the player bars into the waiting panel (true) or back (false).
    void PutPlayerCases(bool putToWaitingRoom);
    // After a failed round: back to editing.
    void OnClickTryAgainButton();

private:
    // The single run button's text and image at full colour, or dimmed.
    void ShowSingleButtonDimmed(bool dimmed);
    static void SetInteractable(const engine::Ref<engine::GameObject>& button, bool interactable);
};
