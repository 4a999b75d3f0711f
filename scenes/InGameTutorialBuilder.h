#pragma once

struct GameScene;
class TutorialManager;

// The pictures the in-game tutorial shows over the game scene (hands, arrows, the demonstration,
// the swipe hint, the run button's attention ring, the tutorial pictures with their words) on a
// canvas above the text panel, all hidden, and the tutorial wired to them and to the scene's
// buttons, camera slider and text panel.
class InGameTutorialBuilder {
public:
    static void AddTo(GameScene& scene, TutorialManager* panel);
};
