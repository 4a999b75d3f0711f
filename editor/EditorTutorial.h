#pragma once

class InGameTutorial;

// What the editor asks about the in-game tutorial: whether it runs, on which question and
// level key, and its counters. Every gate of the editor applies only while it runs.
class EditorTutorial {
public:
    // The tutorial flag of the game is set and the scene has its tutorial.
    static bool IsOn();
    // The scene's tutorial, or nullptr.
    static InGameTutorial* Get();
    // The account's chosen question and level key.
    static int StageId();
    static int LevelKey();
    // tutorialState; 0 without a tutorial.
    static int State();
};
