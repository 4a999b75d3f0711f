/*
 * Builds the invitation canvas in code and ties its widgets to one TeacherInvitation component on
 * the root. Build makes the panels one after another, stores each in a field of that component,
 * and gives the buttons closures that call back into it. The helpers do the repeated work: Panel
 * makes a hidden frame, QuestionLines writes the same text block into two panels, Row lines up its
 * children, and Localize pairs labels with word keys. The dim overlay and the panels are all left
 * inactive, and the stored references are the handles for showing them.
 */
#include "scenes/InvitationPanelBuilder.h"

#include "collab/PlayerInfo.h"
#include "collab/TeacherInvitation.h"
#include "engine/UILayout.h"
#include "scenes/MenuParts.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

#include <string>

using engine::GameObject;
using engine::Ref;
using namespace menuparts;

namespace {

const engine::Color kDarkText{0.16f, 0.2f, 0.35f, 1};

// A framed panel centred on the screen, hidden.
GameObject* Panel(const std::string& name, GameObject* parent, engine::Vector2 size) {
    GameObject* panel = Box(name, parent, size);
    sceneparts::AddImage(panel, "UI/MessagePanel");
    // Hidden before the caller adds anything, so the labels and buttons are created under a parent
    // that is already inactive.
    panel->SetActive(false);
    return panel;
}

// On the canvas, which is active, so the words are set when the screen starts.
void Localize(GameObject* holder, std::initializer_list<std::pair<engine::Label*, const char*>> labels) {
    // Each call adds one more localizer to the holder instead of extending an earlier one. Build
    // calls this six times with the root, which ends up with six localizers, each knowing only its
    // own pairs.
    auto* words = holder->AddComponent<LabelLocalizer>();
    for (const auto& [label, key] : labels) {
        // The two lists are parallel: the label at an index takes the key at the same index, so
        // they must grow together.
        words->localizedLabels.emplace_back(label);
        words->labelKeys.emplace_back(key);
    }
}

// The map, level and mission lines shared by the invitation and the waiting room.
void QuestionLines(GameObject* panel, Ref<engine::Label>& map, Ref<engine::Label>& level,
                   std::vector<Ref<engine::Label>>& missions) {
    // Both panels use the same object names for these lines, so a search by name cannot tell them
    // apart; the references passed in can.
    map = Text("MapName", panel, {800, 60}, {0, 170}, 40, kDarkText);
    level = Text("LevelName", panel, {800, 50}, {0, 115}, 34, kDarkText);
    // The lines stand 46 apart, at heights 60, 14 and -32. They are appended, so an index in the
    // list equals j only when the list came in empty.
    for (int j = 0; j < InvitationPanelBuilder::kMissionLabels; ++j)
        missions.emplace_back(Text("Mission" + std::to_string(j + 1), panel, {800, 44}, {0, 60.0f - 46 * j}, 30, kDarkText));
}

// Children get their place from the layout, so callers give them a size but no position. Four
// member cards take 4 * 220 + 3 * 30 = 970 of the 1000 wide row; a fifth card or a wider gap would
// not fit.
GameObject* Row(const std::string& name, GameObject* parent, engine::Vector2 size, engine::Vector2 at) {
    GameObject* row = Box(name, parent, size, at);
    auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
    layout->spacing = 30;
    layout->childAlignment = engine::TextAnchor::MiddleCenter;
    return row;
}

}  // namespace

