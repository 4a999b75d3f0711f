#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <string>

// The small status box of another player in the game scene: name, avatar in the player's colour,
// a mark once the player has sent the moves, and a picture while the player is offline.
class InGamePlayerStatus : public engine::Component {
public:
    // Scene content (any may be missing).
    engine::Ref<engine::GameObject> readyCase;  // shown when the player has sent
    engine::Ref<engine::Image> readyCaseImage;
    engine::Ref<engine::Image> avatarImage;
    engine::Ref<engine::Label> playerName;
    engine::Ref<engine::GameObject> disconnectedImage;

    int playerId = 0;      // account id
    int playerNumber = 0;  // kept for the scene; nothing reads it

    void SetPlayerValues(bool isReady, const std::string& name, const std::string& readyCaseSprite,
                         const std::string& avatarSprite, int id);
    void SetReady(bool isReady);
    bool IsReady() const { return readyCase && readyCase->activeSelf(); }
    void SetDisconnect();
    void SetReconnect();
    bool IsDisconnected() const { return disconnectedImage && disconnectedImage->activeSelf(); }
};
