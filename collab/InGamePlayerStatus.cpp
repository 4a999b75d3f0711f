/*
 * Copies a player's values into the status box's widgets, skipping those the scene lacks. The
 * ready and offline marks are held only as the active state of their objects.
 */
#include "collab/InGamePlayerStatus.h"

#include "net/AccountManager.h"

void InGamePlayerStatus::SetPlayerValues(bool isReady, const std::string& name, const std::string& readyCaseSprite,
                                         const std::string& avatarSprite, int id) {
    playerId = id;
    if (playerName) playerName->text = AccountManager::CutDisplayName(name);
    if (readyCaseImage) readyCaseImage->sprite = readyCaseSprite;
    if (avatarImage) avatarImage->sprite = avatarSprite;
    // The offline picture is not touched here, so a box that is refilled keeps it.
    SetReady(isReady);
}

void InGamePlayerStatus::SetReady(bool isReady) {
    if (readyCase) readyCase->SetActive(isReady);
}

void InGamePlayerStatus::SetDisconnect() {
    if (disconnectedImage) disconnectedImage->SetActive(true);
}

void InGamePlayerStatus::SetReconnect() {
    if (disconnectedImage) disconnectedImage->SetActive(false);
}
