/*
 * Fills one row with a member's shortened name and a status colour; the first fill and later
 * changes both go through UpdateOnlineStatus.
 */
#include "collab/UserAndOnlineStatus.h"

#include "config/GameDataConstant.h"
#include "net/AccountManager.h"

engine::Color UserAndOnlineStatus::StatusColor(bool isOnline) {
    const auto c = isOnline ? GameDataConstant::onlineGreenColor : GameDataConstant::offlineRedColor;
    return engine::Color(c.r, c.g, c.b, 1);
}

void UserAndOnlineStatus::InitUserAndOnlineStatus(int id, const std::string& username, bool isOnline) {
    amsId = id;
    if (usernameText) usernameText->text = AccountManager::CutDisplayName(username);
    UpdateOnlineStatus(isOnline);
}

void UserAndOnlineStatus::UpdateOnlineStatus(bool isOnline) {
    // Stored even when the row has no image, so IsOnline does not depend on the widget.
    isOnline_ = isOnline;
    if (onlineStatusImage) onlineStatusImage->color = StatusColor(isOnline);
}

void UserAndOnlineStatus::RemapReferences(const engine::CloneMap& map) {
    map.Remap(onlineStatusImage);
    map.Remap(usernameText);
}