TeacherInvitation* InvitationPanelBuilder::Build() {
    GameObject* root = Canvas("InvitationCanvas", 50);
    auto* panels = root->AddComponent<TeacherInvitation>();
    // The button closures hold this reference and test it before each call, so a tap that comes
    // after the component is gone does nothing.
    Ref<TeacherInvitation> self(panels);

    GameObject* overlay = sceneparts::Fill("InvitationOverlay", root);
    sceneparts::AddImage(overlay, "UI/Dim");
    overlay->SetActive(false);
    panels->overlay = overlay;

    // The teacher's invitation.
    GameObject* invite = Panel("InvitePanel", root, {1100, 760});
    panels->invitePanel = invite;
    engine::Label* inviteTitle = Text("Title", invite, {1000, 70}, {0, 320}, 44, kDarkText);
    panels->teacherName = Text("TeacherName", invite, {1000, 60}, {0, 250}, 40, kDarkText);
    QuestionLines(invite, panels->mapName, panels->levelName, panels->missionTexts);
    GameObject* slots = Row("PlayerSlots", invite, {800, 110}, {0, -140});
    for (int i = 0; i < kPlayerSlots; ++i) {
        GameObject* slot = Box("Slot" + std::to_string(i + 1), slots, {100, 100});
        sceneparts::AddImage(slot, "avatar_boy", false);
        slot->SetActive(false);
    }
    // In spite of its name this is the row on the invitation panel; the waiting room's row goes
    // into playersList. Only the row is stored, so a slot has to be reached as one of its
    // children.
    panels->waitingRoomPlayerList = slots;
    panels->roomId = Text("RoomId", invite, {600, 40}, {0, -220}, 26, kDarkText);
    GameObject* accept = Button("AcceptButton", invite, {320, 110}, {0, -300}, "UI/TryButton", [self] {
        if (self) self->JoinRoom();
    });
    engine::Label* acceptText = Text("Text", accept, {300, 90}, {0, 0}, 40);
    Localize(root, {{inviteTitle, WordKeys::TeacherInvitesYou}, {acceptText, WordKeys::AcceptInvitation}});

    // The waiting room: the members as they arrive.
    GameObject* waiting = Panel("WaitingRoom", root, {1100, 760});
    panels->waitingRoom = waiting;
    engine::Label* waitingTitle = Text("Title", waiting, {1000, 70}, {0, 320}, 44, kDarkText);
    QuestionLines(waiting, panels->mapNameWaitingRoom, panels->levelNameWaitingRoom, panels->waitingRoomMissionTexts);
    GameObject* members = Row("Members", waiting, {1000, 200}, {0, -170});
    for (int i = 0; i < kPlayerSlots; ++i) {
        GameObject* card = Box("Member" + std::to_string(i + 1), members, {220, 190});
        // Added before the avatar is made, because the picture below starts with the component's
        // own boyPicture.
        auto* info = card->AddComponent<PlayerInfo>();
        GameObject* frame = Box("AvatarFrame", card, {120, 120}, {0, 30});
        info->avatarFrame = frame;
        info->avatarPicture = sceneparts::AddImage(Box("Avatar", frame, {110, 110}), info->boyPicture, false);
        info->playerName = Text("Name", card, {220, 50}, {0, -65}, 30, kDarkText);
        card->SetActive(false);
    }
    panels->playersList = members;
    engine::Label* waitingNote = Text("WaitingText", waiting, {1000, 50}, {0, -310}, 32, kDarkText);
    // The object is kept here, not the label, so the note can be switched on and off while its
    // words stay with the localizer.
    panels->waitingText = waitingNote->gameObject();
    Localize(root, {{waitingTitle, WordKeys::WaitingRoom}, {waitingNote, WordKeys::WaitingForMembersToJoin}});

    // The offer to go back into the team's running game.
    GameObject* reconnect = Panel("ReconnectPanel", root, {900, 460});
    panels->reconnectPanel = reconnect;
    engine::Label* question = Text("Text", reconnect, {820, 200}, {0, 70}, 40, kDarkText);
    GameObject* back = Button("ReconnectButton", reconnect, {320, 110}, {0, -130}, "UI/TryButton", [self] {
        if (self) self->ReconnectToGame();
    });
    engine::Label* backText = Text("Text", back, {300, 90}, {0, 0}, 40);
    Localize(root, {{question, WordKeys::ReconnectToGameQuestion}, {backText, WordKeys::Reconnect}});

    // Notes without a choice: connecting again, the team's run, the round's end.
    GameObject* reconnecting = Panel("ReconnectingPanel", root, {800, 240});
    // This panel and the next have no button, so the player cannot dismiss them and code has to
    // hide them again.
    panels->reconnectingPanel = reconnecting;
    Localize(root, {{Text("Text", reconnecting, {760, 200}, {0, 0}, 40, kDarkText), WordKeys::Reconnecting}});
    GameObject* animation = Panel("WaitingAnimationPanel", root, {900, 300});
    panels->waitingAnimationPanel = animation;
    Localize(root, {{Text("Text", animation, {860, 240}, {0, 0}, 40, kDarkText), WordKeys::TeamPlayingRound}});
    GameObject* roundEnd = Panel("RoundEndPanel", root, {900, 420});
    panels->roundEndPanel = roundEnd;
    engine::Label* ended = Text("Text", roundEnd, {820, 160}, {0, 80}, 40, kDarkText);
    GameObject* ok = Button("RoundEndButton", roundEnd, {320, 110}, {0, -110}, "UI/TryButton", [self] {
        if (self) self->RoundEndButton();
    });
    engine::Label* okText = Text("Text", ok, {300, 90}, {0, 0}, 40);
    Localize(root, {{ended, WordKeys::RoundEnded}, {okText, WordKeys::Confirm}});
    return panels;
}
