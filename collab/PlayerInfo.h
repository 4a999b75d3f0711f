#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <string>

// One member card of the collaboration screens: the member's name, whether they host the room,
// and an avatar drawn from the local account's own gender.
class PlayerInfo : public engine::Component {
public:
    // Scene content (any may be missing).
    engine::Ref<engine::Label> playerName;
    engine::Ref<engine::GameObject> avatarFrame;
    engine::Ref<engine::Image> avatarPicture;
    std::string boyPicture = "avatar_boy";
    std::string girlPicture = "avatar_girl";

    int playerId = 0;
    bool isHost = false;

    // Fills the card; an empty card is SetInfo(0, "", false, false).
    void SetInfo(int id, const std::string& name, bool host, bool showAvatar);
};
