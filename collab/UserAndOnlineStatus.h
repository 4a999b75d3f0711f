#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <string>

// One row of the pause and observer menus: another member's name and a green or red dot.
class UserAndOnlineStatus : public engine::Component {
public:
    int amsId = 0;
    engine::Ref<engine::Image> onlineStatusImage;
    engine::Ref<engine::Label> usernameText;

    void InitUserAndOnlineStatus(int id, const std::string& username, bool isOnline);
    void UpdateOnlineStatus(bool isOnline);
    bool IsOnline() const { return isOnline_; }

    static engine::Color StatusColor(bool isOnline);
    void RemapReferences(const engine::CloneMap& map) override;

private:
    bool isOnline_ = false;
};
