#pragma once

class TeacherInvitation;
namespace engine {
class GameObject;
}

// The invitation panels of the map screens (invitation, waiting room, reconnect offer,
// reconnecting note, wait for the team's run, round end), hidden until the collaboration socket
// shows one. Made on a canvas of their own above the screen.
class InvitationPanelBuilder {
public:
    static constexpr int kMissionLabels = 3;
    static constexpr int kPlayerSlots = 4;
    static TeacherInvitation* Build();
};
