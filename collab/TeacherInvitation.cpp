/*
 * Switches the menu scene's invitation panels and fills their texts. An invitation is written to
 * both the invite panel and the waiting room, so joining only has to swap the panels. The member
 * slots are then redrawn from the socket's saved list, and reconnecting sets the global play mode
 * before loading the game scene. Several panels share one overlay, which each method shows or
 * hides as it needs.
 */
#include "collab/TeacherInvitation.h"

#include "collab/GameSocket.h"
#include "collab/PlayerInfo.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"

using engine::GameObject;
using engine::Ref;

void TeacherInvitation::Show(const Ref<GameObject>& g, bool show) {
    if (g) g->SetActive(show);
}

void TeacherInvitation::SetInviteDetails(const std::string& teacher, const std::string& map, const std::string& level,
                                         const std::string& room, int numberOfPlayers, const std::string& /*thumbnail*/,
                                         const std::vector<std::string>& mission, bool isShowPanel) {
    if (teacherName) teacherName->text = teacher;
    if (mapName) mapName->text = map;
    if (mapNameWaitingRoom) mapNameWaitingRoom->text = map;
    if (levelName) levelName->text = level;
    if (levelNameWaitingRoom) levelNameWaitingRoom->text = level;
    if (roomId) roomId->text = room;
    Show(invitePanel, isShowPanel);
    Show(overlay, isShowPanel);
    if (GameObject* slots = waitingRoomPlayerList.get()) {
        int index = 0;
        // Slots are shown by position: with numberOfPlayers 2 and four slots, slots 0 and 1 show
        // and the rest are hidden.
        for (const auto& slot : slots->children()) slot->SetActive(index++ < numberOfPlayers);
    }
    // Missions beyond the labels there are stay unshown.
    for (std::size_t j = 0; j < mission.size(); ++j) {
        // Both label lists are checked separately, as they may differ in length. Labels beyond the
        // missions given keep their earlier text.
        if (j < missionTexts.size() && missionTexts[j]) missionTexts[j]->text = mission[j];
        if (j < waitingRoomMissionTexts.size() && waitingRoomMissionTexts[j]) waitingRoomMissionTexts[j]->text = mission[j];
    }
}

void TeacherInvitation::JoinRoom() {
    if (auto* socket = engine::Singleton<GameSocket>::Instance()) socket->EnterRoom();
    Show(invitePanel, false);
    Show(waitingRoom, true);
}

void TeacherInvitation::SetUsersInRoom() {
    auto* socket = engine::Singleton<GameSocket>::Instance();
    GameObject* slots = playersList.get();
    if (!socket || !slots) return;
    const std::vector<UserJSON>& members = socket->GetSavedUserJsonList();
    const int total = socket->GetTotalUserInRoom();
    int index = 0;
    for (const auto& slot : slots->children()) {
        auto* info = slot->GetComponent<PlayerInfo>();
        // Each card is emptied first, so a slot whose member has left does not keep the old name.
        if (info) info->SetInfo(0, "", false, false);
        // Visibility follows the expected total, not the members present: with a total of 4 and 2
        // members, four slots show and the last two are empty cards.
        slot->SetActive(index < total);
        if (info && index < static_cast<int>(members.size())) {
            const UserJSON& member = members[static_cast<std::size_t>(index)];
            info->SetInfo(member.id, member.name, member.isHost, true);
        }
        ++index;
    }
    // The waiting text is only ever hidden here, once the number of saved members equals the
    // total.
    if (static_cast<int>(members.size()) == total) Show(waitingText, false);
}

void TeacherInvitation::ReconnectToGame() {
    auto* socket = engine::Singleton<GameSocket>::Instance();
    if (auto* account = engine::Singleton<AccountManager>::Instance()) account->SetDisconnectedStatus(2);
    // Without a socket, or with fewer than two saved members, the game opens as single-player.
    // This is set before the scene loads because MultiplayerManager reads it in Start.
    GameDataCtx::isSinglePlayer = !socket || socket->GetSavedUserJsonList().size() < 2;
    GameDataCtx::isDeveloperMode = false;
    GameDataCtx::isShowTutorial = false;
    if (socket) socket->ReconnectToGame();
    engine::SceneManager::LoadScene("GameScene");
}

void TeacherInvitation::RoundEndButton() {
    Show(roundEndPanel, false);
    Show(overlay, false);
}

void TeacherInvitation::OpenReconnectPanel() { Show(reconnectingPanel, true); }

void TeacherInvitation::CloseReconnectPanel() { Show(reconnectingPanel, false); }

void TeacherInvitation::ShowReconnectChoice() {
    Show(overlay, true);
    Show(reconnectPanel, true);
}

void TeacherInvitation::ShowWaitingAnimation(bool show) {
    // Hiding the animation leaves the overlay alone, since other panels use it too.
    if (show) Show(overlay, true);
    Show(waitingAnimationPanel, show);
}

void TeacherInvitation::ShowRoundEnd() {
    Show(overlay, true);
    Show(roundEndPanel, true);
}
