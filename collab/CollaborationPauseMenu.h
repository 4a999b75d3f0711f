#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"

#include <string>
#include <vector>

class UserAndOnlineStatus;

// The pause menu of a collaborative game (the teacher has paused the room) and, as a second
// copy, the observer's menu: the team number, the own spaceman with its colour frame and online
// dot, and one row per other member of the room with that member's online dot.
class CollaborationPauseMenu : public engine::Component {
public:
    // Scene content (any may be missing). The component sits on its overlay.
    engine::Ref<engine::GameObject> menuOverlay;
    engine::Ref<engine::Label> teamNumberText;
    engine::Ref<engine::Image> userSpacemanCaseImage;
    engine::Ref<engine::Image> userSpacemanImage;
    engine::Ref<engine::Image> userStatusImage;
    engine::Ref<engine::Label> userNameText;
    engine::Ref<engine::GameObject> rowTemplate;  // carries a UserAndOnlineStatus; inactive
    engine::Ref<engine::GameObject> userListParent;
    std::vector<std::string> frameColors;  // case sprites by player colour
    std::string femaleObserverSprite;

    // Writes the user name and fills the panel when the menu becomes active in a collaborative game.
    void OnEnable() override;

    void OpenMenu(bool isOpen);
    bool GetIsMenuOpen() const { return menuOverlay && menuOverlay->activeInHierarchy(); }
    // Team number, own entry, and one row per other member of the started game.
    void InitPanel();
    // Every row red; the own dot and every listed row green.
    void UpdateUsersOnlineStatus(const std::vector<int>& userIds);
    void SetAllUserDisconnected();
    // The own dot turns red (this client has lost the connection).
    void SelfDisconnected();
    // The own dot turns green again.
    void SelfReconnected();
    void SetOwnUserImage(const std::string& sprite, int userCaseImageCtr);
    void SetOwnImageAsFemaleObserver();

    // The rows made by InitPanel, in member order.
    std::vector<UserAndOnlineStatus*> Rows() const;
};
