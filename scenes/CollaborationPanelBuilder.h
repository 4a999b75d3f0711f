#pragma once

struct GameScene;

// The collaborative pieces of the game scene, wired to its MultiplayerManager: the other
// players' status boxes, the own avatar and ready mark on the profile header, the waiting panel
// with its cancel button, the send button's handler, the reconnecting panel, the pause and the
// observer menus (with their member rows and leave buttons), the team number and the players'
// names on the collaboration result panel, and the planet bases' holder the room size moves.
// In single-player play everything stays hidden.
class CollaborationPanelBuilder {
public:
    static constexpr int kOtherPlayerBoxes = 3;

    // Sprites by player colour (the colour index of the n-th player of the room).
    static constexpr const char* kReadyCaseSprites[4] = {"Collab/PlayerFrameRed", "Collab/PlayerFrameBlue",
                                                         "Collab/PlayerFrameGreen", "Collab/PlayerFrameYellow"};
    static constexpr const char* kAvatarSprites[8] = {
        "Collab/AvatarBoyRed",  "Collab/AvatarBoyBlue",  "Collab/AvatarBoyGreen",  "Collab/AvatarBoyYellow",
        "Collab/AvatarGirlRed", "Collab/AvatarGirlBlue", "Collab/AvatarGirlGreen", "Collab/AvatarGirlYellow"};

    // A game-scene part (added after the result panel's).
    static void AddTo(GameScene& scene);
};
