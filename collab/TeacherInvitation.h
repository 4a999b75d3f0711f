#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>
#include <vector>

// The invitation panels of a menu scene: the teacher's invitation, the waiting room with the
// room's members, the offer to reconnect to a running game, the note that the connection is
// being made again, the wait while the room plays a round, and the end of that round. Driven by
// GameSocket and by the panels' own buttons.
class TeacherInvitation : public Quorvane::LogableMonoBahaviour {
public:
    // Scene content (any may be missing).
    engine::Ref<engine::GameObject> overlay;
    engine::Ref<engine::GameObject> invitePanel;
    engine::Ref<engine::GameObject> waitingRoom;
    engine::Ref<engine::GameObject> reconnectPanel;     // offers to reconnect to the running game
    engine::Ref<engine::GameObject> reconnectingPanel;  // the socket is connecting again
    engine::Ref<engine::GameObject> waitingAnimationPanel;
    engine::Ref<engine::GameObject> roundEndPanel;
    engine::Ref<engine::Label> teacherName;
    engine::Ref<engine::Label> mapName;
    engine::Ref<engine::Label> mapNameWaitingRoom;
    engine::Ref<engine::Label> levelName;
    engine::Ref<engine::Label> levelNameWaitingRoom;
    std::vector<engine::Ref<engine::Label>> missionTexts;
    std::vector<engine::Ref<engine::Label>> waitingRoomMissionTexts;
    engine::Ref<engine::Label> roomId;
    engine::Ref<engine::GameObject> waitingRoomPlayerList;  // its children: one slot per player
    engine::Ref<engine::GameObject> playersList;            // its children carry a PlayerInfo
    engine::Ref<engine::GameObject> waitingText;

    void SetInviteDetails(const std::string& teacher, const std::string& map, const std::string& level,
                          const std::string& room, int numberOfPlayers, const std::string& thumbnail,
                          const std::vector<std::string>& mission, bool isShowPanel);
    // The accept button.
    void JoinRoom();
    // Redraws the member slots from GameSocket's saved members.
    void SetUsersInRoom();
    // The reconnect button.
    void ReconnectToGame();
    void RoundEndButton();
    void OpenReconnectPanel();
    void CloseReconnectPanel();

    // What GameSocket shows of the room's state.
    void ShowReconnectChoice();             // the overlay and the reconnect panel
    void ShowWaitingAnimation(bool show);  // the overlay (when showing) and the waiting-animation panel
    void ShowRoundEnd();                    // the overlay and the round-end panel

private:
    static void Show(const engine::Ref<engine::GameObject>& g, bool show);
};
