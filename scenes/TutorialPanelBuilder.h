#pragma once

struct GameScene;
class TutorialManager;
namespace engine {
class GameObject;
}

// Builds the tutorial text panel on a canvas of its own: the screen-covering overlay (closed),
// holding the text frame with its typed label and its close button. The close button is
// "TutorialCloseButton", the label "TutorialText".
class TutorialPanelBuilder {
public:
    static TutorialManager* Build();
    // The game scene's part: the panel, with the overlay the editor and the in-game tutorial
    // consult, and the scene's pause button.
    static void AddTo(GameScene& scene);
    // The panel of the level list and the chapter pages: the welcome and the chapter pages'
    // hint open it; closing it on the chapter pages shows that hint's arrow.
    static TutorialManager* AddToMenu();
};
