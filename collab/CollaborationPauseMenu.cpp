/*
 * Shows the members of a collaborative room and who of them is online. Activating the menu runs
 * InitPanel, which rebuilds the rows from the room details held by GameSocket. Later status
 * changes recolour the existing rows, which Rows finds afresh among the list's children, so no
 * separate list has to be kept in step. The own entry is a fixed part of the panel, not a row, and
 * its dot is handled apart from the others.
 */
#include "collab/CollaborationPauseMenu.h"

#include "collab/GameSocket.h"
#include "collab/UserAndOnlineStatus.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"

#include <algorithm>

using engine::GameObject;
using engine::Singleton;

namespace {

std::string Word(const std::string& key) {
    auto* language = Singleton<LanguageManager>::Instance();
    return language ? language->GetWord(key) : key;
}

bool Listed(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

void CollaborationPauseMenu::OnEnable() {
    if (GameDataCtx::isSinglePlayer) return;
    // The account's name goes in first so that the entry is filled even when InitPanel returns
    // early for lack of room details; otherwise InitPanel replaces it with the name from the
    // member list.
    if (auto* account = Singleton<AccountManager>::Instance(); account && userNameText)
        userNameText->text = AccountManager::CutDisplayName(account->DisplayName());
    InitPanel();
}

void CollaborationPauseMenu::OpenMenu(bool isOpen) {
    if (menuOverlay) menuOverlay->SetActive(isOpen);
}

void CollaborationPauseMenu::InitPanel() {
    auto* socket = Singleton<GameSocket>::Instance();
    auto* account = Singleton<AccountManager>::Instance();
    if (!socket || !account || !socket->GetRoomDetailsJson()) return;
    const RoomDetailsJson& room = *socket->GetRoomDetailsJson();
    if (teamNumberText) teamNumberText->text = Word(WordKeys::Team) + " " + std::to_string(room.roomNum);

    // The rows of an earlier opening go; the members may have changed since.
    for (UserAndOnlineStatus* row : Rows()) GameObject::Destroy(row->gameObject());
    const int ownId = account->AmsId();
    for (const UsersInRoomJson& member : room.playerList) {
        // The online field is text, and containing "true" anywhere counts as online.
        const bool online = member.online.find("true") != std::string::npos;
        // The own member fills the fixed entry and gets no row. Its dot turns green whatever its
        // online field says.
        if (member.amsID == ownId) {
            if (userStatusImage) userStatusImage->color = UserAndOnlineStatus::StatusColor(true);
            if (userNameText) userNameText->text = AccountManager::CutDisplayName(member.name);
            continue;
        }
        // Without a template or parent no rows are made, but the loop goes on so that the own
        // entry is still found.
        if (!rowTemplate || !userListParent) continue;
        GameObject* copy = GameObject::Instantiate(rowTemplate.get(), userListParent.get());
        copy->name = "UserRow";
        copy->SetActive(true);
        if (auto* row = copy->GetComponent<UserAndOnlineStatus>()) row->InitUserAndOnlineStatus(member.amsID, member.name, online);
    }
}

std::vector<UserAndOnlineStatus*> CollaborationPauseMenu::Rows() const {
    std::vector<UserAndOnlineStatus*> rows;
    if (!userListParent) return rows;
    for (const auto& child : userListParent->children()) {
        // The template may sit in the same list. Skipping it keeps InitPanel from destroying it
        // and the status updates from colouring it.
        if (child.get() == rowTemplate.get()) continue;
        if (auto* row = child->GetComponent<UserAndOnlineStatus>()) rows.push_back(row);
    }
    return rows;
}

void CollaborationPauseMenu::UpdateUsersOnlineStatus(const std::vector<int>& userIds) {
    // Rows go red first, then the listed ones turn green: for rows 4, 7 and 9 and the list {7, 9},
    // row 4 ends red. The own dot is not part of this reset.
    SetAllUserDisconnected();
    auto* account = Singleton<AccountManager>::Instance();
    if (account && userStatusImage && Listed(userIds, account->AmsId()))
        userStatusImage->color = UserAndOnlineStatus::StatusColor(true);
    for (UserAndOnlineStatus* row : Rows())
        if (Listed(userIds, row->amsId)) row->UpdateOnlineStatus(true);
}

void CollaborationPauseMenu::SetAllUserDisconnected() {
    for (UserAndOnlineStatus* row : Rows()) row->UpdateOnlineStatus(false);
}

void CollaborationPauseMenu::SelfDisconnected() {
    if (userStatusImage) userStatusImage->color = UserAndOnlineStatus::StatusColor(false);
}

void CollaborationPauseMenu::SelfReconnected() {
    if (userStatusImage) userStatusImage->color = UserAndOnlineStatus::StatusColor(true);
}

void CollaborationPauseMenu::SetOwnUserImage(const std::string& sprite, int userCaseImageCtr) {
    if (!userSpacemanImage) return;
    userSpacemanImage->sprite = sprite;
    // An index outside frameColors leaves the present frame in place.
    if (userSpacemanCaseImage && userCaseImageCtr >= 0 && userCaseImageCtr < static_cast<int>(frameColors.size()))
        userSpacemanCaseImage->sprite = frameColors[userCaseImageCtr];
}

void CollaborationPauseMenu::SetOwnImageAsFemaleObserver() {
    if (userSpacemanImage) userSpacemanImage->sprite = femaleObserverSprite;
}
